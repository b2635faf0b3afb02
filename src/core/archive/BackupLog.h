#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// The shop's backup log (ShopFolder::backupLog()): one line per backup, newest first, CR LF line
// ends, in the shop's code page (GB18030, which reads GBK unchanged).
namespace qinghe {

// The whole present log as bytes; empty when there is none. ok (when given) turns false when a log
// exists but cannot be read: rewriting it then would lose its history.
QByteArray readBackupLog(const QString& programDir, bool* ok = nullptr);

// The line written for one backup, e.g. "2012年3月17日15时26分31秒备份成功\r\n" in GB18030.
QByteArray backupLogLine(const QDateTime& when, bool success);

// Rewrites the log as the new line followed by previous (read before the backup ran), through a
// temporary file and a rename, so the log is never half-written. It tells when the shop's data was
// backed up: the owner's alone, like every file written through SafeFile.
bool prependBackupLogLine(const QString& programDir, const QDateTime& when, bool success, const QByteArray& previous,
                          QString* error = nullptr);

} // namespace qinghe
