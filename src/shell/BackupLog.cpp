/*
 * Keeps the backup log as GB18030 text with CR LF line ends and the newest entry on top. Only the
 * new line is encoded; the earlier content is passed in as bytes and copied behind it undecoded.
 * The whole file is then replaced through a temporary one, so a failure before the rename leaves
 * the old log as it was. Reading and writing both find the file through backupLogPath, so they
 * agree on its spelling.
 */
#include "shell/BackupLog.h"

#include "data/TextForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe
{

namespace
{

const QString kLogName = QStringLiteral("备份日志.TXT");

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// An empty result stands for a failed conversion. That is unambiguous for log lines, which end in
// CR LF and so are never empty.
QByteArray toGb18030(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(utf8.size() * 2 + 4, '\0'); // never longer than the UTF-8 form
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    // outLeft is the unused tail of the buffer. For 备份成功 with CR LF, 14 bytes of UTF-8 give a
    // buffer of 32; 22 stay unused and 10 are kept.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// One write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of zero counts as failure, or the loop might never end.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writes path as bytes through a temporary file beside it: fsync, rename over it, fsync of the folder.
// A replaced file keeps its permissions.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    struct stat existing {
    };
    const bool replaces = ::stat(native(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The temporary file must be in the same folder because rename does not work across file
        // systems. O_EXCL refuses a name that exists, and only such a clash earns another try with
        // a new random name.
        temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
               QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    // The data must reach the disk before the rename, or a crash could leave the log's name on an
    // incomplete file.
    bool ok = (!replaces || ::fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed; its
    // own error also counts, since it can report a late write failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(native(temp).constData(), native(path).constData()) != 0) {
        ::unlink(native(temp).constData());
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    }
    // Some file systems refuse fsync on a folder; the rename has happened either way.
    const int dir = ::open(native(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

QString backupLogPath(const QString& programDir)
{
    const QDir dir(programDir);
    // Prefer the exact name when the folder happens to hold several spellings.
    if (QFileInfo(dir.filePath(kLogName)).isFile())
        return dir.filePath(kLogName);
    // Sorting by name makes the choice repeatable when several other spellings exist, such as
    // endings in .txt and .Txt.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(kLogName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(kLogName);
}

// A missing log gives empty bytes with ok true, a log that cannot be opened gives empty bytes with
// ok false, so callers need ok to tell them apart.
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

// previous must hold the complete old log: the file is replaced, so whatever is left out of it is
// lost.
bool prependBackupLogLine(const QString& programDir, const QDateTime& when, bool success, const QByteArray& previous,
                          QString* error)
{
    const QByteArray line = backupLogLine(when, success);
    if (line.isEmpty())
        return fail(error, QStringLiteral("无法转换备份日志的编码"));
    return writeFileAtomically(backupLogPath(programDir), line + previous, error);
}

} // namespace qinghe
