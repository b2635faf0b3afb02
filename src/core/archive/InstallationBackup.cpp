/*
 * Backs up a shop's data folder in a fixed order: the target is vetted, the old log read, leftover
 * write-ahead logs folded into the data files, the files archived and the outcome logged. A
 * refused target ends the work before the log is touched, while a failed fold or archive still
 * gets its line. backupInstallation makes the backup folder first.
 */
#include "archive/InstallationBackup.h"

#include "archive/BackupArchive.h"
#include "archive/BackupLog.h"
#include "data/InstallationKeys.h"
#include "data/ShopFolder.h"
#include "data/SqlCipherFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qinghe {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A path's canonical form, also for a file that does not exist yet (its folder's canonical form and
// its name), so that a link or "x/../y" cannot hide a file of the shop.
QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    // A path that does not exist has an empty canonical form, so a new file is resolved through
    // its folder: if /shop/x links to /shop/data, /shop/x/new.bfd becomes /shop/data/new.bfd.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

// The added slash keeps /shop/data2/a from counting as inside /shop/data. An empty folder, the
// canonical form of a missing one, holds nothing; without that test it would become "/" and match
// every absolute path.
bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + u'/');
}

} // namespace

QString backupTargetProblem(const QString& programDir, const QString& archivePath)
{
    const ShopFolder folder(programDir);
    const QString shop = QFileInfo(programDir).canonicalFilePath();
    const QString target = canonicalPath(archivePath);
    const QString shown = QDir::toNativeSeparators(archivePath);
    if (archivePath.isEmpty() || QFileInfo(target).isDir())
        return QStringLiteral("备份文件不能是文件夹，请另选一个文件名：%1").arg(shown);
    if (shop.isEmpty())
        return {};
    const QString ownUse = QStringLiteral("不能把备份写在本店自己使用的文件上（%1），否则这个文件会被覆盖。"
                                          "请另选一个文件名，例如 beifen 文件夹中的 BACK.bfd。");
    // Everything in data/ and in a swap's folders belongs to the shop's data.
    for (const QString& name : {ShopFolder::dataFolderName(), ShopFolder::keptCopyName(),
                                ShopFolder::swapNewFolderName(), ShopFolder::swapOldFolderName()}) {
        // The canonical form catches a folder that is itself a link; the plain one catches a
        // folder that does not exist yet, whose canonical form is empty.
        if (isInside(target, QFileInfo(shop + u'/' + name).canonicalFilePath()) || isInside(target, shop + u'/' + name))
            return ownUse.arg(shown);
    }
    if (QFileInfo(target).absolutePath() != shop)
        return {};
    // The shop's own files beside data/; names are compared as the program finds them, whatever the case.
    const QString name = QFileInfo(target).fileName();
    const QStringList own{ShopFolder::keysName(),           ShopFolder::softSettingsName(),
                          ShopFolder::backupSettingsName(), ShopFolder::serverSettingsName(),
                          ShopFolder::swapPlanName(),       QFileInfo(folder.backupLog()).fileName()};
    for (const QString& file : own) {
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return ownUse.arg(shown);
    }
    if (ShopFolder::isTemplateName(name))
        return ownUse.arg(shown);
    return {};
}

bool foldWriteAheadLogs(const QString& programDir, QString* error)
{
    const ShopFolder shop(QDir(programDir).absolutePath());
    std::optional<InstallationKeys> keys;
    for (const QString& name : ShopFolder::dataFileNames()) {
        const QString path = shop.dataFile(name);
        const QString log = path + QStringLiteral("-wal");
        if (!QFileInfo::exists(log))
            continue;
        // Keys are loaded at the first log found and kept for the other files, so a shop without
        // leftover logs is backed up without reading them.
        if (!keys) {
            QString keysError;
            keys = InstallationKeys::load(programDir, &keysError);
            if (!keys)
                return fail(error, keysError);
        }
        // Opening replays the log; a checkpoint writes it into the file, and the last close removes it.
        SqlCipherFile file;
        const QString key = name == ShopFolder::databaseName() ? keys->database : keys->store;
        const bool folded = file.open(path, key) && file.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const DataFailure failure = file.failure();
        file.close();
        // SQLite reports a blocked checkpoint in its result row and not as an error, so the log's
        // size is tested too; a removed log has size 0. If only this test fails, failure may be
        // None, which is shown as Other.
        if (!folded || QFileInfo(log).size() > 0)
            return fail(error,
                        QStringLiteral("无法把 %1 中尚未并入的数据写入文件，未做备份：%2")
                            .arg(name, failureMessage(failure == DataFailure::None ? DataFailure::Other : failure)));
    }
    return true;
}

bool archiveAndLog(const QString& programDir, const QString& archivePath, QString* error, const ProgressSink& progress)
{
    if (const QString problem = backupTargetProblem(programDir, archivePath); !problem.isEmpty())
        return fail(error, problem);
    bool logReadable = true;
    const QByteArray previous = readBackupLog(programDir, &logReadable);
    // Folding comes first because backupTo takes the data files by name and not their logs; if it
    // fails, nothing is archived and its reason stays in error.
    const bool ok = foldWriteAheadLogs(programDir, error) &&
                    backupTo(ShopFolder(programDir).dataFolder(), archivePath, error, progress);
    if (logReadable)
        prependBackupLogLine(programDir, QDateTime::currentDateTime(), ok, previous);
    return ok;
}

bool ensureBackupFolder(const QString& programDir)
{
    const QString folder = ShopFolder(programDir).backupFolder();
    if (QFileInfo(folder).isDir())
        return true;
    // The umask can take bits from mkdir's mode, so chmod sets exactly 0700. A folder that already
    // exists keeps the mode it has.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 &&
           ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

bool backupInstallation(const QString& programDir, const QString& archivePath, QString* error,
                        const ProgressSink& progress)
{
    ensureBackupFolder(programDir);
    return archiveAndLog(programDir, archivePath, error, progress);
}

} // namespace qinghe
