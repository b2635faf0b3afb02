#include "archive/InstallationRestore.h"

#include "archive/BackupArchive.h"
#include "data/PageReadWatch.h"
#include "data/Progress.h"
#include "data/RecordStore.h"
#include "data/ShopFolder.h"
#include "data/SqlCipherFile.h"
#include "data/SwapJournal.h"
#include "data/UserStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <sys/stat.h>

namespace qinghe {

namespace {

bool refuse(RestoreFailure* failure, const QString& reason, bool wrongKeys = false)
{
    failure->reason = reason;
    failure->wrongKeys = wrongKeys;
    return false;
}

// The program's own cache: the check then reads each page once instead of decrypting the same pages
// again for every index it follows.
constexpr int kCheckCacheKiB = 64 * 1024;

// Whether the staged shop database is checked a second time after its first check: only when its
// bytes changed since (re-encrypted to this installation's key, or a log that came with it folded in).
bool changedAfterCheck(const QString& path, const QString& fromKey, const QString& toKey)
{
    return fromKey != toKey || QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

// How much of a restore's work checking a data file is, in bytes: a shop database that changes after
// its check is read through twice.
qint64 checkingWork(const QString& name, qint64 size, bool twice)
{
    return name == ShopFolder::databaseName() && twice ? 2 * size : size;
}

// Counts the pages a check has read into the restore's meter, from `base`, up to `size` bytes.
PageReadWatch watchCheck(SqlCipherFile& file, ProgressMeter& meter, qint64 base, qint64 size)
{
    return PageReadWatch(file.handle(), [&meter, base, size](qint64 pages) {
        meter.reach(base + std::min(pages * SqlCipherFile::kPageSize, size));
    });
}

// Checks one extracted data file and leaves it alone in its folder, under the installation's key,
// mode 0600. The meter goes from *checked on by this file's checking work, and *checked with it.
bool prepareStagedFile(const QString& path, const QString& fromKey, const QString& toKey, bool otherKeys,
                       ProgressMeter& meter, qint64* checked, RestoreFailure* failure)
{
    const qint64 base = *checked;
    const QString name = QFileInfo(path).fileName();
    const qint64 size = QFileInfo(path).size();
    // An empty file would open as an empty database.
    if (QFileInfo(path).size() == 0)
        return refuse(failure, QStringLiteral("备份文件中的 %1 是空文件").arg(name));
    const bool twice = changedAfterCheck(path, fromKey, toKey);
    {
        SqlCipherFile file;
        const bool opened = file.open(path, fromKey, SqlCipherFile::OpenMode::ExistingOnly, kCheckCacheKiB);
        const PageReadWatch watch = watchCheck(file, meter, base, size);
        if (!opened)
            return refuse(failure,
                          otherKeys ? QStringLiteral("备份文件中的 %1 无法用所给 keys.ini 中的密钥打开").arg(name)
                                    : QStringLiteral("备份文件中的 %1 无法用本安装的密钥打开：它是另一个安装（另一份 "
                                                     "keys.ini）下备份的，或已损坏")
                                          .arg(name),
                          true);
        QString report;
        if (!file.integrityCheck(&report))
            return refuse(failure, QStringLiteral("备份文件中的 %1 已损坏：%2").arg(name, report));
        // A log that came with the file is folded into it: the file is swapped in alone.
        if (!file.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE")))
            return refuse(failure, QStringLiteral("无法整理备份文件中的 %1：%2").arg(name, file.errorText()));
        if (fromKey != toKey && !file.exec(QStringLiteral("PRAGMA rekey = ") + SqlCipherFile::quotedLiteral(toKey)))
            return refuse(failure, QStringLiteral("无法把 %1 重新加密为本安装的密钥：%2").arg(name, file.errorText()));
    }
    // Opened afresh under this installation's key, as the program will; checked whole again only
    // when its bytes changed after the check above.
    bool ours = false;
    if (name == ShopFolder::databaseName()) {
        SqlCipherFile file;
        const bool opened = file.open(path, toKey, SqlCipherFile::OpenMode::ExistingOnly, kCheckCacheKiB);
        const PageReadWatch watch = watchCheck(file, meter, base + size, size);
        ours =
            opened && (!twice || file.integrityCheck()) &&
            file.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='维修业务'")) ==
                QLatin1String("1");
    } else {
        RecordStore store(name == ShopFolder::accountsName() ? UserStore::fields() : PermissionStore::fields());
        ours = store.open(path, toKey) && store.recordCount() >= 0;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    if (!ours)
        return refuse(failure, QStringLiteral("备份文件中的 %1 不是本系统的数据文件").arg(name));
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return refuse(failure, QStringLiteral("无法设置 %1 的权限").arg(name));
    *checked = base + checkingWork(name, size, twice);
    meter.reach(*checked);
    return true;
}

} // namespace

bool restoreInstallation(const QString& programDir, const QString& archivePath, const InstallationKeys* archiveKeys,
                         RestoreFailure* failure, const ProgressSink& progress)
{
    const QString dir = QDir(programDir).absolutePath();
    const ShopFolder shop(dir);
    if (!QFileInfo(shop.dataFolder()).isDir())
        return refuse(failure, QStringLiteral("数据目录不存在：%1").arg(shop.dataFolder()));
    QString keysError;
    const std::optional<InstallationKeys> loaded = InstallationKeys::load(dir, &keysError);
    if (!loaded)
        return refuse(failure, keysError);
    const InstallationKeys keys = *loaded;
    const InstallationKeys from = archiveKeys ? *archiveKeys : keys;

    QString error;
    if (!SwapJournal::begin(dir, &error))
        return refuse(failure, error);
    const QString stage = shop.swapNewFolder();

    // The work: every byte extracted, then the data files' checks; the window shows it against
    // what the archive holds. A directory that cannot be read fails the extraction below.
    qint64 extracting = 0;
    qint64 checking = 0;
    if (progress) {
        QHash<QString, qint64> sizes;
        declaredEntrySizes(archivePath, &sizes);
        for (auto entry = sizes.cbegin(); entry != sizes.cend(); ++entry) {
            extracting = std::min(extracting + entry.value(), kMaxRestoreBytes);
            if (ShopFolder::dataFileNames().contains(entry.key()))
                checking += checkingWork(entry.key(), entry.value(),
                                         from.database != keys.database ||
                                             sizes.value(entry.key() + QStringLiteral("-wal")) > 0);
        }
    }
    ProgressMeter meter(progress, extracting + checking, extracting);
    QStringList files;
    if (!extractArchive(archivePath, stage, &files, &error, [&meter](qint64 done, qint64) { meter.reach(done); })) {
        SwapJournal::abandon(dir);
        return refuse(failure, error);
    }
    if (!files.contains(ShopFolder::databaseName())) {
        SwapJournal::abandon(dir);
        return refuse(failure, QStringLiteral("备份文件中没有数据库文件 %1").arg(ShopFolder::databaseName()));
    }
    SwapJournal::Swap swap;
    swap.kind = QStringLiteral("restore");
    swap.companions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    swap.keep = ShopFolder::keptCopyName();
    qint64 checked = extracting;
    for (const QString& name : ShopFolder::dataFileNames()) {
        if (!files.contains(name))
            continue;
        const bool isDatabase = name == ShopFolder::databaseName();
        if (!prepareStagedFile(stage + u'/' + name, isDatabase ? from.database : from.store,
                               isDatabase ? keys.database : keys.store, archiveKeys != nullptr, meter, &checked,
                               failure)) {
            SwapJournal::abandon(dir);
            return false;
        }
        swap.targets << ShopFolder::relativeDataFile(name);
    }
    if (!SwapJournal::run(dir, swap, &error))
        return refuse(failure, error);
    meter.finish();
    return true;
}

} // namespace qinghe
