/*
 * Backs up the data folder and records the outcome in the backup log. The old log is read first,
 * then the archive is made, and the new line goes on top for success and failure alike.
 */
#include "archive/InstallationBackup.h"

#include "archive/BackupArchive.h"
#include "archive/BackupLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qinghe {

bool archiveAndLog(const QString& programDir, const QString& archivePath, QString* error, const ProgressSink& progress)
{
    bool logReadable = true;
    const QByteArray previous = readBackupLog(programDir, &logReadable);
    const bool ok = backupTo(programDir + QStringLiteral("/data"), archivePath, error, progress);
    // The log tells when the shop's data was backed up: the owner's alone, like the data.
    if (logReadable)
        prependBackupLogLine(programDir, QDateTime::currentDateTime(), ok, previous, nullptr,
                             QFile::ReadOwner | QFile::WriteOwner);
    // The archive alone decides the result: a log that could not be written does not fail a good
    // backup.
    return ok;
}

bool ensureBackupFolder(const QString& programDir)
{
    const QString folder = programDir + QStringLiteral("/beifen");
    if (QFileInfo(folder).isDir())
        return true;
    // The umask can take bits from mkdir's mode, so chmod sets 0700 exactly. Only one level is
    // made; programDir must exist.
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
