/*
 * Builds files and zip archives for tests and reads folders back as comparable values. A failed
 * check inside a writer marks the running test failed but returns only from the helper, so the
 * caller goes on.
 */
#include "kit/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <zip.h>

namespace qinghe::testkit {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker, so it differs from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QMap<QString, QByteArray> folderSnapshot(const QString& root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(root).relativeFilePath(path);
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as "<dir>".
        if (info.isSymLink())
            result.insert(relative, "<link>" + info.symLinkTarget().toUtf8());
        else
            result.insert(relative, info.isDir() ? QByteArray("<dir>") : fileBytes(path));
    }
    return result;
}

void writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        // DOS date layout: years since 1980 from bit 25, month from bit 21, day from bit 16; 2012
        // is stored as 32.
        info.dosDate = (uLong(2012 - 1980) << 25) | (3u << 21) | (17u << 16);
        info.external_fa = e.externalAttributes;
        // Negative window bits give raw deflate without a zlib header, as zip entries require.
        QCOMPARE(zipOpenNewFileInZip4_64(zip, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                         8, Z_DEFAULT_STRATEGY, nullptr, 0, e.versionMadeBy, 0, 0),
                 ZIP_OK);
        QCOMPARE(zipWriteInFileInZip(zip, e.data.constData(), unsigned(e.data.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, without which readers find no entries.
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

} // namespace qinghe::testkit
