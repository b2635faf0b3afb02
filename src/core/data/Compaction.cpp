#include "data/Compaction.h"

#include "data/DataLog.h"
#include "data/PageReadWatch.h"
#include "data/Progress.h"
#include "data/SafeFile.h"
#include "data/SqlCipherFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace qinghe {

namespace {

// Once taken, an exclusive lock is kept until the connection closes. In WAL mode every open
// connection holds a shared lock on the file, so this fails while any other connection is open.
const QString kHoldExclusively = QStringLiteral("PRAGMA main.locking_mode = EXCLUSIVE; BEGIN IMMEDIATE; COMMIT");

bool failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    qCWarning(dataLog).noquote() << "compaction failed:" << why;
    return false;
}

void removeSideFiles(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies left by a compaction that was cut off (a crash, a power cut) before its rename. Called
// while the database is held, so no other compaction is under way.
void removeStaleCopies(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString pattern = QLatin1Char('.') + info.fileName() + QStringLiteral(".tmp-*");
    for (const QString& name : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

} // namespace

bool compactDatabase(const QString& path, const QString& key, QString* error, CompactionStep failAt,
                     const ProgressSink& progress)
{
    SqlCipherFile source;
    if (!source.open(path, key))
        return failed(error, QStringLiteral("无法打开数据库：") + source.errorText());
    if (!source.exec(kHoldExclusively))
        return failed(error, QStringLiteral("数据库正被其他连接使用"));
    // Every committed page goes into the file and the log is emptied, so that nothing of the old
    // file's log is left to be replayed onto the copy once it bears the database's name.
    if (source.scalar(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)")) != QLatin1String("0"))
        return failed(error, QStringLiteral("无法把日志写回数据库"));
    const int version = source.scalar(QStringLiteral("PRAGMA main.user_version")).toInt();
    removeStaleCopies(path);

    // The work: the pages in use are read for the copy, and read again for its check. Measured, the
    // copy (rows, then the indexes built anew) takes about twice as long as the check, so a page
    // copied counts twice. The window shows it against the database's size, free pages included,
    // which is what the shop sees on disk.
    const qint64 used =
        std::max<qint64>(0, source.scalar(QStringLiteral("PRAGMA main.page_count")).toLongLong() -
                                source.scalar(QStringLiteral("PRAGMA main.freelist_count")).toLongLong()) *
        SqlCipherFile::kPageSize;
    ProgressMeter meter(progress, 3 * used, QFileInfo(path).size());
    meter.reach(0);
    const auto countPages = [&meter, used](qint64 base, int weight) {
        return [&meter, used, base, weight](qint64 pages) {
            meter.reach(base + weight * std::min(pages * SqlCipherFile::kPageSize, used));
        };
    };

    QString reason;
    const QString copy = createTemporaryFileFor(path, &reason);
    if (copy.isEmpty())
        return failed(error, reason);
    SqlCipherFile check;
    // Watches on the two connections while their long statements run; gone before either closes.
    std::optional<PageReadWatch> copying;
    std::optional<PageReadWatch> checking;
    const auto abandon = [&](const QString& why) {
        copying.reset();
        checking.reset();
        check.close();
        source.close();
        QFile::remove(copy);
        removeSideFiles(copy);
        return failed(error, why);
    };

    // The copy is written in one transaction; its journal stays in memory, since a failed copy is
    // deleted anyway. sqlcipher_export carries tables, indexes and sqlite_sequence, not user_version.
    copying.emplace(source.handle(), countPages(0, 2));
    if (!source.exec(QStringLiteral("ATTACH DATABASE %1 AS compact KEY %2")
                         .arg(SqlCipherFile::quotedLiteral(copy), SqlCipherFile::quotedLiteral(key))) ||
        !source.exec(QStringLiteral("PRAGMA compact.cipher_page_size = 4096; PRAGMA compact.journal_mode = MEMORY; "
                                    "PRAGMA compact.synchronous = FULL")) ||
        !source.exec(QStringLiteral("BEGIN; SELECT sqlcipher_export('compact'); PRAGMA compact.user_version = %1; "
                                    "COMMIT")
                         .arg(version)) ||
        !source.exec(QStringLiteral("DETACH DATABASE compact")) || failAt == CompactionStep::Copy)
        return abandon(QStringLiteral("无法写出压缩后的数据库：") + source.errorText());
    copying.reset();
    meter.reach(2 * used);

    // The copy must open afresh under the installation's key and page size, and be sound.
    QString report;
    if (!check.open(copy, key))
        return abandon(QStringLiteral("压缩后的数据库无法打开：") + check.errorText());
    checking.emplace(check.handle(), countPages(2 * used, 1));
    const bool sound = check.integrityCheck(&report);
    checking.reset();
    if (!sound || check.scalar(QStringLiteral("PRAGMA user_version")).toInt() != version ||
        failAt == CompactionStep::Check)
        return abandon(QStringLiteral("压缩后的数据库未通过检查：") + report);
    // Held as well, so that nobody opens it under the database's name until both connections are closed.
    if (!check.exec(kHoldExclusively))
        return abandon(QStringLiteral("压缩后的数据库正被其他连接使用"));

    // Its pages were synced by its commits; the rename replaces the database in one step. Nothing here
    // opens either file itself: closing any descriptor of a file drops every lock this process holds on it.
    if (failAt == CompactionStep::Rename ||
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) != 0)
        return abandon(QStringLiteral("无法替换数据库文件：") + path);
    // The database has been replaced either way; a folder that cannot be synced is only logged.
    QString notSynced;
    if (!syncFolder(QFileInfo(path).absolutePath(), &notSynced))
        qCWarning(dataLog).noquote() << "compaction:" << notSynced;

    // The old file's empty log and its index go; the new file is still held, so none of its own exist yet.
    source.close();
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    check.close();
    removeSideFiles(copy);
    meter.finish();
    return true;
}

} // namespace qinghe
