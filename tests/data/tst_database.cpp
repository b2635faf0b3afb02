/*
 * Checks the data layer against real databases in two Qt Test classes that main runs one after the
 * other. The first takes its engine from global data rows: init opens a fresh shop on that engine
 * and cleanup closes it, so the test bodies start with an open db_. The second has a single
 * encrypted file, copied before each test from an empty shop made once, and damages it, fills its
 * disk or opens it with a wrong key. Failures are observed through return values, through a
 * failure handler that collects into a local list, and through a log capture whose shared lines a
 * test clears before it counts them.
 */
#include "data/DataFailure.h"
#include "data/Schema.h"
#include "data/ShopDatabase.h"
#include "data/SqlCipherFile.h"
#include "data/TextForms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "kit/Files.h"
#include "kit/TestDatabase.h"

#include <sys/mount.h>

using namespace qinghe;

namespace {

// What the data layer logged while it lives.
class LogCapture {
public:
    // Qt has one message handler for the whole process, so the one found here is kept and put back
    // by the destructor. Until then messages reach handle alone and are not passed on to the
    // earlier handler.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Static because Qt takes a plain function as handler, with no object to go with it. The lines
    // therefore outlive the capture that gathered them, and a test clears them before it counts.
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        // Other categories are dropped, so a message from Qt itself does not disturb the counts
        // the tests compare.
        if (QByteArray(context.category) == "qinghe.data")
            lines << text;
    }
    QtMessageHandler previous_;
};

} // namespace

// Every test starts from its own empty shop database, so each passes alone and in any order; each
// runs on the encrypted file and on a PostgreSQL server.
class DatabaseTest : public QObject {
    Q_OBJECT
private:
    // Declared before db_ and so destroyed after it: the connection goes before the shop it was
    // opened on.
    testkit::TestDatabase shop_;
    ShopDatabase db_;

    void addParts(int count)
    {
        QVERIFY(db_.beginTransaction());
        // Counts down so that the rows are stored in the reverse of their key order. A page that
        // starts at part 1 then owes it to its sorting and not to the order of insertion.
        for (int i = count; i >= 1; --i)
            QVERIFY(db_.write(QStringLiteral("insert into 配件管理 (配件编号, 名称) values (?, ?)"),
                              {i, QStringLiteral("件%1").arg(i)}));
        QVERIFY(db_.commitTransaction());
    }

private Q_SLOTS:
    // Rows added here are global: Qt Test runs each test once per row, and once per pair of rows
    // where the test has data of its own.
    void initTestCase_data() { testkit::addEngineRows(); }

    void init()
    {
        // The engine comes from the global row. The check for a server stands before the opening,
        // so that a skipped row does not try to open a shop.
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        QVERIFY(shop_.openFresh(db_, engine));
    }

    // Qt Test calls this after a failed test as well, so the next init does not meet a connection
    // left open.
    void cleanup() { db_.close(); }

    // The count is compared as text, and it is fixed: a table added to the schema needs the number
    // here raised with it.
    void everyTableExists() { QCOMPARE(testkit::TestDatabase::tableCount(db_), QStringLiteral("17")); }

    // A shop made before the unfinished jobs' appointment index gets it when it is next opened.
    void earlierSchemaIsSteppedUpOnOpening()
    {
        const QString index = QStringLiteral("维修业务_未完成预约");
        // Seen here first, so that its return at the end says something: a fresh shop has the
        // index, the drop removes it, and only the reopening can have brought it back.
        QVERIFY(testkit::TestDatabase::hasIndex(db_, index));
        QVERIFY(db_.write(QStringLiteral("drop index 维修业务_未完成预约")));
        // The drop alone would leave a shop that calls itself current. With the version set back
        // to 1 as well it looks like an earlier one, and the close that follows matters because
        // the step is taken on opening.
        QVERIFY(testkit::TestDatabase::setSchemaVersion(db_, 1));
        db_.close();
        QVERIFY(shop_.reopen(db_));
        QVERIFY(testkit::TestDatabase::hasIndex(db_, index));
        QCOMPARE(db_.schemaVersion(), latestSchemaVersion());
    }

    void basicListsRefuseDuplicates()
    {
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values (?)"), {QStringLiteral("甲")}));
        // The same value again must be refused by the table itself, and the count of 1 shows that
        // the refused insert left nothing behind.
        QVERIFY(!db_.write(QStringLiteral("insert into 品牌 values (?)"), {QStringLiteral("甲")}));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("1"));
    }

    // Trailing parts that are zero are left out of the text: 15:26:00 ends at the minutes,
    // 09:00:00 at the hour, and midnight leaves the date alone. Month, day and hour lose their
    // leading zero, so 03 reads as 3.
    void readTextForms_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("date-time to minutes")
            << "接修日期" << QVariant(QStringLiteral("2012-03-17 15:26:00")) << "2012年3月17日15时26分";
        QTest::newRow("date-time with seconds")
            << "接修日期" << QVariant(QStringLiteral("2012-03-17 15:26:31")) << "2012年3月17日15时26分31秒";
        QTest::newRow("date-time on the hour")
            << "接修日期" << QVariant(QStringLiteral("2012-03-17 09:00:00")) << "2012年3月17日9时";
        QTest::newRow("date only") << "购机时间" << QVariant(QStringLiteral("2012-03-07 00:00:00")) << "2012年3月7日";
        QTest::newRow("null") << "故障原因" << QVariant() << "";
        QTest::newRow("integer") << "维修状态" << QVariant(-3) << "-3";
    }
    void readTextForms()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QVERIFY(db_.write(QStringLiteral("delete from 维修业务")));
        // The column's name is put into the statement because a placeholder can stand for a value
        // but not for a name. The stored value itself is bound, which lets the null row pass
        // through the same statement.
        QVERIFY(db_.write(QStringLiteral("insert into 维修业务 (业务编号, %1) values (1, ?)").arg(column), {stored}));
        const RecordCursor c = db_.query(QStringLiteral("select * from 维修业务"));
        QCOMPARE(c.readText(column), text);
    }

    // A double is read without its rounding noise: 0.1 + 0.2 is held as 0.30000000000000004 and
    // must read 0.3, while 100.0 loses its point and reads 100.
    void numbersReadShortest()
    {
        QVERIFY(db_.write(QStringLiteral("insert into 费用 (业务编号, 配件费用, 维修费, 服务费) values (7, ?, ?, ?)"),
                          {12.5, 100.0, 0.1 + 0.2}));
        const RecordCursor c = db_.query(QStringLiteral("select * from 费用 where 业务编号 = ?"), {7});
        QCOMPARE(c.readText(QStringLiteral("配件费用")), QStringLiteral("12.5"));
        QCOMPARE(c.readText(QStringLiteral("维修费")), QStringLiteral("100"));
        QCOMPARE(c.readText(QStringLiteral("服务费")), QStringLiteral("0.3"));
        // The insert gave this column no value. As text a null is empty, and only the invalid
        // value checked below tells it from a stored empty text.
        QCOMPARE(c.readText(QStringLiteral("费用说明")), QString());
        // The same typed values on both engines: money a double, a key an integer, nothing not valid.
        QCOMPARE(c.value(QStringLiteral("配件费用")).typeId(), int(QMetaType::Double));
        QCOMPARE(c.value(QStringLiteral("业务编号")).typeId(), int(QMetaType::LongLong));
        QVERIFY(!c.value(QStringLiteral("费用说明")).isValid());
    }

    void valuesAreStoredVerbatim()
    {
        // Holds both kinds of quote, a statement end, a comment mark and pattern characters. It is
        // bound once to be stored and once to be compared, and must come back unchanged both
        // times.
        const QString hostile = QStringLiteral("O'Brien\"; drop table 品牌; -- %_[x]");
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('甲')")));
        QVERIFY(db_.write(QStringLiteral("insert into 客户管理 (客户编号, 姓名) values (?, ?)"), {1, hostile}));
        RecordCursor c = db_.query(QStringLiteral("select 姓名 from 客户管理 where 姓名 = ?"), {hostile});
        QCOMPARE(c.readString(QStringLiteral("姓名")), hostile);
        // The one brand put in beforehand is still counted, so the drop inside the name was kept
        // as text and not run.
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("1"));
    }

    void failingQueryGivesEmptyCursor()
    {
        QList<DataFailure> heard;
        db_.setFailureHandler([&heard](DataFailure failure) { heard << failure; });
        const RecordCursor c = db_.query(QStringLiteral("select * from 没有这个表"));
        // Both ends at once is the mark of a cursor without rows. A cursor with rows that has run
        // off one side reports that side only.
        QVERIFY(c.isBOF() && c.isEOF());
        QCOMPARE(c.readFirstColumn(), QString());
        // ... that says it failed, which a statement without rows does not.
        QVERIFY(c.failed());
        QCOMPARE(heard, QList<DataFailure>{DataFailure::Other});
        // The table exists but is empty in a fresh shop, so this is the case of no rows without a
        // failure.
        QVERIFY(!db_.query(QStringLiteral("select * from 品牌")).failed());
        // A page whose count fails says so instead of a count, and so do its rows.
        const PageLoad page = db_.loadPage({QStringLiteral("没有这个表"), Condition(), QStringLiteral("1")});
        QVERIFY(page.failed() && page.rows.failed());
        QCOMPARE(page.countLabel(), QStringLiteral("数据读取失败"));
        // A refused write is its caller's to word; only reads are heard of.
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('x')")));
        QVERIFY(!db_.write(QStringLiteral("insert into 品牌 values ('x')")));
        // One for the failed query and one for the page, although the page has both a count and
        // rows that failed. The duplicate insert just above added none.
        QCOMPARE(heard.size(), 2);
        // The answer is empty and not 1, which is what an existing table without rows gives; a
        // caller can tell the two apart.
        QCOMPARE(db_.nextSerial(QStringLiteral("没有这个表"), QStringLiteral("a"), QStringLiteral("b")), QString());
        // The handler refers to the local list, and db_ lives on into the next tests, so it is
        // taken off before the list goes.
        db_.setFailureHandler({});
    }

    // A check opens the shop as it is: a needed schema step is told, not taken, and nothing is written
    // (on the file not a byte).
    void readOnlyOpenWritesNothing()
    {
        QVERIFY(db_.write(QStringLiteral("drop index 维修业务_未完成预约")));
        QVERIFY(testkit::TestDatabase::setSchemaVersion(db_, 1));
        // Closed before the bytes are read, so that the copy taken below is of the file at rest,
        // with nothing still held by the connection.
        db_.close();
        const bool file = shop_.engine() == Engine::File;
        const QByteArray before = file ? testkit::fileBytes(shop_.filePath()) : QByteArray();
        QVERIFY(shop_.reopen(db_, ShopDatabase::Access::ReadOnly));
        // The shop stands at version 1, so every version after the first is still to come: with a
        // latest version of 3 this would be 2.
        QCOMPARE(db_.schemaStepsPending(), latestSchemaVersion() - 1);
        QVERIFY(db_.integrityCheck());
        QVERIFY(!db_.query(QStringLiteral("select * from 品牌")).failed());
        QVERIFY(!db_.write(QStringLiteral("insert into 品牌 values ('x')")));
        db_.close();
        if (file) {
            QCOMPARE(testkit::fileBytes(shop_.filePath()), before);
            QVERIFY(!QFile::exists(shop_.filePath() + QStringLiteral("-wal")));
        }
        // Opened read-only again, because an ordinary opening would take the pending step and hide
        // whether the first one had. These checks of version, index and count also cover the
        // server, which has no file to compare.
        QVERIFY(shop_.reopen(db_, ShopDatabase::Access::ReadOnly));
        QCOMPARE(db_.schemaVersion(), 1);
        QVERIFY(!testkit::TestDatabase::hasIndex(db_, QStringLiteral("维修业务_未完成预约")));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("0"));
    }

    void failuresAreLoggedWithoutValuesAndClearedBySuccess()
    {
        const LogCapture log;
        LogCapture::lines.clear();
        const QString secret = QStringLiteral("秘密-13800000000");
        // A refused insert: the statement and the engine's message, never the bound value.
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values (?)"), {secret}));
        QVERIFY(!db_.write(QStringLiteral("insert into 品牌 values (?)"), {secret}));
        QVERIFY(!db_.errorText().isEmpty());
        // The first insert logged nothing and the second one line. The counts further down build
        // on this: successful statements add none.
        QCOMPARE(LogCapture::lines.size(), 1);
        QVERIFY2(LogCapture::lines[0].contains(QStringLiteral("insert into 品牌 values (?)")),
                 qPrintable(LogCapture::lines[0]));
        QVERIFY(LogCapture::lines[0].contains(db_.errorText()));
        // This has weight on the server above all, since PostgreSQL's detail for a duplicate key
        // normally quotes the value that was refused.
        QVERIFY(!LogCapture::lines[0].contains(secret));
        // The next statement that works clears the error.
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("1"));
        QCOMPARE(db_.errorText(), QString());

        // A statement that does not prepare, and one whose step fails.
        QVERIFY(db_.query(QStringLiteral("select * from 没有这个表 where 名称 = ?"), {secret}).isEOF());
        QVERIFY(db_.errorText().contains(QStringLiteral("没有这个表")));
        // The statement is sound and prepares, but its second row repeats the value stored at the
        // start of the test, so it fails only when run. It is the third line in the log, after the
        // refused insert and the missing table.
        QVERIFY(!db_.write(QStringLiteral("insert into 品牌 values ('x'), (?)"), {secret}));
        QCOMPARE(LogCapture::lines.size(), 3);
        for (const QString& line : LogCapture::lines)
            QVERIFY2(!line.contains(secret), qPrintable(line));
        QVERIFY(db_.write(QStringLiteral("delete from 品牌")));
        QCOMPARE(db_.errorText(), QString());
    }

#ifdef QT_NO_DEBUG
    // A debug build stops at the assertion instead.
    void readingAMissingColumnIsLogged()
    {
        const LogCapture log;
        LogCapture::lines.clear();
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('甲')")));
        const RecordCursor c = db_.query(QStringLiteral("select 品牌 from 品牌"));
        QCOMPARE(c.readText(QStringLiteral("品牌")), QStringLiteral("甲"));
        QVERIFY(LogCapture::lines.isEmpty());
        // A column the result lacks reads as empty text, just as a null does; the log line that
        // names the column is the only difference.
        QCOMPARE(c.readText(QStringLiteral("名称")), QString());
        QCOMPARE(LogCapture::lines.size(), 1);
        QVERIFY(LogCapture::lines[0].contains(QStringLiteral("名称")));
        // A failed query has no columns to miss.
        QCOMPARE(db_.query(QStringLiteral("select * from 没有这个表")).readText(QStringLiteral("名称")), QString());
        // The second line is the failed query's own. Reading a column from its cursor added none,
        // or there would be three.
        QCOMPARE(LogCapture::lines.size(), 2);
    }
#endif

    void columnTextsWalkForwardAndKeepThePosition()
    {
        for (const char* name : {"甲", "乙", "丙"})
            QVERIFY(db_.write(QStringLiteral("insert into 品牌 values (?)"), {QString::fromUtf8(name)}));
        RecordCursor c = db_.query(QStringLiteral("select 品牌 from 品牌 order by rowid"));
        // Put on the last row first, so that the list of all three shows the walk starting from
        // the first row, and the 丙 read afterwards shows the position restored.
        c.moveLast();
        QCOMPARE(c.columnTexts(QStringLiteral("品牌")), QStringList({"甲", "乙", "丙"}));
        QCOMPARE(c.readText(0), QStringLiteral("丙"));
        QCOMPARE(RecordCursor().columnTexts(QStringLiteral("品牌")), QStringList());
    }

    void cursorMoves()
    {
        for (const char* name : {"甲", "乙", "丙"})
            QVERIFY(db_.write(QStringLiteral("insert into 品牌 values (?)"), {QString::fromUtf8(name)}));
        RecordCursor c = db_.query(QStringLiteral("select 品牌 from 品牌 order by rowid"));
        QCOMPARE(c.readText(0), QStringLiteral("甲"));
        c.moveLast();
        QCOMPARE(c.readText(0), QStringLiteral("丙"));
        c.moveNext();
        // One step past the last row is the end but not the beginning, and the step back from the
        // first row below is the reverse.
        QVERIFY(c.isEOF() && !c.isBOF());
        c.moveFirst();
        c.movePrev();
        QVERIFY(c.isBOF() && !c.isEOF());
    }

    void nextSerialFollowsRunningNumber()
    {
        // With no rows yet the numbering starts at 1. The result is text, as it is for a table
        // that has rows.
        QCOMPARE(db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号")),
                 QStringLiteral("1"));
        QVERIFY(db_.write(QStringLiteral("insert into 维修业务 (业务编号) values (90)")));
        // Stored after 90, so this row is the newest although its number is smaller. The next
        // number follows it and is 42, not 91.
        QVERIFY(db_.write(QStringLiteral("insert into 维修业务 (业务编号) values (41)")));
        QCOMPARE(db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号")),
                 QStringLiteral("42"));
        // The newest is 89 and 90 is an older row's: the number offered is one that can be stored.
        QVERIFY(db_.write(QStringLiteral("insert into 维修业务 (业务编号) values (89)")));
        // One after the newest would be 90, which is taken, so the offer moves on to 91.
        QCOMPARE(db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号")),
                 QStringLiteral("91"));
    }

    void loadPageCountsAllAndReadsHundred()
    {
        addParts(230);
        PageLoad page = db_.loadPage({QStringLiteral("配件管理"), Condition(), QStringLiteral("配件编号")});
        QCOMPARE(page.countLabel(), QStringLiteral("共有230条数据"));
        // The total is that of all rows that match, while the cursor holds no more than one page
        // of 100.
        QCOMPARE(db_.pageTotal(), 230);
        QCOMPARE(page.rows.rowCount(), 100);
        QCOMPARE(page.rows.readText(QStringLiteral("配件编号")), QStringLiteral("1"));
        // An empty condition must leave the clause out altogether, since a where with nothing
        // after it would not be valid SQL.
        QVERIFY(!db_.lastStatement().contains(QStringLiteral("where")));

        page = db_.loadPage({QStringLiteral("配件管理"),
                             Condition::test(QStringLiteral("名称 = ?"), {QStringLiteral("无")}),
                             QStringLiteral("配件编号")});
        // No match is a count of 0 and not the failure label, so an empty list and an unreadable
        // one look different to the user.
        QCOMPARE(page.countLabel(), QStringLiteral("共有0条数据"));
        QVERIFY(page.rows.isEOF());
    }

    void deleteWhereBindsValues()
    {
        addParts(230);
        // Parts 201 to 230 go, 30 of the 230, and 200 itself stays because the comparison is
        // strict.
        QVERIFY(db_.deleteWhere(QStringLiteral("配件管理"), Condition::test(QStringLiteral("配件编号 > ?"), {200})));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 配件管理")).readFirstColumn(), QStringLiteral("200"));
    }

    void transactionRollsBackAndIsOneLevel()
    {
        addParts(200);
        {
            TransactionGuard guard(db_);
            QVERIFY(guard.started());
            // A second begin is refused, and the refusal must leave the first transaction open.
            // Had it ended it, the delete below would stand and the count at the end would be 0.
            QVERIFY(!db_.beginTransaction());
            QVERIFY(db_.write(QStringLiteral("delete from 配件管理")));
        }
        // The guard left its block without a commit, so its destructor has rolled the delete back.
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 配件管理")).readFirstColumn(), QStringLiteral("200"));
    }

    void ledgerDateFunctions()
    {
        QVERIFY(
            db_.write(QStringLiteral("insert into 日常收支 (单据编号, 日期) values ('x', ?)"), {QDate(2013, 1, 5)}));
        // Neither SQLite nor PostgreSQL has functions of these names built in, so the data layer
        // has to supply them on both engines.
        const RecordCursor c = db_.query(QStringLiteral("select year(日期), month(日期), day(日期) from 日常收支"));
        // The three texts are joined without padding: 2013, 1 and 5 give 201315.
        QCOMPARE(c.readText(0) + c.readText(1) + c.readText(2), QStringLiteral("201315"));
    }
};

// What only the encrypted file has: its bytes, its key, its disk; and the text forms, which need no
// database at all.
class DatabaseFileTest : public QObject {
    Q_OBJECT
private:
    // Declared before db_ so that it is destroyed later: the connection is closed before the
    // directory is deleted with its files.
    QTemporaryDir dir_;
    ShopDatabase db_;
    QString path() const { return dir_.filePath(QStringLiteral("db.cdb")); }
    QString emptyPath() const { return dir_.filePath(QStringLiteral("empty.cdb")); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Made once and only copied from afterwards, so the tests can spoil their own copy without
        // touching the next one's start.
        QVERIFY2(ShopDatabase::create(emptyPath(), QStringLiteral("k1"), &error), qPrintable(error));
    }

    void init()
    {
        // QFile::copy does not replace an existing file, so the last test's copy has to go first.
        QFile::remove(path());
        QVERIFY(QFile::copy(emptyPath(), path()));
        QVERIFY(db_.open(path(), QStringLiteral("k1")));
    }

    void cleanup() { db_.close(); }

    void fileIsEncryptedAndKeyed()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A plain SQLite file opens with this text in its first 16 bytes; an encrypted one must
        // not show it.
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        ShopDatabase other;
        QVERIFY(!other.open(path(), QStringLiteral("wrong")));
        QVERIFY(!other.open(dir_.filePath(QStringLiteral("missing.cdb")), QStringLiteral("k1")));
        // A refused opening must not leave an empty file behind, as SQLite does by default when
        // told to open a path that does not exist.
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("missing.cdb"))));
    }

    // A file cut short, lengthened, or whose first page does not decrypt is refused as damaged
    // before anything is written: it stays exactly as found, and no journal appears beside it.
    void damagedFileIsRefusedUntouched_data()
    {
        QTest::addColumn<int>("keep"); // bytes kept; -1 keeps them all
        QTest::addColumn<QByteArray>("appended");
        QTest::addColumn<int>("flipAt"); // the byte whose lowest bit is flipped; -1 for none
        QTest::newRow("one byte") << 1 << QByteArray() << -1;
        QTest::newRow("a page less a byte") << 4095 << QByteArray() << -1;
        QTest::newRow("a byte more") << -1 << QByteArray("x") << -1;
        // SQLCipher keeps its salt in the first 16 bytes, so a change at byte 5 yields another key
        // even from the right password. Byte 2000 in the next row lies in the encrypted part of
        // the first page instead.
        QTest::newRow("salt flipped") << -1 << QByteArray() << 5;
        QTest::newRow("first page flipped") << -1 << QByteArray() << 2000;
    }

    void damagedFileIsRefusedUntouched()
    {
        QFETCH(int, keep);
        QFETCH(QByteArray, appended);
        QFETCH(int, flipAt);
        // The connection from init is given up before the file is rewritten beneath it.
        db_.close();
        QByteArray bytes = testkit::fileBytes(path());
        if (keep >= 0)
            bytes.truncate(keep);
        bytes += appended;
        if (flipAt >= 0)
            bytes[flipAt] = char(bytes[flipAt] ^ 1);
        testkit::writeFile(path(), bytes);
        // The second round opens the very file the first one refused, so comparing with the same
        // bytes also shows that the read-write attempt changed nothing.
        for (const auto access : {ShopDatabase::Access::ReadWrite, ShopDatabase::Access::ReadOnly}) {
            QVERIFY(!db_.open(path(), QStringLiteral("k1"), access));
            QCOMPARE(db_.failure(), DataFailure::Damaged);
            QCOMPARE(testkit::fileBytes(path()), bytes);
            for (const char* beside : {"-wal", "-shm", "-journal"})
                QVERIFY2(!QFile::exists(path() + QLatin1String(beside)), beside);
        }
    }

    // A disk of our own that really fills (a small tmpfs; needs the right to mount, else skipped):
    // a write that finds no room, and an open that finds no room for its journal, are a full disk.
    void fullDiskIsSaidAsSuch()
    {
        db_.close();
        QTemporaryDir mountDir;
        const QByteArray mountPoint = QFile::encodeName(mountDir.path());
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=384k") != 0)
            QSKIP("no right to mount a small tmpfs here");
        // Runs on an early return from a failed check too. It is declared after the directory and
        // before the database and the filler, so it acts when those two are gone and the directory
        // is still there; MNT_DETACH detaches the mount even if something still uses it.
        const auto unmount = qScopeGuard([&mountPoint] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        const QString full = mountDir.filePath(QStringLiteral("db.cdb"));
        QVERIFY(QFile::copy(emptyPath(), full));

        // A shop closed cleanly on a disk that has since filled: no room for the journal at opening.
        QFile filler(mountDir.filePath(QStringLiteral("filler")));
        // Writes blocks until one does not fit. The flush in the condition is needed because QFile
        // buffers: without it a write could seem to succeed while the disk was already full.
        const auto fill = [&filler] {
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Append));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
        };
        fill();
        const QByteArray before = testkit::fileBytes(full);
        ShopDatabase db;
        QVERIFY(!db.open(full, QStringLiteral("k1")));
        QCOMPARE(db.failure(), DataFailure::DiskFull);
        QCOMPARE(testkit::fileBytes(full), before);

        // Room for the opening only: the write that finds none is a full disk too.
        QVERIFY(filler.remove());
        QList<DataFailure> heard;
        db.setFailureHandler([&heard](DataFailure failure) { heard << failure; });
        QVERIFY(db.open(full, QStringLiteral("k1")));
        fill();
        QVERIFY(
            !db.write(QStringLiteral("insert into 品牌 values (?)"), {QString(QStringLiteral("满")).repeated(20000)}));
        QCOMPARE(db.failure(), DataFailure::DiskFull);
        // Unlike a refused duplicate, a write that fails for want of room does reach the handler,
        // and once only.
        QCOMPARE(heard, QList<DataFailure>{DataFailure::DiskFull});
        db.close();
        // Read after the close, so the reason for a failure has to outlast the connection.
        QCOMPARE(failureMessage(db.failure()), QStringLiteral("磁盘空间不足，请清理磁盘后重试！"));
    }

    // Statements that carry a key are never written out.
    void keyedStatementsAreNeverLogged()
    {
        const LogCapture log;
        LogCapture::lines.clear();
        SqlCipherFile file;
        QVERIFY(file.open(path(), QStringLiteral("k1")));
        // The directories do not exist, so the attach is bound to fail and to give the log a
        // reason for a line.
        QVERIFY(!file.exec(QStringLiteral("ATTACH DATABASE '/没有/这个/文件' AS copy KEY 'k1-secret'")));
        // Without a line the next check would prove nothing, and last() must not be called on an
        // empty list.
        QVERIFY(!LogCapture::lines.isEmpty());
        QVERIFY(!LogCapture::lines.last().contains(QStringLiteral("k1-secret")));
    }

    void textForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Neither dates nor times are padded: January is 1 here, and 9:05 reads 9:5 in the last
        // row.
        QTest::newRow("dateLiteral") << dateLiteral(QDate(2013, 1, 5)) << "2013-1-5";
        QTest::newRow("strip PJ-7") << stripCodePrefix(QStringLiteral("PJ-7")) << "7";
        // With no dash there is no number to return, so the result is empty and not the prefix
        // itself.
        QTest::newRow("strip PJ") << stripCodePrefix(QStringLiteral("PJ")) << "";
        QTest::newRow("strip YW-15") << stripCodePrefix(QStringLiteral("YW-15")) << "15";
        QTest::newRow("time of day") << timeOfDayText(QTime(9, 5)) << "9:5";
    }
    void textForms()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// Written by hand because Qt's ready-made main runs a single test class. Both get the same
// arguments, and the second runs even if the first had failures. The exit code is the sum of the
// two failure counts, so 0 means that neither had one.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DatabaseTest onBothEngines;
    DatabaseFileTest onTheFile;
    const int failed = QTest::qExec(&onBothEngines, argc, argv);
    return failed + QTest::qExec(&onTheFile, argc, argv);
}
#include "tst_database.moc"
