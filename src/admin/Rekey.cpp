/*
 * Changes the encryption keys of an installation by preparing everything beside the live files and
 * swapping it in at the end. Each of the three data files is copied into a staging folder,
 * re-encrypted there and checked under its new key, and a new keys file is written next to them.
 * Only then does SwapJournal put the four files in place together, since data and keys are of use
 * only as a matching set. A failure while staging abandons the stage and leaves the live files
 * under their old keys.
 */
#include "admin/Rekey.h"

#include "archive/InstallationRestore.h"
#include "data/SafeFile.h"
#include "data/SqlCipherFile.h"
#include "data/SwapJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qinghe {

namespace {

// The original is only checkpointed, never re-encrypted. On false the copy may be left half done,
// and the caller clears it by abandoning the stage.
bool rekeyCopy(const QString& original, const QString& copy, const QString& oldKey, const QString& newKey,
               QString* error)
{
    const QString name = QFileInfo(original).fileName();
    {
        // Fold any write-ahead log into the file first, so the copy holds every committed change.
        SqlCipherFile live;
        if (!live.open(original, oldKey) || !live.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
            *error = QStringLiteral("无法用现在的密钥打开 %1：%2").arg(name, live.errorText());
            return false;
        }
    }
    // The block above ends the live connection's lifetime before the copy is made. QFile::copy
    // does not overwrite, so the stage must not yet hold a file of this name.
    if (!QFile::copy(original, copy)) {
        *error = QStringLiteral("无法复制 %1（磁盘已满？）").arg(name);
        return false;
    }
    // Write-ahead mode is recorded in the database file and so comes along with the copy. Leaving
    // it first makes the re-encrypted pages land in the main file and not in a log beside it.
    SqlCipherFile file;
    if (!file.open(copy, oldKey) || !file.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) ||
        !file.exec(QStringLiteral("PRAGMA rekey = ") + SqlCipherFile::quotedLiteral(newKey))) {
        *error = QStringLiteral("无法重新加密 %1：%2").arg(name, file.errorText());
        return false;
    }
    // Closing and opening again with the new key tests what is really on disk, not what the old
    // connection still had in memory.
    file.close();
    if (!file.open(copy, newKey) || !file.integrityCheck()) {
        *error = QStringLiteral("重新加密后的 %1 无法打开").arg(name);
        return false;
    }
    file.close();
    // Only the main file is listed for the swap, so side files of the copy must not stay behind.
    // Most runs have none, hence the ignored result.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(copy + QLatin1String(suffix));
    // The copy takes over the original's permissions; this narrows them to reading and writing by
    // the owner.
    if (::chmod(QFile::encodeName(copy).constData(), 0600) != 0) {
        *error = QStringLiteral("无法设置 %1 的权限").arg(name);
        return false;
    }
    return true;
}

// keys.ini is replaced by a rename at the end of the swap: it must not be marked read-only, and the
// folder must take a new file.
bool keysFileReplaceable(const QString& dir, QString* error)
{
    const QString keysPath = dir + u'/' + InstallationKeys::fileName();
    struct stat st {};
    // A rename needs write access to the folder only and would replace even a read-only file, so
    // the mark is tested here: mode 0444 is refused, 0644 passes. A missing file passes too and is
    // left to the load that follows.
    if (::stat(QFile::encodeName(keysPath).constData(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) {
        *error = QStringLiteral("%1 是只读的，无法写入新的密钥").arg(InstallationKeys::fileName());
        return false;
    }
    // Creating a real file next to keys.ini is the test that the folder takes one; it is removed
    // at once.
    const QString probe = createTemporaryFileFor(keysPath);
    if (probe.isEmpty()) {
        *error = QStringLiteral("无法在 %1 中写入新的 %2").arg(dir, InstallationKeys::fileName());
        return false;
    }
    QFile::remove(probe);
    return true;
}

} // namespace

bool rekeyInstallation(const QString& programDir, const InstallationKeys& newKeys, QString* error)
{
    const QString dir = QDir(programDir).absolutePath();
    // This check and the loading of the old keys come before the journal begins, so their failures
    // have nothing to clean up.
    if (!keysFileReplaceable(dir, error))
        return false;
    const std::optional<InstallationKeys> loaded = InstallationKeys::load(dir, error);
    if (!loaded)
        return false;
    const InstallationKeys oldKeys = *loaded;
    // From here on, every failure before the swap is run must abandon the journal before
    // returning.
    if (!SwapJournal::begin(dir, error))
        return false;
    const QString stage = dir + u'/' + SwapJournal::newFolder();
    // db.cdb has a key of its own, while user.cdb and QX.cdb share the store key.
    const struct {
        QString name;
        QString oldKey;
        QString newKey;
    } files[] = {{QStringLiteral("db.cdb"), oldKeys.database, newKeys.database},
                 {QStringLiteral("user.cdb"), oldKeys.store, newKeys.store},
                 {QStringLiteral("QX.cdb"), oldKeys.store, newKeys.store}};
    SwapJournal::Swap swap;
    swap.kind = QStringLiteral("rekey");
    swap.companions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    swap.discardAtEnd = {keptBeforeRestoreFolder()};
    // Staged files lie flat under their bare names, while targets are paths relative to the
    // installation: db.cdb in the stage stands for data/db.cdb.
    for (const auto& f : files) {
        if (!rekeyCopy(dir + QStringLiteral("/data/") + f.name, stage + u'/' + f.name, f.oldKey, f.newKey, error)) {
            SwapJournal::abandon(dir);
            return false;
        }
        swap.targets << QStringLiteral("data/") + f.name;
    }
    QString reason;
    if (!newKeys.saveFile(stage + u'/' + InstallationKeys::fileName(), &reason)) {
        SwapJournal::abandon(dir);
        *error = QStringLiteral("无法写入新的 %1：%2").arg(InstallationKeys::fileName(), reason);
        return false;
    }
    // Added last, so the targets read db.cdb, user.cdb, QX.cdb and then the keys file.
    swap.targets << InstallationKeys::fileName();
    return SwapJournal::run(dir, swap, error);
}

} // namespace qinghe
