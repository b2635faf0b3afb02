#include "data/InstallationLock.h"

#include "data/ShopFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qinghe {

InstallationLock::~InstallationLock() { release(); }

InstallationLock::Outcome InstallationLock::acquire(const QString& installationDir)
{
    if (fd_ >= 0)
        return Outcome::Acquired;
    const QByteArray folder = QFile::encodeName(ShopFolder(installationDir).dataFolder());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Unavailable;
    // flock belongs to the open folder, not to the process: a second holder in the same process is
    // refused too, which is how two programs on one installation are tested.
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int reason = errno;
        ::close(fd);
        return reason == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Acquired;
}

void InstallationLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // closing the last descriptor drops the lock
    fd_ = -1;
}

} // namespace qinghe
