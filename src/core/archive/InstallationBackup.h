#pragma once

#include "data/Progress.h"

#include <QString>

// Backing up an installation's data folder, with the backup log: the work the backup windows and the
// admin tool share, without any window.
namespace qinghe {

// Why archivePath may not receive a backup of the shop in programDir, or empty text when it may. A
// backup never lands on what the shop itself uses: the shop folder, anything in data/ or in a swap's
// folders, the keys file and the other settings files, the print templates, the backup log, a swap plan.
QString backupTargetProblem(const QString& programDir, const QString& archivePath);

// Folds what a program that ended without closing its files (a crash, a kill, a power cut) left in
// the write-ahead logs of the three data files into the files themselves, so that the files alone
// hold every committed write. Call under the installation lock with the files closed. False, with
// *error saying why, when a log is there and could not be folded in (no keys, a full disk, damage).
bool foldWriteAheadLogs(const QString& programDir, QString* error);

// Archives programDir/data into archivePath and puts a line for it at the top of the backup log
// (also for a failed backup). Call under the installation lock with the data files closed: the logs a
// killed program left are folded in first, so the archive holds every committed write. A target the
// shop itself uses is refused before anything is written or logged. A log that exists but cannot be
// read is left alone rather than rewritten without its history. progress hears of the archiving (see
// backupTo).
bool archiveAndLog(const QString& programDir, const QString& archivePath, QString* error,
                   const ProgressSink& progress = {});

// The shop's backup folder, made owner-only (0700) when missing.
bool ensureBackupFolder(const QString& programDir);

// The admin tool's backup: makes the backup folder when missing, then archives and logs.
bool backupInstallation(const QString& programDir, const QString& archivePath, QString* error,
                        const ProgressSink& progress = {});

} // namespace qinghe
