// writeFileAtomically() on a file system that cannot make a file without a name (NFS, FAT, some FUSE
// mounts): QSaveFile would name its file under the umask before its mode can be set, so the write goes
// through a temporary file of ours instead, owner-only from its creation. Here the test program itself
// refuses O_TMPFILE as such a file system does: it defines open() and open64(), which the Qt library
// and the data layer then call, and notes the mode every file is created with.
#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> refuseUnnamed{false};
// The mode each file was created with (after the umask), by inode, while refuseUnnamed holds.
QHash<ino_t, mode_t> createdModes;

using OpenFunction = int (*)(const char*, int, ...);

int openThrough(const char* name, const char* path, int flags, mode_t mode)
{
    const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (refuseUnnamed && unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = real(path, flags, mode);
    struct stat st {};
    if (fd >= 0 && refuseUnnamed && (flags & O_CREAT) && ::fstat(fd, &st) == 0)
        createdModes.insert(st.st_ino, st.st_mode & 07777);
    return fd;
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openThrough("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openThrough("open64", path, flags, mode);
}

using namespace qinghe;

class NamedTemporaryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesThroughAnOwnerOnlyFileOfOurs_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("a new file") << false;
        QTest::newRow("over a file others may read") << true;
    }

    void writesThroughAnOwnerOnlyFileOfOurs()
    {
        QFETCH(bool, replacing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("备份日志.TXT"));
        if (replacing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }

        // Under no umask at all, a file created with the default mode would be everyone's.
        const mode_t mask = ::umask(0);
        createdModes.clear();
        refuseUnnamed = true;
        QString error;
        const bool written = writeFileAtomically(path, "secret", {}, &error);
        refuseUnnamed = false;
        ::umask(mask);

        QVERIFY2(written, qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("secret"));
        QCOMPARE(modeOf(path), mode_t(0600));
        // The file that became the target was the owner's alone from its creation on.
        QVERIFY(createdModes.contains(inodeOf(path)));
        QCOMPARE(createdModes.value(inodeOf(path)), mode_t(0600));
        // Nothing else stays: neither QSaveFile's named file nor ours.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("备份日志.TXT")});
    }
};

QTEST_GUILESS_MAIN(NamedTemporaryTest)
#include "tst_namedtemporary.moc"
