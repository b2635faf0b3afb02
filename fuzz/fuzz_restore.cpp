// Any bytes as a backup archive through the restore's extraction into a stage folder: it either
// fails with a reason or extracts plain files, and never writes outside the stage.
#include "FuzzWork.h"

#include "archive/BackupArchive.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString work = fuzzWorkFolder();
    const QString archive = work + QStringLiteral("/in.bfd");
    const QString stage = work + QStringLiteral("/stage");
    {
        QFile file(archive);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    FUZZ_CHECK(QDir().mkpath(stage));

    QStringList files;
    QString error;
    const bool extracted = qinghe::extractArchive(archive, stage, &files, &error);
    FUZZ_CHECK(extracted || !error.isEmpty());

    // The work folder holds the archive and the stage, nothing else.
    const QStringList beside =
        QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(beside.size() == 2 && beside.contains(QStringLiteral("in.bfd")) &&
               beside.contains(QStringLiteral("stage")));
    // The stage holds folders and plain files only, and after a success exactly the files listed.
    QSet<QString> found;
    QDirIterator it(stage, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        FUZZ_CHECK(!entry.isSymLink() && (entry.isDir() || entry.isFile()));
        if (entry.isFile())
            found.insert(QDir(stage).relativeFilePath(entry.filePath()));
    }
    if (extracted)
        FUZZ_CHECK(found == QSet<QString>(files.begin(), files.end()));
    FUZZ_CHECK(QDir(stage).removeRecursively());
    return 0;
}
