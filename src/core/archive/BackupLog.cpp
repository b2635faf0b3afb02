/*
 * Keeps the shop's backup log with the newest line on top. The caller reads the old log before a
 * backup runs and hands those bytes back to prependBackupLogLine afterwards, which puts the new
 * line in front without decoding them.
 */
#include "archive/BackupLog.h"

#include "data/Gb18030.h"
#include "data/SafeFile.h"
#include "data/ShopFolder.h"
#include "data/TextForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qinghe {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray readBackupLog(const QString& programDir, bool* ok)
{
    if (ok)
        *ok = true;
    QFile file(ShopFolder(programDir).backupLog());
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
    // The text is never empty, so empty bytes mean the encoding failed; the log on disk is then
    // left as it was.
    if (line.isEmpty())
        return fail(error, QStringLiteral("无法转换备份日志的编码"));
    return writeFileAtomically(ShopFolder(programDir).backupLog(), line + previous, {}, error);
}

} // namespace qinghe
