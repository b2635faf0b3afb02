/*
 * Checks the minizip I/O functions from archiveInputFunctions() against a copy of the same file
 * held in memory. initTestCase fills content_ and writes it to path_ once; the tests after it only
 * read them. The main test keeps its own position beside the stream and compares counts, bytes and
 * offset as it goes, while the other asks for opens that must be refused.
 */
#include "archive/ArchiveInput.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace qinghe;

// The windowed reader minizip reads archives through must give exactly the bytes a plain file
// would, whatever mix of small reads, large reads and seeks comes.
class ArchiveInputTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QByteArray content_;
    QString path_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // 200 KB: more than three windows, and not a whole number of them.
        content_.resize(200 * 1024 + 77);
        // The i / 251 term keeps the pattern from repeating every 256 bytes. Bytes 65536 apart
        // differ by 5 or 6, so data served from the wrong 64 KB window cannot pass as right.
        for (qsizetype i = 0; i < content_.size(); ++i)
            content_[i] = char((i * 131 + i / 251) & 0xff);
        path_ = dir_.filePath(QStringLiteral("in.bfd"));
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content_), content_.size());
    }

    void readsAndSeeksMatchTheFile()
    {
        zlib_filefunc64_def io = archiveInputFunctions();
        const QByteArray name = QFile::encodeName(path_);
        voidpf stream = io.zopen64_file(io.opaque, name.constData(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
        QVERIFY(stream);

        // A fixed seed makes a failing sequence repeat exactly on the next run.
        QRandomGenerator random(20261214);
        const quint64 size = quint64(content_.size());
        const uLong readSizes[] = {1, 2, 4, 46, 1000, 65535, 65536, 70000, 250000};
        quint64 position = 0;
        QByteArray buffer(300000, '\0');
        for (int step = 0; step < 4000; ++step) {
            if (random.bounded(3) == 0) {
                const int origin = int(random.bounded(3));
                // Offsets reach up to 999 bytes past the size, so seeks beyond the end occur and
                // must succeed.
                const quint64 offset = random.bounded(quint32(size + 1000));
                const quint64 base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? position : size;
                QCOMPARE(io.zseek64_file(io.opaque, stream, offset, origin), 0L);
                position = base + offset;
            } else {
                const uLong want = readSizes[random.bounded(int(std::size(readSizes)))];
                const uLong got = io.zread_file(io.opaque, stream, buffer.data(), want);
                // The end is tested first because size - position is unsigned and would wrap. At
                // position 204000 a request for 1000 gives the 877 bytes left of 204877.
                const quint64 expected = position >= size ? 0 : std::min<quint64>(want, size - position);
                QCOMPARE(quint64(got), expected);
                QCOMPARE(buffer.left(qsizetype(got)), content_.mid(qsizetype(position), qsizetype(got)));
                position += got;
            }
            QCOMPARE(quint64(io.ztell64_file(io.opaque, stream)), position);
        }
        QCOMPARE(io.zerror_file(io.opaque, stream), 0);
        // A position past what a file offset can hold is refused, as stdio refuses it.
        QCOMPARE(io.zseek64_file(io.opaque, stream, ~ZPOS64_T(0), ZLIB_FILEFUNC_SEEK_SET), -1L);
        QCOMPARE(io.zclose_file(io.opaque, stream), 0);
    }

    void opensOnlyPlainFilesForReading()
    {
        zlib_filefunc64_def io = archiveInputFunctions();
        const QByteArray name = QFile::encodeName(path_);
        const QByteArray folder = QFile::encodeName(dir_.path());
        const QByteArray missing = QFile::encodeName(dir_.filePath(QStringLiteral("none.bfd")));
        QVERIFY(!io.zopen64_file(io.opaque, folder.constData(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING));
        QVERIFY(!io.zopen64_file(io.opaque, missing.constData(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING));
        // The file exists, so only the mode can cause this refusal.
        QVERIFY(!io.zopen64_file(io.opaque, name.constData(), ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_CREATE));
    }
};

QTEST_GUILESS_MAIN(ArchiveInputTest)
#include "tst_archiveinput.moc"
