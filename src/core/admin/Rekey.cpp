/*
 * Moves a shop's data files and its keys file to new keys as one journalled swap. Each data file
 * has its log folded in, is copied to the swap folder, re-encrypted there and reopened under the
 * new key to prove it. The new keys file joins the copies last, and then the journal puts the
 * whole set in place. The journal must be begun before the first copy; a failure while the copies
 * or the keys file are being prepared abandons it.
 */
#include "admin/Rekey.h"

#include "data/SafeFile.h"
#include "data/ShopFolder.h"
#include "data/SqlCipherFile.h"
#include "data/SwapJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

// What a failure of the engine on `name` is said as: the cause found, and the key only when the
// file's first page would not read under it.
QString causeOf(const QString& name, const SqlCipherFile& file, const QString& keyFault)
{
    // These three values do not name a distinct cause, so the caller's own wording is used, with
    // the file name put in for its %1. Other failures, such as a full disk, say what they are.
    if (file.failure() == DataFailure::Damaged || file.failure() == DataFailure::None ||
        file.failure() == DataFailure::Other)
        return keyFault.arg(name);
    return QStringLiteral("%1：%2").arg(name, failureMessage(file.failure()));
}

// Copies a closed data file; a write the disk has no room for is said as a full disk.
bool copyDataFile(const QString& from, const QString& to, QString* error)
{
    const QString name = QFileInfo(from).fileName();
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    // O_EXCL refuses a target that already exists instead of writing over it, and 0600 keeps the
    // copy to its owner from the start.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int err = in < 0 || out < 0 ? errno : 0;
    std::vector<char> buffer(1 << 20);
    while (err == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the end of the file and leave err at 0; a negative count is a real
        // error, since EINTR was retried above.
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        // write may take less than it is given: if 400000 of 1048576 bytes go out, the next round
        // writes the other 648576. After EINTR w is -1, done grows by 0 and the same part is tried
        // again.
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                err = errno;
            done += std::max<ssize_t>(w, 0);
        }
    }
    // Some write errors surface only when the data is flushed, so the copy counts as made only
    // after fsync.
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    if (err == 0)
        return true;
    const bool full = err == ENOSPC || err == EDQUOT || err == EFBIG;
    *error = QStringLiteral("无法复制 %1：%2")
                 .arg(name, full ? failureMessage(DataFailure::DiskFull) : QString::fromLocal8Bit(std::strerror(err)));
    return false;
}

// Leaves in copy a checked file under newKey. A failed step returns with the copy as it is;
// clearing the swap folder is left to the caller.
bool rekeyCopy(const QString& original, const QString& copy, const QString& oldKey, const QString& newKey,
               QString* error)
{
    const QString name = QFileInfo(original).fileName();
    {
        // Fold any write-ahead log into the file first, so the copy holds every committed change.
        SqlCipherFile live;
        if (!live.open(original, oldKey) || !live.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
            *error = QStringLiteral("无法打开 ") +
                     causeOf(name, live, QStringLiteral("%1：现在的密钥打不开它，或文件已损坏"));
            return false;
        }
    }
    if (!copyDataFile(original, copy, error))
        return false;
    SqlCipherFile file;
    // Leaving write-ahead mode first makes the re-encrypted pages land in the file itself and not
    // in a log beside it, which matters because only the main file is named for the swap.
    if (!file.open(copy, oldKey) || !file.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) ||
        !file.exec(QStringLiteral("PRAGMA rekey = ") + SqlCipherFile::quotedLiteral(newKey))) {
        *error = QStringLiteral("无法重新加密 ") + causeOf(name, file, QStringLiteral("%1：文件已损坏"));
        return false;
    }
    file.close();
    // Reopening with the new key shows that the key really took, and the integrity check then
    // reads through the file under it.
    if (!file.open(copy, newKey) || !file.integrityCheck()) {
        *error = QStringLiteral("重新加密后的 ") + causeOf(name, file, QStringLiteral("%1 无法打开"));
        return false;
    }
    file.close();
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(copy + QLatin1String(suffix));
    return true;
}

// The keys file is replaced by a rename at the end of the swap: it must not be marked read-only, and
// the folder must take a new file.
bool keysFileReplaceable(const QString& dir, QString* error)
{
    const QString keysPath = ShopFolder(dir).keysFile();
    struct stat st {};
    // A rename needs write permission on the folder, not on the file it replaces, so a read-only
    // mark has to be tested here: 0400 is refused, 0600 passes. A missing keys file is not refused
    // by this test.
    if (::stat(QFile::encodeName(keysPath).constData(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) {
        *error = QStringLiteral("%1 是只读的，无法写入新的密钥").arg(ShopFolder::keysName());
        return false;
    }
    // Making a real temporary file tests the folder itself, which permission bits alone would not
    // settle on a full or read-only disk.
    const QString probe = createTemporaryFileFor(keysPath);
    if (probe.isEmpty()) {
        *error = QStringLiteral("无法在 %1 中写入新的 %2").arg(dir, ShopFolder::keysName());
        return false;
    }
    QFile::remove(probe);
    return true;
}

} // namespace

bool rekeyInstallation(const QString& programDir, const InstallationKeys& newKeys, QString* error)
{
    const QString dir = QDir(programDir).absolutePath();
    if (!keysFileReplaceable(dir, error))
        return false;
    const std::optional<InstallationKeys> loaded = InstallationKeys::load(dir, error);
    if (!loaded)
        return false;
    const InstallationKeys oldKeys = *loaded;
    if (!SwapJournal::begin(dir, error))
        return false;
    const ShopFolder shop(dir);
    const QString stage = shop.swapNewFolder();
    // The database has a key of its own, while the accounts and schemes files share the store key.
    const struct {
        QString name;
        QString oldKey;
        QString newKey;
    } files[] = {{ShopFolder::databaseName(), oldKeys.database, newKeys.database},
                 {ShopFolder::accountsName(), oldKeys.store, newKeys.store},
                 {ShopFolder::schemesName(), oldKeys.store, newKeys.store}};
    SwapJournal::Swap swap;
    swap.kind = QStringLiteral("rekey");
    // The suffixes of SQLite's side files. A log written for an old file does not fit its
    // re-encrypted replacement.
    swap.companions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    swap.discardAtEnd = {ShopFolder::keptCopyName()};
    for (const auto& f : files) {
        if (!rekeyCopy(shop.dataFile(f.name), stage + u'/' + f.name, f.oldKey, f.newKey, error)) {
            SwapJournal::abandon(dir);
            return false;
        }
        // Named as a target only once its copy has been verified.
        swap.targets << ShopFolder::relativeDataFile(f.name);
    }
    QString reason;
    if (!newKeys.saveFile(stage + u'/' + ShopFolder::keysName(), &reason)) {
        SwapJournal::abandon(dir);
        *error = QStringLiteral("无法写入新的 %1：%2").arg(ShopFolder::keysName(), reason);
        return false;
    }
    swap.targets << ShopFolder::keysName();
    return SwapJournal::run(dir, swap, error);
}

} // namespace qinghe
