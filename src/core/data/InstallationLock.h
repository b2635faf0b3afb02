#pragma once

#include <QString>

namespace qinghe {

// One program per installation: whoever works on a shop's data (the program while it runs, the admin
// tool's commands that write or copy the data) holds this lock on the installation's data folder.
// It is an advisory lock of the kernel on the folder itself, so nothing is created, a crash or kill
// never leaves it behind, and a restore that renames files inside the folder keeps it.
class InstallationLock {
public:
    enum class Outcome {
        Acquired,
        HeldElsewhere, // another program or command works on this installation now
        Unavailable,   // no data folder, or a file system without locks: nothing to guard
    };

    InstallationLock() = default;
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    // Tries once, without waiting. Holding it already counts as acquired.
    Outcome acquire(const QString& installationDir);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    // The message for a refused start or command.
    static QString heldMessage() { return QStringLiteral("程序已经在运行！"); }

private:
    int fd_ = -1;
};

} // namespace qinghe
