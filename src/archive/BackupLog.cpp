/*
 * Keeps the backup log, a GB18030 text file in the program folder whose newest line comes first. A
 * caller reads the old bytes with readBackupLog and hands them back to prependBackupLogLine, which
 * rewrites the whole file as the new line followed by those bytes, never decoding the old text.
 */
#include "archive/BackupLog.h"

#include "data/Gb18030.h"
#include "data/SafeFile.h"
#include "data/TextForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qinghe {

namespace {

const QString kLogName = QStringLiteral("备份日志.TXT");

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString backupLogPath(const QString& programDir)
{
    const QDir dir(programDir);
    // Prefer the exact name when the folder happens to hold several spellings.
    if (QFileInfo(dir.filePath(kLogName)).isFile())
        return dir.filePath(kLogName);
    // Sorted by name, so among spellings that differ only in case the same file is picked on each
    // call.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(kLogName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(kLogName);
}

// A missing log counts as a good, empty read; ok turns false only when an existing file does not
// open.
QByteArray readBackupLog(const QString& programDir, bool* ok)
{
    if (ok)
        *ok = true;
    QFile file(backupLogPath(programDir));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    return file.readAll();
}

QByteArray backupLogLine(const QDateTime& when, bool success)
{
    return toGb18030(dateTimeText(when) + (success ? QStringLiteral("备份成功") : QStringLiteral("备份失败")) +
                     QStringLiteral("\r\n"));
}

bool prependBackupLogLine(const QString& programDir, const QDateTime& when, bool success, const QByteArray& previous,
                          QString* error)
{
    const QByteArray line = backupLogLine(when, success);
    // The line has at least its result text and line end, so empty bytes mean the conversion
    // failed.
    if (line.isEmpty())
        return fail(error, QStringLiteral("无法转换备份日志的编码"));
    return writeFileAtomically(backupLogPath(programDir), line + previous, {}, error);
}

} // namespace qinghe
