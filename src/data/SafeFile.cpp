/*
 * Replaces files through a temporary sibling: the content is synced first, then renamed over the
 * target, then the folder is synced. Content arrives in three ways: as bytes in memory, in a named
 * temporary file that other code fills, or in an unnamed file reached through a /proc path. The
 * last two end in commitTemporaryFile, which takes over the temporary name and removes it on
 * failure. An UnnamedFile is used in the order create, write through writePath, commit. Temporary
 * names follow one pattern, which the clean-up of leftovers matches again.
 */
#include "data/SafeFile.h"

#include "data/CrashPoint.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qinghe {
namespace {

// What every file written here gets unless a caller says otherwise: the owner's alone.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Takes the error number as an argument because clean-up calls made before the report may change
// errno.
void setError(QString* error, const QString& what, const QString& path, int err)
{
    if (error)
        *error = QStringLiteral("%1：%2（%3）").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

// Qt's Owner and User flags both map to the owner bits, so ReadOwner, WriteOwner and ReadGroup
// together give 0640.
mode_t modeOf(QFile::Permissions p)
{
    mode_t m = 0;
    if (p & (QFile::ReadOwner | QFile::ReadUser))
        m |= S_IRUSR;
    if (p & (QFile::WriteOwner | QFile::WriteUser))
        m |= S_IWUSR;
    if (p & (QFile::ExeOwner | QFile::ExeUser))
        m |= S_IXUSR;
    if (p & QFile::ReadGroup)
        m |= S_IRGRP;
    if (p & QFile::WriteGroup)
        m |= S_IWGRP;
    if (p & QFile::ExeGroup)
        m |= S_IXGRP;
    if (p & QFile::ReadOther)
        m |= S_IROTH;
    if (p & QFile::WriteOther)
        m |= S_IWOTH;
    if (p & QFile::ExeOther)
        m |= S_IXOTH;
    return m;
}

bool syncFolderOf(const QString& path, QString* error) { return syncFolder(QFileInfo(path).absolutePath(), error); }

// A single write may accept only part of the bytes: if 6 of 10 are taken, p moves on by 6 and the
// loop sends the other 4. An interrupted call is repeated; an empty array succeeds without a
// write.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool syncFolder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("无法打开文件夹"), folder, errno);
        return false;
    }
    // Some filesystems cannot sync a folder (EINVAL); the rename itself has happened.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!ok)
        setError(error, QStringLiteral("无法同步文件夹"), folder, err);
    return ok;
}

QString createTemporaryFileFor(const QString& finalPath, QString* error)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = temporaryPathFor(finalPath);
        // O_EXCL closes the gap between looking for a free name and creating it: if another
        // process took the name meanwhile, open fails with EEXIST and the loop draws a new one.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0) {
            // The umask can only take bits away; the mode is set again in case the file system adds any.
            const bool privateMode = ::fchmod(fd, kOwnerOnly) == 0;
            ::close(fd);
            if (privateMode)
                return name;
            ::unlink(QFile::encodeName(name).constData());
            break;
        }
        if (errno != EEXIST)
            break;
    }
    setError(error, QStringLiteral("无法创建文件"), finalPath, errno);
    return {};
}

QString temporaryPathFor(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-");
    for (;;) {
        // The random number is padded to 16 hex digits, so 255 for shop.db gives
        // .shop.db.tmp-00000000000000ff. removeTemporaryFilesOf expects exactly this form; change
        // both together. The name is only free at this moment, not reserved.
        const QString candidate =
            stem + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QFile::Permissions perms, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat present {};
    const bool exists = ::stat(target.constData(), &present) == 0;
    // An existing folder or device is refused before anything is written; a target that does not
    // exist yet is fine.
    if (exists && !S_ISREG(present.st_mode)) {
        setError(error, QStringLiteral("不是普通文件"), path, EISDIR);
        return false;
    }

    const mode_t mode = perms ? modeOf(perms) : kOwnerOnly;
    QString tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempPath = temporaryPathFor(path);
        fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        setError(error, QStringLiteral("无法创建文件"), path, errno);
        return false;
    }
    const QByteArray temp = QFile::encodeName(tempPath);
    // errno is read first, since close and unlink may change it before the message is built.
    const auto fail = [&](const QString& what) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        setError(error, what, path, err);
        return false;
    };
    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("无法写入文件"));
    // The final mode is set while the file still has its temporary name, so the target never
    // appears with another one.
    if (::fchmod(fd, mode) != 0)
        return fail(QStringLiteral("无法设置文件权限"));
    // Without this sync a power cut after the rename could leave the target's name on incomplete
    // data.
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("无法写入文件"));
    const int closed = ::close(fd);
    // Cleared even if close failed, so that fail does not close a descriptor number that may
    // already belong to another file.
    fd = -1;
    if (closed != 0)
        return fail(QStringLiteral("无法写入文件"));
    // At this point the old target and the complete temporary file both exist.
    crashPointBeforeRename();
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(QStringLiteral("无法替换文件"));
    return syncFolderOf(path, error);
}

bool commitTemporaryFile(const QString& tempPath, const QString& finalPath, QString* error)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    const auto fail = [&](const QString& what, int err) {
        ::unlink(temp.constData());
        setError(error, what, finalPath, err);
        return false;
    };
    // The file was written through another descriptor; fsync works on the file itself, so a
    // read-only one opened here is enough.
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("无法打开临时文件"), errno);
    const bool synced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!synced)
        return fail(QStringLiteral("无法写入文件"), err);
    crashPointBeforeRename();
    if (::rename(temp.constData(), QFile::encodeName(finalPath).constData()) != 0)
        return fail(QStringLiteral("无法替换文件"), errno);
    return syncFolderOf(finalPath, error);
}

int removeTemporaryFilesOf(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    // The name is escaped so that its dots match only dots; the fixed 16 digits keep similarly
    // named files from being deleted.
    const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName()) +
                                  QStringLiteral("\\.tmp-[0-9a-f]{16}$"));
    const QDir folder(info.absolutePath());
    int removed = 0;
    // Hidden is needed because the names start with a dot. The wildcard only preselects; the
    // expression above decides.
    for (const QString& name : folder.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden)) {
        if (ours.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

// Closing an unnamed file that was never linked frees its content. After a handover to
// commitTemporaryFile both members are empty and nothing is left to do here.
UnnamedFile::~UnnamedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!named_.isEmpty())
        ::unlink(QFile::encodeName(named_).constData());
}

bool UnnamedFile::create(QString* error)
{
    // A run killed between naming its file and the rename left it under the temporary name.
    removeTemporaryFilesOf(finalPath_);
    const QString folder = QFileInfo(finalPath_).absolutePath();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, kOwnerOnly);
    if (fd_ >= 0 && ::fchmod(fd_, kOwnerOnly) == 0) {
        // The open file is reached again through /proc for writers that take a path.
        writePath_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
        if (QFileInfo::exists(writePath_))
            return true;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    named_ = createTemporaryFileFor(finalPath_, error);
    writePath_ = named_;
    return !named_.isEmpty();
}

bool UnnamedFile::commit(QString* error)
{
    if (fd_ < 0) {
        // Emptied before the call: from here commitTemporaryFile owns the name, and the destructor
        // must not unlink it.
        const QString named = std::exchange(named_, QString());
        return commitTemporaryFile(named, finalPath_, error);
    }
    if (::fsync(fd_) != 0) {
        setError(error, QStringLiteral("无法写入文件"), finalPath_, errno);
        return false;
    }
    // The name is given under a temporary name first: linkat cannot replace the target.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString named = temporaryPathFor(finalPath_);
        // Linking by descriptor alone can require a privilege, so the /proc link is tried next,
        // followed to the open file. errno below is that of the second attempt.
        if (::linkat(fd_, "", AT_FDCWD, QFile::encodeName(named).constData(), AT_EMPTY_PATH) != 0 &&
            ::linkat(AT_FDCWD, QFile::encodeName(writePath_).constData(), AT_FDCWD,
                     QFile::encodeName(named).constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            setError(error, QStringLiteral("无法创建文件"), finalPath_, errno);
            return false;
        }
        ::close(std::exchange(fd_, -1));
        // The content now has a name, so it survives the close above and is committed like a named
        // temporary file.
        return commitTemporaryFile(named, finalPath_, error);
    }
    setError(error, QStringLiteral("无法创建文件"), finalPath_, EEXIST);
    return false;
}

} // namespace qinghe
