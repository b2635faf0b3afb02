// Settling a job as one guarded data operation, without any window: the stored status decides, the
// earnings come from the stored lines, every deduction reaches exactly one part, and a failure
// leaves nothing behind.
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "jobs/JobSettlement.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"

#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

Q_DECLARE_METATYPE(qinghe::SettlementOutcome)

namespace {

// A shop with job 1 (正在处理, 张三, 李师傅) holding two lines: part 1 ×2 (sold 30, bought 18) and
// part 2 ×1 (sold 100, bought 40) already deducted; stock 10 of each.
struct Shop {
    Shop()
    {
        QVERIFY(inst.isValid());
        QVERIFY(inst.openDatabase(db));
        QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修人员,维修状态) "
                                        "values (1,'张三','李师傅',1)")));
        for (int part : {1, 2})
            QVERIFY(db.write(QStringLiteral("insert into 配件管理 (配件编号,名称,数量) values (?,'件',10)"), {part}));
        QVERIFY(db.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,数量,价格,总汇,进货价,扣除) "
                                        "values (1,1,2,30,60,18,0), (1,2,1,100,100,40,1)")));
    }
    qint64 scalar(const QString& sql) { return db.query(sql).value(0).toLongLong(); }
    qint64 stock(int part) { return scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=%1").arg(part)); }
    qint64 incomeRows() { return scalar(QStringLiteral("select count(*) from 日常收支")); }
    qint64 status() { return scalar(QStringLiteral("select 维修状态 from 维修业务 where 业务编号=1")); }

    TestInstallation inst;
    ShopDatabase db;
};

const QDateTime kWhen(QDate(2024, 3, 5), QTime(9, 5, 42));

} // namespace

class JobSettlementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void settlesFromStoredLines();
    void refusesWhatCannotBeSettled_data();
    void refusesWhatCannotBeSettled();
};

void JobSettlementTest::settlesFromStoredLines()
{
    Shop shop;
    QCOMPARE(settleJob(shop.db, {1, 50, 20, kWhen, QStringLiteral("admin")}), SettlementOutcome::Settled);
    QCOMPARE(shop.status(), 4);
    QCOMPARE(shop.db.query(QStringLiteral("select 完成时间 from 维修业务")).readDateTime(QStringLiteral("完成时间")),
             QDateTime(kWhen.date(), QTime(9, 5)));
    const RecordCursor income = shop.db.query(QStringLiteral("select * from 日常收支"));
    QCOMPARE(income.rowCount(), 1);
    QCOMPARE(income.readString(QStringLiteral("单据编号")), QStringLiteral("2024-3-5 1"));
    QCOMPARE(income.readString(QStringLiteral("客户")), QStringLiteral("张三"));
    QCOMPARE(income.readString(QStringLiteral("员工")), QStringLiteral("李师傅"));
    // 60 − 2×18 on the first line, 100 − 40 on the deducted one, and the two fees.
    QCOMPARE(income.readDouble(QStringLiteral("金额")), 24.0 + 60 + 50 + 20);
    QCOMPARE(shop.stock(1), 8);
    QCOMPARE(shop.stock(2), 10);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from 检修配件 where 扣除=1")), 2);

    // Run again (a second copy, a double click): refused, nothing more written.
    QCOMPARE(settleJob(shop.db, {1, 50, 20, kWhen, QStringLiteral("admin")}), SettlementOutcome::AlreadySettled);
    QCOMPARE(shop.incomeRows(), 1);
    QCOMPARE(shop.stock(1), 8);
    QVERIFY(!shop.db.inTransaction());
}

void JobSettlementTest::refusesWhatCannotBeSettled_data()
{
    QTest::addColumn<QString>("before"); // a statement that sets up the case
    QTest::addColumn<qint64>("job");
    QTest::addColumn<int>("failAfter"); // -1: no injected failure
    QTest::addColumn<SettlementOutcome>("outcome");
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("completed meanwhile") << "update 维修业务 set 维修状态=4" << qint64(1) << -1
                                         << SettlementOutcome::AlreadySettled << 4;
    QTest::newRow("job deleted meanwhile") << "select 1" << qint64(9) << -1 << SettlementOutcome::Gone << 1;
    // The line's part was deleted, or its number now belongs to no row: no stock to take.
    QTest::newRow("part gone") << "delete from 配件管理 where 配件编号=1" << qint64(1) << -1
                               << SettlementOutcome::Failed << 1;
    // Two stock rows under one number would take the stock twice. The schema's key keeps them out;
    // an old shop whose key waits for its duplicates to be resolved may still hold them.
    QTest::newRow("part number twice") << "drop index 配件管理_配件编号_唯一;"
                                          "insert into 配件管理 (配件编号,数量) values (1,10)"
                                       << qint64(1) << -1 << SettlementOutcome::Failed << 1;
    QTest::newRow("income insert fails") << "select 1" << qint64(1) << 1 << SettlementOutcome::Failed << 1;
    QTest::newRow("marking the line fails") << "select 1" << qint64(1) << 3 << SettlementOutcome::Failed << 1;
}

void JobSettlementTest::refusesWhatCannotBeSettled()
{
    QFETCH(QString, before);
    QFETCH(qint64, job);
    QFETCH(int, failAfter);
    QFETCH(SettlementOutcome, outcome);
    QFETCH(int, statusAfter);
    Shop shop;
    for (const QString& statement : before.split(u';'))
        QVERIFY(shop.db.write(statement));
    const qint64 stockBefore = shop.scalar(QStringLiteral("select sum(数量) from 配件管理"));
    if (failAfter >= 0)
        shop.db.failExecuteAfter(failAfter);

    QCOMPARE(settleJob(shop.db, {job, 50, 20, kWhen, QStringLiteral("admin")}), outcome);
    QCOMPARE(shop.status(), statusAfter);
    QCOMPARE(shop.incomeRows(), 0);
    QCOMPARE(shop.scalar(QStringLiteral("select sum(数量) from 配件管理")), stockBefore);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from 检修配件 where 扣除=1")), 1);
    QVERIFY(!shop.db.inTransaction());
}

QTEST_GUILESS_MAIN(JobSettlementTest)
#include "tst_jobsettlement.moc"
