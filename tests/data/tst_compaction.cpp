// Compacting the shop database: a smaller file with every row, the key, page size and user_version
// kept; a compaction made to fail at any step leaves the original byte for byte; another connection
// makes it fail without losing that connection's later writes; "qinghe-admin compact".
#include "admin/AdminTool.h"
#include "data/Compaction.h"
#include "data/InstallationKeys.h"
#include "data/InstallationLock.h"
#include "data/Schema.h"
#include "data/ShopDatabase.h"
#include "data/SqlCipherFile.h"
#include "kit/Files.h"
#include "kit/ProgressLog.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

// Lets the step travel through QTest's data table and QFETCH; it has to stand at global scope,
// ahead of its first use there.
Q_DECLARE_METATYPE(qinghe::CompactionStep)

namespace {

// Puts the program name in front, as in a real argument list, and hands back the exit code the
// tests compare.
int admin(const QStringList& args) { return runAdminTool(QStringList{QStringLiteral("qinghe-admin")} + args); }

// In the order QDir lists them, which ignores case: db, QX, user. No -wal or -shm file belongs
// here, so a comparison with this list also needs every connection to be closed.
const QStringList kDataFiles{QStringLiteral("db.cdb"), QStringLiteral("QX.cdb"), QStringLiteral("user.cdb")};

// Every table's rows (sqlite_sequence included), the schema and user_version, as text.
QStringList dump(ShopDatabase& db)
{
    // user_version lives in the file header and not in a table, so it is read separately.
    QStringList lines{QStringLiteral("user_version ") + db.file().scalar(QStringLiteral("PRAGMA user_version"))};
    // Ordered by name, so a copy that stores its schema entries in another order still gives the
    // same text.
    RecordCursor schema = db.query(QStringLiteral("select type, name, sql from sqlite_master order by name"));
    for (schema.moveFirst(); !schema.isEOF(); schema.moveNext()) {
        lines << schema.readText(0) + u' ' + schema.readText(1) + u' ' + schema.readText(2);
        if (schema.readText(0) != QLatin1String("table"))
            continue;
        // Rowid order makes two dumps comparable line by line; the rowid itself is not part of the
        // text unless a column carries it.
        RecordCursor rows = db.query(QStringLiteral("select * from \"%1\" order by rowid").arg(schema.readText(1)));
        for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c)
                cells << rows.readText(c);
            lines << schema.readText(1) + u':' + cells.join(u'|');
        }
    }
    return lines;
}

} // namespace

// Each test works on an installation of its own, so damage, locks or leftovers from one cannot
// reach the next. The helpers open their own connections to its database, which matters because a
// compaction fails while another connection is open.
class CompactionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;

    QString dbPath() const { return inst_->path(QStringLiteral("data/db.cdb")); }
    QString key() const { return InstallationKeys::load(inst_->dir())->database; }
    QStringList dataFiles() const
    {
        // Hidden files are listed too, since an unfinished copy has a name beginning with a dot
        // and would otherwise go unnoticed.
        return QDir(inst_->path(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Gives -1 when the database does not open, a value no test expects, so a failed open cannot
    // pass for an empty table.
    qint64 count(const QString& table, const QString& condition = QStringLiteral("1"))
    {
        ShopDatabase db;
        if (!db.open(dbPath(), key()))
            return -1;
        return db.query(QStringLiteral("select count(*) from %1 where %2").arg(table, condition)).value(0).toLongLong();
    }
    // Adds `jobs` jobs numbered from 1001 with long texts and deletes `deleted` of them, leaving free pages.
    void addAndDeleteJobs(int jobs, int deleted)
    {
        // Each job carries about 900 bytes of fault text: 150 zero bytes become 300 hex digits,
        // and each digit is replaced by a character of three UTF-8 bytes. That makes the file
        // large enough for its size and the progress to be measured.
        ShopDatabase db;
        QVERIFY(db.open(dbPath(), key()));
        QVERIFY2(
            db.write(
                QStringLiteral(
                    "insert into 维修业务 (业务编号, 接修类型, 接修日期, 客户名称, 地址, 报修故障, 维修状态) "
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                    "select 1000 + i, '用户送修', '2012-03-17 10:00:00', '客户' || i, '青禾市东区建设路' || i || '号', "
                    "replace(hex(zeroblob(150)), '0', '坏'), 0 from n")
                    .arg(jobs)),
            qPrintable(db.errorText()));
        // The highest numbers go: with 12000 added and 2000 deleted, the jobs above 11000 are
        // removed. With both figures equal, only the jobs the installation came with remain.
        QVERIFY(db.write(QStringLiteral("delete from 维修业务 where 业务编号 > %1").arg(1000 + jobs - deleted)));
    }

private Q_SLOTS:
    // QTest calls this before every test function and every data row. The installation starts with
    // 30 jobs, which the counts expected below include.
    void init()
    {
        inst_ = std::make_unique<TestInstallation>(true);
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
    }

    void shrinksAndKeepsEverything()
    {
        addAndDeleteJobs(10000, 10000);
        ShopDatabase db;
        QVERIFY(db.open(dbPath(), key()));
        const QStringList before = dump(db);
        QCOMPARE(before.first(), QStringLiteral("user_version %1").arg(latestSchemaVersion()));
        // The counter stands at 30 + 10000 although the added jobs are deleted again, because
        // deleting rows does not lower an AUTOINCREMENT sequence.
        QVERIFY(before.contains(QStringLiteral("sqlite_sequence:维修业务|10030")));
        // Closed before the size is taken, so that changes still in the write-ahead log reach the
        // file, and because an open connection would make the compaction fail.
        db.close();
        const qint64 sizeBefore = QFileInfo(dbPath()).size();
        // The compacted copy takes the original's place by a rename, so the permissions have to be
        // carried over to the new file.
        const QFile::Permissions permissions = QFile::permissions(dbPath());
        // What a compaction cut off before its rename left behind goes with the next one.
        const QString stale = inst_->path(QStringLiteral("data/.db.cdb.tmp-0123456789abcdef"));
        for (const QString& path : {stale, stale + QStringLiteral("-wal")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a copy");
        }

        QString error;
        ProgressLog progress;
        QVERIFY2(compactDatabase(dbPath(), key(), &error, CompactionStep::None, progress.sink()), qPrintable(error));
        // Told against the size the shop sees on disk, from the start to the end.
        QVERIFY2(progress.problem().isEmpty(), qPrintable(progress.problem()));
        QCOMPARE(progress.total(), sizeBefore);
        QCOMPARE(progress.reports.first().first, 0);

        const qint64 sizeAfter = QFileInfo(dbPath()).size();
        // The deleted jobs held about 9 MB of text, so less than a quarter of the file has to
        // remain.
        QVERIFY2(sizeAfter * 4 < sizeBefore, qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(sizeAfter)));
        QCOMPARE(sizeAfter % 4096, 0);
        // Both stale files planted above are gone, and the compaction left none of its own.
        QCOMPARE(dataFiles(), kDataFiles);
        QCOMPARE(QFile::permissions(dbPath()), permissions);
        // The shop's own open (installation key, 4096-byte pages) reads every row as it was.
        QVERIFY(db.open(dbPath(), key()));
        QVERIFY(db.integrityCheck());
        QCOMPARE(dump(db), before);
        QCOMPARE(db.file().scalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态) values (31, 0)")));
        // The next number is 10031, following the kept sequence. Had the copy lost
        // sqlite_sequence, numbering would have gone on from the highest remaining row and given
        // 31.
        QCOMPARE(db.query(QStringLiteral("select max(流水号) from 维修业务")).value(0).toLongLong(), 10031);
        db.close();
        // Together with the open above, this shows the new file is still encrypted with the
        // installation's key.
        QVERIFY(!db.open(dbPath(), QStringLiteral("another key")));
    }

    // The copy and its check are single statements of the engine: their progress comes from the
    // pages read while they run, so the window moves during them and not only between them.
    void progressMovesDuringTheCopyAndTheCheck()
    {
        // Keeps 10030 jobs, so that the copy and its check have many pages to read and therefore
        // many moments to report.
        addAndDeleteJobs(12000, 2000);
        const qint64 size = QFileInfo(dbPath()).size();
        ProgressLog progress;
        QString error;
        QVERIFY2(compactDatabase(dbPath(), key(), &error, CompactionStep::None, progress.sink()), qPrintable(error));
        QVERIFY2(progress.problem().isEmpty(), qPrintable(progress.problem()));
        QCOMPARE(progress.total(), size);
        // A set, so a figure reported several times counts once; the start and the end are left
        // out because they would be reported even without any progress between.
        QSet<qint64> between;
        for (const auto& [done, total] : progress.reports)
            if (done > 0 && done < total)
                between.insert(done);
        QVERIFY2(between.size() > 4, qPrintable(QString::number(between.size())));
    }

    void failedStepLeavesTheOriginal_data()
    {
        QTest::addColumn<CompactionStep>("step");
        QTest::newRow("copy") << CompactionStep::Copy;
        QTest::newRow("check") << CompactionStep::Check;
        QTest::newRow("rename") << CompactionStep::Rename;
    }
    void failedStepLeavesTheOriginal()
    {
        QFETCH(CompactionStep, step);
        addAndDeleteJobs(2000, 1000);
        const QByteArray before = fileBytes(dbPath());
        const QStringList files = dataFiles();
        QCOMPARE(files, kDataFiles);

        QString error;
        ProgressLog progress;
        // The step argument makes the compaction fail on purpose at that point.
        QVERIFY(!compactDatabase(dbPath(), key(), &error, step, progress.sink()));
        QVERIFY(!error.isEmpty());
        // A failed compaction never says it is done.
        QVERIFY(!progress.reports.isEmpty());
        QVERIFY(progress.reports.last().first < progress.total());

        // The folder and the bytes are compared before the shop is opened again, since opening a
        // database in WAL mode may itself create files beside it.
        QCOMPARE(dataFiles(), files);
        QVERIFY(fileBytes(dbPath()) == before);
        ShopDatabase db;
        QVERIFY(db.open(dbPath(), key()));
        QVERIFY(db.integrityCheck());
        // 30 jobs of the installation, plus 2000 added, less 1000 deleted.
        QCOMPARE(db.query(QStringLiteral("select count(*) from 维修业务")).value(0).toLongLong(), 1030);
        db.close();
        // Nothing is left half-done: the next compaction goes through.
        QVERIFY2(compactDatabase(dbPath(), key(), &error), qPrintable(error));
        QVERIFY(QFileInfo(dbPath()).size() < before.size());
        QCOMPARE(count(QStringLiteral("维修业务")), 1030);
    }

    // Another connection open on the database (an engine shell, a second program) makes the
    // compaction fail, and what that connection writes afterwards stays in the database.
    void anotherConnectionMakesItFail_data()
    {
        // Three degrees of holding on: a finished query that leaves only the connection open, a
        // transaction keeping a read snapshot, and one that has the write lock and an uncommitted
        // row.
        QTest::addColumn<QString>("hold");
        QTest::newRow("open") << QStringLiteral("select count(*) from 客户管理");
        QTest::newRow("reading") << QStringLiteral("BEGIN; select count(*) from 客户管理");
        QTest::newRow("writing") << QStringLiteral(
            "BEGIN IMMEDIATE; insert into 客户管理 (客户编号, 姓名) values (901, '外一')");
    }
    void anotherConnectionMakesItFail()
    {
        QFETCH(QString, hold);
        addAndDeleteJobs(1000, 1000);
        SqlCipherFile other;
        QVERIFY(other.open(dbPath(), key()));
        QVERIFY(other.exec(hold));

        QString error;
        QVERIFY(!compactDatabase(dbPath(), key(), &error));

        // In the "open" case this commits by itself; in the others it joins the transaction begun
        // before. For "reading" it also shows the failed compaction wrote nothing, since SQLite
        // refuses to turn an outdated WAL snapshot into a write.
        QVERIFY2(other.exec(QStringLiteral("insert into 客户管理 (客户编号, 姓名) values (902, '外二')")),
                 qPrintable(other.errorText()));
        if (hold.startsWith(QLatin1String("BEGIN")))
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
        // Closing removes the connection's -wal and -shm files, which the folder listing below
        // would show, and clears the way for the second compaction.
        other.close();
        QCOMPARE(dataFiles(), kDataFiles);
        // Row 902 is written in every case, 901 only by the "writing" one.
        const qint64 kept = hold.contains(QLatin1String("901")) ? 2 : 1;
        QCOMPARE(count(QStringLiteral("客户管理"), QStringLiteral("客户编号 > 900")), kept);

        QVERIFY2(compactDatabase(dbPath(), key(), &error), qPrintable(error));
        QCOMPARE(count(QStringLiteral("客户管理"), QStringLiteral("客户编号 > 900")), kept);
    }

    // The same conflict from a separate process, so it has to be noticed through the database's
    // files and locks and not through anything shared in memory by this program.
    void engineShellHoldingATransaction()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (shell.isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        QString quotedKey = key();
        // A quote inside an SQL string literal is written twice, so a key containing one still
        // reaches the shell whole.
        quotedKey.replace(u'\'', QStringLiteral("''"));
        const QString marker = inst_->path(QStringLiteral("holding"));
        QProcess process;
        process.start(shell, {dbPath()});
        QVERIFY(process.waitForStarted());
        // The key and page size come before the first access, as SQLCipher needs them to read any
        // page. The shell runs its input in order, so the marker file appears only after the
        // insert has taken the write lock.
        process.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\nBEGIN;\n"
                                     "insert into 客户管理 (客户编号, 姓名) values (901, '壳一');\n.system touch %2\n")
                          .arg(quotedKey, marker)
                          .toUtf8());
        // Without this wait the compaction could start before the shell holds anything, and
        // succeed.
        QVERIFY(waitFor([&] { return QFile::exists(marker); }));

        const QByteArray before = fileBytes(dbPath());
        QString error;
        QVERIFY(!compactDatabase(dbPath(), key(), &error));
        QVERIFY(fileBytes(dbPath()) == before);

        process.write("insert into 客户管理 (客户编号, 姓名) values (902, '壳二');\nCOMMIT;\n.quit\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        // The shell reports SQL errors on stderr, so an empty one means its later insert and
        // commit went through.
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(count(QStringLiteral("客户管理"), QStringLiteral("客户编号 > 900")), 2);
    }

    void adminToolCompactsAShopNotInUse()
    {
        addAndDeleteJobs(3000, 3000);
        const QByteArray before = fileBytes(dbPath());
        // Holding the installation lock stands in for a running shop program; the tool then has to
        // answer 1 and leave the file as it is.
        InstallationLock running;
        QCOMPARE(running.acquire(inst_->dir()), InstallationLock::Outcome::Acquired);
        QCOMPARE(admin({QStringLiteral("compact"), inst_->dir()}), 1);
        QVERIFY(fileBytes(dbPath()) == before);

        running.release();
        QCOMPARE(admin({QStringLiteral("compact"), inst_->dir()}), 0);
        QVERIFY(QFileInfo(dbPath()).size() < before.size());
        // Every added job was deleted, so the 30 original ones are left.
        QCOMPARE(count(QStringLiteral("维修业务")), 30);
        QCOMPARE(admin({QStringLiteral("check"), inst_->dir()}), 0);
        // Without a folder the command line is incomplete, which has its own exit code, 2, apart
        // from the 1 of a refused compaction.
        QCOMPARE(admin({QStringLiteral("compact")}), 2);
    }
};

// These tests show no windows, so a main without a GUI application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(CompactionTest)
#include "tst_compaction.moc"
