#include "archive/InstallationBackup.h"

#include "archive/BackupArchive.h"
#include "archive/BackupLog.h"

#include <QDateTime>
#include <QDir>

namespace qinghe {

bool archiveAndLog(const QString& programDir, const QString& archivePath, QString* error)
{
    bool logReadable = true;
    const QByteArray previous = readBackupLog(programDir, &logReadable);
    const bool ok = backupTo(programDir + QStringLiteral("/data"), archivePath, error);
    if (logReadable)
        prependBackupLogLine(programDir, QDateTime::currentDateTime(), ok, previous);
    return ok;
}

bool backupInstallation(const QString& programDir, const QString& archivePath, QString* error)
{
    QDir(programDir).mkpath(QStringLiteral("beifen"));
    return archiveAndLog(programDir, archivePath, error);
}

bool restoreInstallation(const QString& programDir, const QString& archivePath, QString* error)
{
    return restoreFrom(archivePath, programDir + QStringLiteral("/data"), error);
}

} // namespace qinghe
