#include "data/SafeFile.h"

#include "data/CrashPoint.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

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

void setError(QString* error, const QString& what, const QString& path, int err)
{
    if (error)
        *error = QStringLiteral("%1：%2（%3）").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

constexpr QFile::Permissions kOwnerOnlyPermissions = QFile::ReadOwner | QFile::WriteOwner;

void setError(QString* error, const QString& what, const QString& path, const QString& why)
{
    if (error)
        *error = QStringLiteral("%1：%2（%3）").arg(what, path, why);
}

bool syncFolderOf(const QString& path, QString* error) { return syncFolder(QFileInfo(path).absolutePath(), error); }

// The file a write of path lands in: the end of a chain of symbolic links, as QSaveFile follows it.
QString finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A file opened with O_TMPFILE has no link in any folder until it is committed.
bool hasNoName(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

// writeFileAtomically() through a temporary file of ours, owner-only from its creation on.
bool writeThroughNamedFile(const QString& target, const QByteArray& bytes, QFile::Permissions perms, QString* error)
{
    const QString tempPath = createTemporaryFileFor(target, error);
    if (tempPath.isEmpty())
        return false;
    QFile temp(tempPath);
    const auto fail = [&](const QString& what) {
        setError(error, what, target, temp.errorString());
        temp.close();
        QFile::remove(tempPath);
        return false;
    };
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate) || temp.write(bytes) != bytes.size() || !temp.flush())
        return fail(QStringLiteral("无法写入文件"));
    if (!temp.setPermissions(perms))
        return fail(QStringLiteral("无法设置文件权限"));
    temp.close();
    return commitTemporaryFile(tempPath, target, error);
}

enum class SaveFileWrite { Written, Failed, Named };

// The write by QSaveFile, up to its rename. Named: the file system gave QSaveFile a named file (no
// O_TMPFILE), made before its mode could be set, which someone may hold open already; nothing was
// written and QSaveFile has removed it.
SaveFileWrite writeThroughSaveFile(const QString& target, const QByteArray& bytes, QFile::Permissions perms,
                                   QString* error)
{
    QSaveFile file(target);
    // Every failure drops the temporary file with `file`; the target is untouched.
    const auto fail = [&](const QString& what) {
        setError(error, what, target, file.errorString());
        return SaveFileWrite::Failed;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法创建文件"));
    // QSaveFile gives its file the umask's mode, or the replaced file's: owner-only before any byte.
    if (!file.setPermissions(kOwnerOnlyPermissions))
        return fail(QStringLiteral("无法设置文件权限"));
    if (!hasNoName(int(file.handle()))) {
        file.cancelWriting();
        return SaveFileWrite::Named;
    }
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(QStringLiteral("无法写入文件"));
    if (!file.setPermissions(perms))
        return fail(QStringLiteral("无法设置文件权限"));
    // QSaveFile syncs too, but a failure of its sync does not fail its commit.
    if (::fsync(int(file.handle())) != 0) {
        setError(error, QStringLiteral("无法写入文件"), target, errno);
        return SaveFileWrite::Failed;
    }
    crashPointBeforeRename();
    if (!file.commit())
        return fail(QStringLiteral("无法替换文件"));
    return SaveFileWrite::Written;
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
        const QString candidate =
            stem + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QFile::Permissions perms, QString* error)
{
    const QString target = finalTarget(path);
    const QFileInfo present(target);
    if (present.exists() && !present.isFile()) {
        setError(error, QStringLiteral("不是普通文件"), path, EISDIR);
        return false;
    }
    const QFile::Permissions mode = perms ? perms : kOwnerOnlyPermissions;
    // QSaveFile refuses to replace a file its owner made read-only; the rewrite replaces it all the
    // same, as every rewrite did, and leaves it owner-only like any other.
    if (present.exists() && !present.isWritable())
        return writeThroughNamedFile(target, bytes, mode, error);
    switch (writeThroughSaveFile(target, bytes, mode, error)) {
    case SaveFileWrite::Written:
        return syncFolderOf(target, error);
    case SaveFileWrite::Failed:
        return false;
    case SaveFileWrite::Named:
        return writeThroughNamedFile(target, bytes, mode, error);
    }
    return false;
}

bool commitTemporaryFile(const QString& tempPath, const QString& finalPath, QString* error)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    const auto fail = [&](const QString& what, int err) {
        ::unlink(temp.constData());
        setError(error, what, finalPath, err);
        return false;
    };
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
    const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName()) +
                                  QStringLiteral("\\.tmp-[0-9a-f]{16}$"));
    const QDir folder(info.absolutePath());
    int removed = 0;
    for (const QString& name : folder.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden)) {
        if (ours.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

int removeAtomicWriteLeftoversOf(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    // QTemporaryFileName fills the placeholder with ASCII letters only.
    const QRegularExpression saveFiles(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                       QStringLiteral("\\.[A-Za-z]{6}$"));
    const QDir folder(info.absolutePath());
    int removed = removeTemporaryFilesOf(finalPath);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (saveFiles.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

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
        if (::linkat(fd_, "", AT_FDCWD, QFile::encodeName(named).constData(), AT_EMPTY_PATH) != 0 &&
            ::linkat(AT_FDCWD, QFile::encodeName(writePath_).constData(), AT_FDCWD,
                     QFile::encodeName(named).constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            setError(error, QStringLiteral("无法创建文件"), finalPath_, errno);
            return false;
        }
        ::close(std::exchange(fd_, -1));
        return commitTemporaryFile(named, finalPath_, error);
    }
    setError(error, QStringLiteral("无法创建文件"), finalPath_, EEXIST);
    return false;
}

} // namespace qinghe
