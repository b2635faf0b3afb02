#pragma once

#include <QString>

class QWidget;

namespace qinghe {

class Program;

// The shop's backup folder, created when missing.
void ensureBackupFolder(Program& program);
// Where the exit backup writes: the last successful menu backup's path, or the shop's default archive.
QString exitArchivePath(Program& program);
// The backup log's path, whatever the case of its name on disk.
QString backupLogFile(Program& program);

// The menu's backup: close everything, ask for a path, archive data/ on a worker thread under a
// progress window, log, remember the path, report, reopen. False only when the database did not open
// again. A call while a long work (backup, restore, compaction) is under way does nothing.
bool menuBackup(Program& program, QWidget* parent);
// The menu's restore: ask, close everything, choose an archive, restore all or nothing on a worker
// thread under a progress window, reopen, report. False only when the database did not open again
// (the caller then closes the program). A call while a long work is under way does nothing.
bool menuRestore(Program& program, QWidget* parent);
// The exit window's backup: stores and database closed for good, archive on a worker thread under a
// progress window over parent, log; no message. False, with nothing done, while another long work is
// under way.
bool exitBackup(Program& program, const QString& archivePath, QWidget* parent = nullptr);

} // namespace qinghe
