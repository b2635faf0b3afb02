#pragma once

#include "data/Progress.h"

#include <QString>

// Backing up an installation's data folder, with the backup log: the work the backup windows and the
// admin tool share, without any window.
namespace qinghe {

// Archives programDir/data into archivePath and puts a line for it at the top of the backup log
// (also for a failed backup). A log that exists but cannot be read is left alone rather than
// rewritten without its history. progress hears of the archiving (see backupTo).
bool archiveAndLog(const QString& programDir, const QString& archivePath, QString* error,
                   const ProgressSink& progress = {});

// The backup folder beifen/ beside data/, made owner-only (0700) when missing.
bool ensureBackupFolder(const QString& programDir);

// The admin tool's backup: makes the backup folder beifen/ when missing, then archives and logs.
bool backupInstallation(const QString& programDir, const QString& archivePath, QString* error,
                        const ProgressSink& progress = {});

} // namespace qinghe
