/*
 * Runs backup, extraction, the backup log and the check of backup targets on real files in a
 * temporary folder. Before each test or data row, init builds a fresh program folder with
 * reproducible data files, so results can be compared with data_ byte for byte. Archives come from
 * backupTo or, where a test needs to choose entry names, attributes or damage, from writeZip.
 * Minizip and, where installed, the unzip program then read a backup independently of
 * extractArchive. Many checks compare whole folder listings, so one stray file left behind fails
 * them.
 */
#include "archive/BackupArchive.h"
#include "archive/BackupLog.h"
#include "archive/InstallationBackup.h"
#include "data/ShopFolder.h"
#include "kit/Files.h"
#include "kit/ProgressLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <vector>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The same size and seed give the same bytes in every run. The 32-bit unsigned arithmetic wraps on
// purpose, and each byte comes from the top eight bits because the low bits of such a generator
// repeat in short cycles. The result hardly compresses, which the "flip" damage below needs in
// order to find user.cdb's bytes unchanged inside an archive.
QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

struct ArchiveEntry {
    QString name;
    // The number from the ZIP format: 0 is stored, 8 is deflated.
    int method;
};

// Entries come in the order of the archive's directory. An archive that cannot be opened gives an
// empty list, so callers compare the names they expect.
std::vector<ArchiveEntry> listArchive(const QString& path)
{
    std::vector<ArchiveEntry> result;
    unzFile unz = unzOpen64(QFile::encodeName(path).constData());
    if (!unz)
        return result;
    for (int rc = unzGoToFirstFile(unz); rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        // Minizip adds the closing zero only to a name shorter than the buffer, so test names must
        // stay below 512 bytes.
        char name[512];
        unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        result.push_back({QString::fromUtf8(name), int(info.compression_method)});
    }
    unzClose(unz);
    return result;
}

// Reads through the device in pieces, so archives of 200 MB need not be held in memory. A failure
// gives an empty array, which never equals a real digest of 32 bytes.
QByteArray sha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, deleted with the test object; init gives each test row its own
    // subfolder.
    QTemporaryDir root_;
    QString program_;
    QString data_;

    void makeData()
    {
        // The sizes of the three databases return as progress totals in the tests: 200000 + 50000
        // + 30000 bytes. Different seeds keep their contents apart, so files swapped in an archive
        // would show.
        writeFile(data_ + "/db.cdb", noise(200000, 1));
        writeFile(data_ + "/user.cdb", noise(50000, 2));
        writeFile(data_ + "/QX.cdb", noise(30000, 3));
        // Repetitive text that deflates well, as the "flip deflated" damage needs. A backup is
        // expected to leave it out.
        writeFile(data_ + "/sub/x.txt", QByteArray("维修记录\r\n").repeated(500));
    }

private Q_SLOTS:
    // QTest calls this before each test function and again before each of its data rows.
    void init()
    {
        QVERIFY(root_.isValid());
        // currentDataTag() is null in a test without rows, which then uses "run"; the row
        // "missing" gets <root>/restoreRefusesDamagedArchives/missing.
        program_ = root_.path() + "/" + QTest::currentTestFunction() + "/" +
                   (QTest::currentDataTag() ? QTest::currentDataTag() : "run");
        QDir(program_).removeRecursively();
        data_ = program_ + "/data";
        QVERIFY(QDir().mkpath(data_));
        QVERIFY(QDir().mkpath(program_ + "/beifen"));
        makeData();
    }

    void backupHoldsTheThreeDataFilesOwnerOnly()
    {
        // Lies beside the databases but is none of the three; the entry list below shows that it
        // stays out.
        writeFile(data_ + "/db.cdb.rekey", "a leftover copy");
        const QString archive = program_ + "/beifen/BACK.bfd";
        // With the umask at 0 nothing trims the mode of the new file, so the check sees what
        // backupTo itself chose. The umask belongs to the whole process and is put back before a
        // failing QVERIFY can leave the function.
        const mode_t umaskBefore = ::umask(0);
        QString error;
        const bool written = backupTo(data_, archive, &error);
        ::umask(umaskBefore);
        QVERIFY2(written, qPrintable(error));
        // On Unix Qt also reports the current user's rights as the User flags. They are masked
        // out, leaving owner, group and others to compare with mode 0600.
        QCOMPARE(QFile::permissions(archive) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        const std::vector<ArchiveEntry> entries = listArchive(archive);
        QMap<QString, int> methods;
        for (const ArchiveEntry& e : entries)
            methods.insert(e.name, e.method);
        // QMap sorts its keys, capitals first, so this checks the set of names; the order in the
        // archive is checked after extraction.
        QCOMPARE(methods.keys(), (QStringList{"QX.cdb", "db.cdb", "user.cdb"}));
        QCOMPARE(methods.value("db.cdb"), 0);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(program_ + "/beifen").entryList(QDir::Files | QDir::Hidden), QStringList{"BACK.bfd"});

        // Extracted again, the files are those of the data folder.
        const QString stage = program_ + "/stage";
        QVERIFY(QDir().mkpath(stage));
        QStringList files;
        ProgressLog extracting;
        QVERIFY2(extractArchive(archive, stage, &files, &error, extracting.sink()), qPrintable(error));
        QCOMPARE(files, (QStringList{"db.cdb", "user.cdb", "QX.cdb"}));
        QVERIFY2(extracting.problem().isEmpty(), qPrintable(extracting.problem()));
        QCOMPARE(extracting.total(), 200000 + 50000 + 30000);
        for (const QString& name : files)
            QCOMPARE(fileBytes(stage + "/" + name), fileBytes(data_ + "/" + name));

        // Stands last because QSKIP leaves the function: without unzip, the checks above have
        // still run.
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is not installed");
        QProcess unzip;
        unzip.start("unzip", {"-t", archive});
        QVERIFY(unzip.waitForFinished(60000));
        // unzip -t reads every entry and checks its CRC; exit code 0 means it found no error.
        QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
    }

    // The archive is laid out as the ZIP library lays out the same files stored, byte for byte, so
    // that any unzip and any older restore read it.
    void backupIsTheZipLibrarysStoredArchive()
    {
        // The time the reference entries carry (local time, as a backup takes it).
        const QDateTime stamp(QDate(2012, 3, 17), QTime(0, 0));
        std::vector<ZipEntry> reference;
        // The order must be the one backupTo writes, since the archives are compared as whole
        // files.
        for (const char* name : {"db.cdb", "user.cdb", "QX.cdb"}) {
            QFile file(data_ + "/" + name);
            // ZIP headers store each file's modification time, so the sources get the reference's
            // stamp. setFileTime needs an open file, hence ReadWrite.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
            reference.push_back({name, fileBytes(file.fileName()), 0, 0, true});
        }
        const QString expected = program_ + "/beifen/reference.zip";
        writeZip(expected, reference);
        const QString archive = program_ + "/beifen/BACK.bfd";
        QString error;
        QVERIFY2(backupTo(data_, archive, &error), qPrintable(error));
        QCOMPARE(fileBytes(archive), fileBytes(expected));
    }

    // A 200 MB shop: the backup tells of every megabyte read, steadily, up to exactly its size, and
    // writes the same archive as a backup nobody watches.
    void bigShopReportsItsProgressAndArchivesTheSame()
    {
        // Made cheaply: the database is mostly a hole in the file, read back as zeros.
        const qint64 big = qint64(200) << 20;
        {
            QFile db(data_ + "/db.cdb");
            QVERIFY(db.resize(big));
        }
        const QString watched = program_ + "/beifen/watched.bfd";
        ProgressLog progress;
        QString error;
        QVERIFY2(backupTo(data_, watched, &error, progress.sink()), qPrintable(error));
        QVERIFY2(progress.problem().isEmpty(), qPrintable(progress.problem()));
        QCOMPARE(progress.total(), big + 50000 + 30000);
        QCOMPARE(progress.reports.first().first, 0);
        // The first report is 0, so more than 200 reports over this total make the average step
        // about a megabyte at most.
        QVERIFY(progress.reports.size() > 200);

        const QString unwatched = program_ + "/beifen/unwatched.bfd";
        QVERIFY2(backupTo(data_, unwatched, &error), qPrintable(error));
        QCOMPARE(QFileInfo(watched).size(), QFileInfo(unwatched).size());
        QCOMPARE(sha256(watched), sha256(unwatched));
        // Later calls of init clear only their own folders, so these large files would otherwise
        // stay until the run ends.
        QFile::remove(watched);
        QFile::remove(unwatched);
    }

    void extractionKeepsFoldersAndBothSeparators()
    {
        const QString archive = program_ + "/beifen/old.bfd";
        // A backslash is an ordinary character in a Linux file name. Unless it is translated, the
        // second entry would become one file called "sub\x.txt" instead of x.txt in the folder
        // sub.
        writeZip(archive, {{"db.cdb", "db"}, {"sub\\x.txt", "backslash"}, {"sub/y.txt", "slash"}});
        const QString stage = program_ + "/stage";
        QVERIFY(QDir().mkpath(stage));
        QStringList files;
        QString error;
        QVERIFY2(extractArchive(archive, stage, &files, &error), qPrintable(error));
        QCOMPARE(files, (QStringList{"db.cdb", "sub/x.txt", "sub/y.txt"}));
        QCOMPARE(fileBytes(stage + "/sub/x.txt"), QByteArray("backslash"));
    }

    void restoreRefusesHostileArchives_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uLong>("versionMadeBy");
        QTest::addColumn<uLong>("attributes");
        QTest::newRow("dotdot") << QByteArray("../x") << 0ul << 0ul;
        QTest::newRow("dotdot backslash") << QByteArray("..\\x") << 0ul << 0ul;
        // Begins harmlessly but climbs out: from the stage, sub/../../x is x in program_. Looking
        // at the start of the name is not enough.
        QTest::newRow("dotdot inside") << QByteArray("sub/../../x") << 0ul << 0ul;
        QTest::newRow("absolute") << QByteArray("/abs") << 0ul << 0ul;
        QTest::newRow("absolute backslash") << QByteArray("\\abs") << 0ul << 0ul;
        QTest::newRow("drive") << QByteArray("C:\\x") << 0ul << 0ul;
        QTest::newRow("drive relative") << QByteArray("c:x") << 0ul << 0ul;
        QTest::newRow("empty") << QByteArray("") << 0ul << 0ul;
        QTest::newRow("empty component") << QByteArray("sub//x") << 0ul << 0ul;
        QTest::newRow("duplicate") << QByteArray("db.cdb") << 0ul << 0ul;
        // Matches the earlier entry "sub\x.txt" once both separators count as the same, so the two
        // must be recognised as one path.
        QTest::newRow("duplicate other separator") << QByteArray("sub/x.txt") << 0ul << 0ul;
        // In the ZIP format a high byte of 3 in "version made by" means Unix, and the upper 16
        // bits of the attributes then hold the file mode. 0120777 is a symbolic link with all
        // rights, and the entry's content would be its target.
        QTest::newRow("symlink") << QByteArray("link") << (3ul << 8) << (0120777ul << 16);
    }

    void restoreRefusesHostileArchives()
    {
        QFETCH(QByteArray, name);
        QFETCH(uLong, versionMadeBy);
        QFETCH(uLong, attributes);
        const QString archive = program_ + "/beifen/evil.bfd";
        // Good entries first, so the refusal comes after something was already extracted.
        writeZip(archive, {{"db.cdb", "evil db"},
                           {"sub\\x.txt", "evil text"},
                           {name, "/etc/passwd", versionMadeBy, attributes},
                           {"user.cdb", "evil user"}});
        // Taken before the stage exists and compared after it is removed, so any other file added,
        // changed or lost in program_ shows up.
        const QMap<QString, QByteArray> before = folderSnapshot(program_);
        const QString stage = program_ + "/stage";
        QVERIFY(QDir().mkpath(stage));
        QString error;
        QStringList files;
        QVERIFY(!extractArchive(archive, stage, &files, &error));
        QVERIFY(!error.isEmpty());
        // Nothing lands outside the stage (what it holds is the caller's to throw away).
        QDir(stage).removeRecursively();
        QCOMPARE(folderSnapshot(program_), before);
        QVERIFY(!QFileInfo::exists(root_.path() + "/x"));
        QVERIFY(!QFileInfo::exists("/abs"));
    }

    void restoreRefusesDamagedArchives_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut in half") << "cut";
        QTest::newRow("incompressible entry flipped") << "flip";
        QTest::newRow("deflated entry flipped") << "flip deflated";
        QTest::newRow("not a zip") << "garbage";
        QTest::newRow("missing") << "missing";
    }

    void restoreRefusesDamagedArchives()
    {
        QFETCH(QString, damage);
        const QString archive = program_ + "/beifen/BACK.bfd";
        writeZip(archive, {{"db.cdb", fileBytes(data_ + "/db.cdb")},
                           {"sub\\x.txt", fileBytes(data_ + "/sub/x.txt")},
                           {"user.cdb", fileBytes(data_ + "/user.cdb")}});
        QByteArray bytes = fileBytes(archive);
        if (damage == "cut") {
            // A ZIP's central directory stands at the end, so the first half has lost it.
            bytes.truncate(bytes.size() / 2);
        } else if (damage == "flip") {
            // user.cdb does not compress and comes last, after the others were extracted.
            const QByteArray user = fileBytes(data_ + "/user.cdb");
            // Deflate copies data it cannot shrink as it is, so the first 64 bytes of user.cdb can
            // be found in the archive. The change starts 1000 bytes further on, within the
            // content: the headers stay valid and the CRC is what gives the damage away.
            const qsizetype at = bytes.indexOf(user.left(64));
            QVERIFY(at > 0);
            for (int i = 0; i < 8; ++i)
                bytes[at + 1000 + i] = char(~bytes[at + 1000 + i]);
        } else if (damage == "flip deflated") {
            // The compressed text right after its local header (30 bytes, then the name).
            const qsizetype at = bytes.indexOf("sub\\x.txt") + 9 + 10;
            // The first match is the local header, as the directory comes later. The position is
            // ten bytes past the nine-character name; a name not found gives -1 + 9 + 10 = 18,
            // which this check stops.
            QVERIFY(at > 30);
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(~bytes[at + i]);
        } else if (damage == "garbage") {
            bytes = noise(5000, 9);
        }
        // Here the archive is deleted and bytes goes unused; the other rows write their changed
        // bytes over it.
        if (damage == "missing")
            QVERIFY(QFile::remove(archive));
        else
            writeFile(archive, bytes);

        const QString stage = program_ + "/stage";
        QVERIFY(QDir().mkpath(stage));
        QString error;
        QStringList files;
        QVERIFY(!extractArchive(archive, stage, &files, &error));
        QVERIFY(!error.isEmpty());
    }

    void failedBackupLeavesTargetAndNoTemporaryFile()
    {
        // The target's folder does not exist, and a failed backup must not create it.
        QVERIFY(!backupTo(data_, program_ + "/nowhere/BACK.bfd"));
        QVERIFY(!QFileInfo::exists(program_ + "/nowhere"));

        const QString archive = program_ + "/beifen/BACK.bfd";
        writeFile(archive, "earlier archive");
        // Two failures at the source: a data folder that does not exist, then one that exists but
        // holds no database. The earlier archive must survive both.
        QVERIFY(!backupTo(program_ + "/no-data", archive));
        QVERIFY(QDir().mkpath(program_ + "/no-db"));
        QVERIFY(!backupTo(program_ + "/no-db", archive));
        QCOMPARE(QDir(program_ + "/beifen").entryList(QDir::Files | QDir::Hidden), QStringList{"BACK.bfd"});
        QCOMPARE(fileBytes(archive), QByteArray("earlier archive"));

        // A file that cannot be read half-way through the archive.
        if (!QFileInfo::exists("/proc/self/mem"))
            QSKIP("no /proc");
        // QFile::link does not replace an existing file, so the real one goes first. Linux lets a
        // process open its own /proc/self/mem, but reading from offset 0 fails because nothing is
        // mapped there. As db.cdb comes before user.cdb, the archive is already begun by then.
        QVERIFY(QFile::remove(data_ + "/user.cdb"));
        QVERIFY(QFile::link("/proc/self/mem", data_ + "/user.cdb"));
        ProgressLog progress;
        QVERIFY(!backupTo(data_, archive, nullptr, progress.sink()));
        QVERIFY(progress.reports.last().first < progress.total()); // never said done
        QCOMPARE(QDir(program_ + "/beifen").entryList(QDir::Files | QDir::Hidden), QStringList{"BACK.bfd"});
        QCOMPARE(fileBytes(archive), QByteArray("earlier archive"));
    }

    void backupLogPrependsNewestLineInGb18030()
    {
        QCOMPARE(readBackupLog(program_), QByteArray());
        QCOMPARE(ShopFolder(program_).backupLog(), program_ + "/备份日志.TXT");

        const QDateTime first(QDate(2012, 3, 17), QTime(15, 26, 31));
        // The caller passes in the old content, which ends up behind the new line; a log not read
        // again just before would lose its latest lines.
        QVERIFY(prependBackupLogLine(program_, first, true, readBackupLog(program_)));
        const QDateTime second(QDate(2012, 3, 18), QTime(9, 0));
        QVERIFY(prependBackupLogLine(program_, second, false, readBackupLog(program_)));

        // Spelled out as bytes so that the expected text does not pass through the program's own
        // encoder. Digits take one byte, each Chinese character two, and 0d0a ends the line.
        const QByteArray firstLine = QByteArray::fromHex("32303132c4ea33d4c23137c8d53135cab13236b7d63331c3eb"
                                                         "b1b8b7ddb3c9b9a60d0a"); // 2012年3月17日15时26分31秒备份成功
        // Minutes and seconds of zero are left out: 9:00:00 appears as 9时.
        const QByteArray secondLine = QByteArray::fromHex("32303132c4ea33d4c23138c8d539cab1"
                                                          "b1b8b7ddcaa7b0dc0d0a"); // 2012年3月18日9时备份失败
        QCOMPARE(readBackupLog(program_), secondLine + firstLine);
        QCOMPARE(QDir(program_).entryList(QDir::Files | QDir::Hidden), QStringList{"备份日志.TXT"});
    }

    void backupLogFoundWhateverItsCase()
    {
        const QString lower = program_ + "/备份日志.txt";
        writeFile(lower, "old line\r\n");
        // Rights narrower than a new file usually gets, so the check below can tell whether
        // rewriting the log keeps them.
        QVERIFY(QFile::setPermissions(lower, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(ShopFolder(program_).backupLog(), lower);
        bool ok = false;
        const QByteArray previous = readBackupLog(program_, &ok);
        QVERIFY(ok);
        QCOMPARE(previous, QByteArray("old line\r\n"));
        QVERIFY(prependBackupLogLine(program_, QDateTime(QDate(2020, 1, 2), QTime(0, 0)), true, previous));
        QCOMPARE(fileBytes(lower), backupLogLine(QDateTime(QDate(2020, 1, 2), QTime(0, 0)), true) + "old line\r\n");
        // The User flags are expected here because the test owns the file.
        QCOMPARE(QFile::permissions(lower), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // The new line must go into the existing file; a second log ending in .TXT would appear in
        // this list.
        QCOMPARE(QDir(program_).entryList(QDir::Files | QDir::Hidden), QStringList{"备份日志.txt"});
    }

    // Whatever the shop folder names as the shop's own never receives a backup; its default archive does.
    void noPathOfTheShopFolderTakesABackup()
    {
        const ShopFolder shop(program_);
        QStringList own{shop.databaseFile(),
                        shop.accountsFile(),
                        shop.schemesFile(),
                        shop.dataFile(ShopFolder::databaseName() + QStringLiteral("-wal")),
                        shop.keysFile(),
                        shop.softSettingsFile(),
                        shop.backupSettingsFile(),
                        shop.serverSettingsFile(),
                        shop.backupLog(),
                        shop.swapPlan(),
                        shop.keptCopyFolder() + QStringLiteral("/") + ShopFolder::databaseName(),
                        shop.swapNewFolder() + QStringLiteral("/") + ShopFolder::accountsName(),
                        shop.swapOldFolder() + QStringLiteral("/") + ShopFolder::schemesName()};
        for (const QString& name : ShopFolder::templateNames())
            own << shop.templateFile(name);
        // backupTargetProblem returns a text for a refused path and an empty string for an allowed
        // one. The path is printed on failure to show which of the list got through.
        for (const QString& path : own)
            QVERIFY2(!backupTargetProblem(shop.root(), path).isEmpty(), qPrintable(path));
        // The counterpart to the loop: a check that simply refused every path would fail here.
        QCOMPARE(backupTargetProblem(shop.root(), shop.defaultArchive()), QString());
    }
};

// Starts a QCoreApplication without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(BackupTest)
#include "tst_backup.moc"
