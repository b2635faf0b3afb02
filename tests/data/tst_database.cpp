#include "data/ShopDatabase.h"
#include "data/TextForms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;

class DatabaseTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    ShopDatabase db_;
    QString path() const { return dir_.filePath(QStringLiteral("db.cdb")); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(ShopDatabase::create(path(), QStringLiteral("k1"), &error), qPrintable(error));
        QVERIFY(db_.open(path(), QStringLiteral("k1")));
    }

    void fileIsEncryptedAndKeyed()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        ShopDatabase other;
        QVERIFY(!other.open(path(), QStringLiteral("wrong")));
        QVERIFY(!other.open(dir_.filePath(QStringLiteral("missing.cdb")), QStringLiteral("k1")));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("missing.cdb"))));
    }

    void everyTableExists()
    {
        const RecordCursor c = db_.query(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                                        "name not like 'sqlite%'"));
        QCOMPARE(c.readFirstColumn(), QStringLiteral("17"));
        QVERIFY(!db_.execute(QStringLiteral("insert into 品牌 values (?)"), {QStringLiteral("甲")}) ||
                !db_.execute(QStringLiteral("insert into 品牌 values (?)"), {QStringLiteral("甲")}));
    }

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
        QVERIFY(db_.execute(QStringLiteral("delete from 维修业务")));
        QVERIFY(db_.execute(QStringLiteral("insert into 维修业务 (业务编号, %1) values (1, ?)").arg(column), {stored}));
        const RecordCursor c = db_.query(QStringLiteral("select * from 维修业务"));
        QCOMPARE(c.readText(column), text);
    }

    void numbersReadShortest()
    {
        QVERIFY(db_.execute(QStringLiteral("insert into 费用 (业务编号, 配件费用, 维修费, 服务费) values (7, ?, ?, ?)"),
                            {12.5, 100.0, 0.1 + 0.2}));
        const RecordCursor c = db_.query(QStringLiteral("select * from 费用 where 业务编号 = ?"), {7});
        QCOMPARE(c.readText(QStringLiteral("配件费用")), QStringLiteral("12.5"));
        QCOMPARE(c.readText(QStringLiteral("维修费")), QStringLiteral("100"));
        QCOMPARE(c.readText(QStringLiteral("服务费")), QStringLiteral("0.3"));
        QCOMPARE(c.readText(QStringLiteral("费用说明")), QString());
    }

    void valuesAreStoredVerbatim()
    {
        const QString hostile = QStringLiteral("O'Brien\"; drop table 品牌; -- %_[x]");
        QVERIFY(db_.execute(QStringLiteral("insert into 客户管理 (客户编号, 姓名) values (?, ?)"), {1, hostile}));
        RecordCursor c = db_.query(QStringLiteral("select 姓名 from 客户管理 where 姓名 = ?"), {hostile});
        QCOMPARE(c.readString(QStringLiteral("姓名")), hostile);
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).rowCount(), 1);
    }

    void failingQueryGivesEmptyCursor()
    {
        const RecordCursor c = db_.query(QStringLiteral("select * from 没有这个表"));
        QVERIFY(c.isBOF() && c.isEOF());
        QCOMPARE(c.readFirstColumn(), QString());
    }

    void cursorMoves()
    {
        QVERIFY(db_.execute(QStringLiteral("delete from 品牌")));
        for (const char* name : {"甲", "乙", "丙"})
            QVERIFY(db_.execute(QStringLiteral("insert into 品牌 values (?)"), {QString::fromUtf8(name)}));
        RecordCursor c = db_.query(QStringLiteral("select 品牌 from 品牌 order by rowid"));
        QCOMPARE(c.readText(0), QStringLiteral("甲"));
        c.moveLast();
        QCOMPARE(c.readText(0), QStringLiteral("丙"));
        c.moveNext();
        QVERIFY(c.isEOF() && !c.isBOF());
        c.moveFirst();
        c.movePrev();
        QVERIFY(c.isBOF() && !c.isEOF());
    }

    void nextSerialFollowsRunningNumber()
    {
        QVERIFY(db_.execute(QStringLiteral("delete from 维修业务")));
        QCOMPARE(db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号")),
                 QStringLiteral("1"));
        QVERIFY(db_.execute(QStringLiteral("insert into 维修业务 (业务编号) values (90)")));
        QVERIFY(db_.execute(QStringLiteral("insert into 维修业务 (业务编号) values (41)")));
        QCOMPARE(db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号")),
                 QStringLiteral("42"));
    }

    void loadPageCountsAllAndReadsHundred()
    {
        QVERIFY(db_.execute(QStringLiteral("delete from 配件管理")));
        QVERIFY(db_.beginTransaction());
        for (int i = 230; i >= 1; --i)
            QVERIFY(db_.execute(QStringLiteral("insert into 配件管理 (配件编号, 名称) values (?, ?)"),
                                {i, QStringLiteral("件%1").arg(i)}));
        QVERIFY(db_.commitTransaction());
        PageLoad page = db_.loadPage(QStringLiteral("配件管理"), QString(), {}, QStringLiteral("order by 配件编号"));
        QCOMPARE(page.countLabel(), QStringLiteral("共有230条数据"));
        QCOMPARE(db_.pageTotal(), 230);
        QCOMPARE(page.rows.rowCount(), 100);
        QCOMPARE(page.rows.readText(QStringLiteral("配件编号")), QStringLiteral("1"));
        QVERIFY(!db_.lastStatement().contains(QStringLiteral("where")));

        page = db_.loadPage(QStringLiteral("配件管理"), QStringLiteral("名称 = ?"), {QStringLiteral("无")},
                            QStringLiteral("order by 配件编号"));
        QCOMPARE(page.countLabel(), QStringLiteral("共有0条数据"));
        QVERIFY(page.rows.isEOF());
    }

    void deleteWhereBindsValues()
    {
        QVERIFY(db_.deleteWhere(QStringLiteral("配件管理"), QStringLiteral("配件编号 > ?"), {200}));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 配件管理")).readFirstColumn(), QStringLiteral("200"));
    }

    void transactionRollsBackAndIsOneLevel()
    {
        {
            TransactionGuard guard(db_);
            QVERIFY(guard.started());
            QVERIFY(!db_.beginTransaction());
            QVERIFY(db_.execute(QStringLiteral("delete from 配件管理")));
        }
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 配件管理")).readFirstColumn(), QStringLiteral("200"));
    }

    void ledgerDateFunctions()
    {
        QVERIFY(
            db_.execute(QStringLiteral("insert into 日常收支 (单据编号, 日期) values ('x', ?)"), {QDate(2013, 1, 5)}));
        const RecordCursor c = db_.query(QStringLiteral("select year(日期), month(日期), day(日期) from 日常收支"));
        QCOMPARE(c.readText(0) + c.readText(1) + c.readText(2), QStringLiteral("201315"));
    }

    void textForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dateLiteral") << dateLiteral(QDate(2013, 1, 5)) << "2013-1-5";
        QTest::newRow("strip PJ-7") << stripCodePrefix(QStringLiteral("PJ-7")) << "7";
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

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
