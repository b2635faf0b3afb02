// The check a restore makes on each entry name, on any bytes: a name it accepts must land inside
// the stage folder, as the path it names and nowhere else.
#include "FuzzWork.h"

#include "archive/BackupArchive.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool utf8Flag = data[0] & 1;
    const QByteArray raw(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString name = qinghe::decodeEntryName(raw, utf8Flag);
    QStringList parts;
    bool directory = false;
    if (raw.contains('\0') || !qinghe::splitEntryName(name, &parts, &directory))
        return 0;

    FUZZ_CHECK(!parts.isEmpty());
    for (const QString& part : parts) {
        FUZZ_CHECK(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."));
        FUZZ_CHECK(!part.contains(u'/') && !part.contains(u'\\') && !part.contains(QChar(0)));
    }
    const QString stage = QStringLiteral("/stage");
    const QString target = stage + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // Nothing in the path is undone by cleaning it: it stays below the stage, at the place it names.
    FUZZ_CHECK(QDir::cleanPath(target) == target);
    FUZZ_CHECK(target.startsWith(stage + QLatin1Char('/')));
    // The bytes the file system gets name the same path again.
    FUZZ_CHECK(QFile::decodeName(QFile::encodeName(target)) == target);
    return 0;
}
