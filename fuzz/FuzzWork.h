#pragma once

#include <QDir>
#include <QString>

#include <cstdlib>
#include <unistd.h>

// A private work folder per fuzzing process, in memory when /dev/shm is there (every input writes
// files), removed when the process ends.
inline QString fuzzWorkFolder()
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + QStringLiteral("/qinghe-fuzz-%1").arg(::getpid());
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        // The path outlives every static object: the removal runs after their destructors.
        static const QByteArray* const removed = new QByteArray(path.toUtf8());
        std::atexit([] { QDir(QString::fromUtf8(*removed)).removeRecursively(); });
        return path;
    }();
    return folder;
}

// A broken promise of the code under test: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                             \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (false)
