// Two counters on one server shop at the same moment: each session on a thread of its own, started
// together, and what is stored afterwards is what the shop expects whichever came first.
#include "data/BusyRetry.h"
#include "data/PgConnection.h"
#include "data/ServerChanges.h"
#include "data/ShopDatabase.h"
#include "finance/LedgerStatements.h"
#include "jobs/IntakeStatements.h"
#include "jobs/JobSettlement.h"
#include "jobs/RepairStatements.h"
#include "kit/TestDatabase.h"
#include "masterdata/PartStockStatements.h"

#include <QtTest>

#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QDateTime kWhen(QDate(2024, 3, 5), QTime(9, 5));

// Runs `work` on each counter's own thread, both let go at once.
void together(ShopDatabase& first, ShopDatabase& second, const std::function<void(ShopDatabase&, int)>& work)
{
    std::latch start(2);
    std::thread a([&] {
        start.arrive_and_wait();
        work(first, 0);
    });
    std::thread b([&] {
        start.arrive_and_wait();
        work(second, 1);
    });
    a.join();
    b.join();
}

} // namespace

class CountersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void bothSettleOneJob();
    void bothRestockOnePartThenSettleJobsUsingIt();
    void quantityChangedWhileSettling();
    void partDeletedWhilePicked();
    void crossedLocksAreRunAgain();
    void bothRegisterAtOnce();
    void bothStoreOneVoucher();
    void changesAreHeardByTheOtherCounter();
    void announcementParses_data();
    void announcementParses();

private:
    qint64 scalar(const QString& sql) { return first_.query(sql).value(0).toLongLong(); }
    qint64 stock(int part) { return scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=%1").arg(part)); }
    // Holds `row` (an update that changes nothing, or a select taking a turn) in a transaction of a
    // third session until both counters wait for it: then both are inside their work, queued on it.
    void holdUntilBothWait(const QString& row, const std::function<void()>& race);

    TestDatabase shop_;
    ShopDatabase first_;
    ShopDatabase second_;
};

void CountersTest::init()
{
    if (!testServer()) {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
    }
    QVERIFY(shop_.openFresh(first_, Engine::Server));
    QVERIFY(shop_.reopen(second_));
    // Job 1 and job 2, each using part 1 (×2 and ×3) and part 2 (×1); 10 of each in stock.
    QVERIFY(first_.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修人员,维修状态) values "
                                        "(1,'张三','李师傅',1), (2,'李四','王师傅',1)")));
    for (int part : {1, 2})
        QVERIFY(first_.write(QStringLiteral("insert into 配件管理 (配件编号,名称,数量) values (?,'件',10)"), {part}));
    QVERIFY(first_.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,数量,价格,总汇,进货价,扣除) values "
                                        "(1,1,2,30,60,18,0), (1,2,1,100,100,40,0), "
                                        "(2,2,1,100,100,40,0), (2,1,3,30,90,18,0)")));
}

void CountersTest::holdUntilBothWait(const QString& row, const std::function<void()>& race)
{
    PgConnection holder;
    PgConnection watcher;
    QVERIFY(holder.open(shop_.server()));
    QVERIFY(watcher.open(shop_.server()));
    QVERIFY(holder.begin());
    if (row.startsWith(QLatin1String("select")))
        QVERIFY(!holder.query(row).failed());
    else
        QVERIFY(holder.write(row, {}, Rows::ExactlyOne));
    std::thread racing(race);
    bool bothWait = false;
    for (int i = 0; i < 500 && !bothWait; ++i) {
        const RecordCursor waiting =
            watcher.query(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                         "and wait_event_type = 'Lock'"));
        bothWait = waiting.value(0).toLongLong() >= 2;
        if (!bothWait)
            QThread::msleep(10);
    }
    holder.rollback();
    racing.join();
    QVERIFY2(bothWait, "the two counters never waited for the same row");
}

void CountersTest::bothSettleOneJob()
{
    SettlementOutcome outcomes[2]{};
    holdUntilBothWait(QStringLiteral("update 维修业务 set 维修状态=维修状态 where 业务编号=1"), [&] {
        together(first_, second_, [&](ShopDatabase& db, int who) {
            outcomes[who] = settleJob(db, {1, 50, 20, kWhen, QStringLiteral("admin")});
        });
    });
    const std::multiset<SettlementOutcome> both{outcomes[0], outcomes[1]};
    QCOMPARE(both, (std::multiset{SettlementOutcome::Settled, SettlementOutcome::AlreadySettled}));
    QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支 where 收入编号='1'")), 1);
    QCOMPARE(stock(1), 8);
    QCOMPARE(stock(2), 9);
    QCOMPARE(scalar(QStringLiteral("select count(*) from 检修配件 where 业务编号=1 and 扣除=1")), 2);
}

void CountersTest::bothRestockOnePartThenSettleJobsUsingIt()
{
    bool restocked[2]{};
    holdUntilBothWait(QStringLiteral("update 配件管理 set 数量=数量 where 配件编号=1"), [&] {
        together(first_, second_, [&](ShopDatabase& db, int who) {
            restocked[who] = PartStockStatements(db).restock(
                QStringLiteral("1"), who == 0 ? 5 : 7, QStringLiteral("18"), QStringLiteral("张三"), kWhen.date());
        });
    });
    QVERIFY(restocked[0] && restocked[1]);
    QCOMPARE(stock(1), 10 + 5 + 7);
    QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支 where 类型=1")), 2);

    // Job 1 takes part 1 then part 2 as listed, job 2 lists them the other way round.
    SettlementOutcome outcomes[2]{};
    together(first_, second_, [&](ShopDatabase& db, int who) {
        outcomes[who] = settleJob(db, {who + 1, 0, 0, kWhen, QStringLiteral("admin")});
    });
    QCOMPARE(outcomes[0], SettlementOutcome::Settled);
    QCOMPARE(outcomes[1], SettlementOutcome::Settled);
    QCOMPARE(stock(1), 10 + 5 + 7 - 2 - 3);
    QCOMPARE(stock(2), 10 - 1 - 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支 where 类型=0")), 2);
}

// A part line's quantity changed on one counter while the other settles the job: the stock goes
// down by the quantity the line keeps, whichever came first.
void CountersTest::quantityChangedWhileSettling()
{
    SettlementOutcome settled{};
    bool changed = false;
    holdUntilBothWait(
        QStringLiteral("select pg_advisory_xact_lock(hashtextextended('%1', 0))").arg(RepairStatements::jobTurn(1)),
        [&] {
            together(first_, second_, [&](ShopDatabase& db, int who) {
                if (who == 0)
                    settled = settleJob(db, {1, 0, 0, kWhen, QStringLiteral("admin")});
                else
                    changed = RepairStatements(db).updatePartLine(1, 1, 5, 30, 150);
            });
        });
    QCOMPARE(settled, SettlementOutcome::Settled);
    const qint64 kept = scalar(QStringLiteral("select 数量 from 检修配件 where 业务编号=1 and 配件编号=1"));
    QCOMPARE(kept, changed ? 5 : 2);
    QCOMPARE(scalar(QStringLiteral("select 扣除 from 检修配件 where 业务编号=1 and 配件编号=1")), 1);
    QCOMPARE(stock(1), 10 - kept);
}

// A part deleted on one counter while the other picks it into a job: either the part goes and no
// job lists it, or the job lists it and the part stays (in use).
void CountersTest::partDeletedWhilePicked()
{
    QVERIFY(first_.write(QStringLiteral("insert into 配件管理 (配件编号,名称,数量) values (3,'件',10)")));
    PartStockStatements::DeleteOutcome deleted{};
    WriteResult picked = WriteResult::refusal();
    holdUntilBothWait(
        QStringLiteral("select pg_advisory_xact_lock(hashtextextended('%1', 0))").arg(PartStockStatements::partTurn(3)),
        [&] {
            together(first_, second_, [&](ShopDatabase& db, int who) {
                if (who == 0)
                    deleted = PartStockStatements(db).deletePart(QStringLiteral("3"));
                else
                    picked = RepairStatements(db).insertPart(1, 3, QStringLiteral("件"), QString(), 5, 3);
            });
        });
    const qint64 parts = scalar(QStringLiteral("select count(*) from 配件管理 where 配件编号=3"));
    const qint64 lines = scalar(QStringLiteral("select count(*) from 检修配件 where 配件编号=3"));
    if (picked.ok()) {
        QCOMPARE(deleted, PartStockStatements::DeleteOutcome::InUse);
        QCOMPARE(parts, 1);
        QCOMPARE(lines, 1);
    } else {
        QCOMPARE(deleted, PartStockStatements::DeleteOutcome::Deleted);
        QCOMPARE(parts, 0);
        QCOMPARE(lines, 0);
    }
}

// Two counters each holding the row the other needs next: the server gives one of them up, and that
// one runs its work again once the other is done, so both changes are stored.
void CountersTest::crossedLocksAreRunAgain()
{
    bool stored[2]{};
    int attempts[2]{};
    bool gaveUp[2]{};
    std::latch firstRowsHeld(2);
    together(first_, second_, [&](ShopDatabase& db, int who) {
        const int mine = who + 1;
        const int theirs = 2 - who;
        stored[who] = retryWhenBusy(
            db,
            [&] {
                ++attempts[who];
                TransactionGuard transaction(db);
                const QString add = QStringLiteral("update 配件管理 set 数量=数量+1 where 配件编号=?");
                if (!db.write(add, {mine}, Rows::ExactlyOne))
                    return false;
                if (attempts[who] == 1)
                    firstRowsHeld.arrive_and_wait();
                return db.write(add, {theirs}, Rows::ExactlyOne).ok() && transaction.commit();
            },
            &gaveUp[who]);
    });
    QVERIFY(stored[0] && stored[1]);
    QVERIFY(!gaveUp[0] && !gaveUp[1]);
    QCOMPARE(attempts[0] + attempts[1], 3);
    QCOMPARE(stock(1), 12);
    QCOMPARE(stock(2), 12);
}

// Jobs, customers and parts registered on both counters at once, each under the number it was shown
// (which the other may take first): every one is stored, under a number of its own.
void CountersTest::bothRegisterAtOnce()
{
    constexpr int kEach = 40;
    QStringList numbers[2];
    int failures = 0;
    std::mutex counting;
    together(first_, second_, [&](ShopDatabase& db, int who) {
        IntakeStatements intake(db);
        PartStockStatements parts(db);
        for (int i = 0; i < kEach; ++i) {
            JobRecord job;
            job.number = intake.nextJobNumber().toLongLong();
            job.customerName = QStringLiteral("客户%1-%2").arg(who).arg(i);
            job.intakeTime = job.appointment = kWhen;
            job.purchaseDate = kWhen.date();
            const QString stored = intake.registerJob(job);
            PartValues part;
            part.number = parts.nextPartNumber();
            part.name = QStringLiteral("件%1-%2").arg(who).arg(i);
            const bool partStored = parts.addPart(part, kWhen.date());
            const std::lock_guard lock(counting);
            numbers[who] << stored;
            failures += (stored.isEmpty() ? 1 : 0) + (partStored ? 0 : 1);
        }
    });
    QCOMPARE(failures, 0);
    const QStringList all = numbers[0] + numbers[1];
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 2 * kEach);
    QCOMPARE(scalar(QStringLiteral("select count(distinct 业务编号) from 维修业务")), 2 + 2 * kEach);
    QCOMPARE(scalar(QStringLiteral("select count(*) from 维修业务")), 2 + 2 * kEach);
    QCOMPARE(scalar(QStringLiteral("select count(distinct 配件编号) from 配件管理")), 2 + 2 * kEach);
    // Each new part's expense is booked under the number it was stored under.
    QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支 e join 配件管理 p on "
                                   "cast(p.配件编号 as text) = e.收入编号 where e.类型=1")),
             2 * kEach);
}

// A voucher typed on both counters at once is stored once.
void CountersTest::bothStoreOneVoucher()
{
    for (int round = 0; round < 10; ++round) {
        const QString voucher = QStringLiteral("2024-3-5-0%1").arg(round);
        bool stored[2]{};
        together(first_, second_, [&](ShopDatabase& db, int who) {
            stored[who] = LedgerStatements(db).insert(
                {voucher, kWhen.date(), 0, QStringLiteral("王"), double(who + 1), QString()});
        });
        QVERIFY2(stored[0] != stored[1], qPrintable(voucher));
        QCOMPARE(first_.query(QStringLiteral("select count(*) from 日常收支 where 单据编号=?"), {voucher})
                     .value(0)
                     .toLongLong(),
                 1);
    }
}

// What one counter stores, the other hears of, with the rows' keys, once it is committed; its own
// changes it does not hear; a rolled-back change is never announced.
void CountersTest::changesAreHeardByTheOtherCounter()
{
    ServerChanges heard;
    QList<TableChange> changes;
    connect(&heard, &ServerChanges::changed, this, [&](const TableChange& change) { changes << change; });
    QVERIFY(heard.start(shop_.server(), [this] { return second_.serverSession(); }));

    QVERIFY(second_.write(QStringLiteral("update 维修业务 set 维修状态=2 where 业务编号=2"), {}, Rows::ExactlyOne));
    {
        TransactionGuard undone(first_);
        QVERIFY(first_.write(QStringLiteral("update 配件管理 set 数量=0 where 配件编号=2")));
    }
    QVERIFY(
        first_.write(QStringLiteral("update 维修业务 set 维修状态=3 where 业务编号 in (1, 2)"), {}, Rows::AtLeastOne));
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 1000);
    QCOMPARE(changes.first().table, QStringLiteral("维修业务"));
    QCOMPARE(changes.first().keys, (QList<qint64>{1, 2}));
    QVERIFY(!changes.first().everyRow);

    QVERIFY(settleJob(first_, {1, 0, 0, kWhen, QStringLiteral("admin")}) == SettlementOutcome::Settled);
    QTRY_VERIFY_WITH_TIMEOUT(changes.size() >= 4, 1000);
    QSet<QString> tables;
    for (const TableChange& change : changes.mid(1))
        tables << change.table;
    QCOMPARE(tables, (QSet<QString>{QStringLiteral("维修业务"), QStringLiteral("日常收支"), QStringLiteral("配件管理"),
                                    QStringLiteral("检修配件")}));
}

void CountersTest::announcementParses_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<bool>("everyRow");
    QTest::newRow("keys") << "配件管理:UPDATE:3,17" << true << "配件管理" << QList<qint64>{3, 17} << false;
    QTest::newRow("many") << "日常收支:INSERT:*" << true << "日常收支" << QList<qint64>{} << true;
    QTest::newRow("a key that is no number") << "维修业务:DELETE:7,x" << true << "维修业务" << QList<qint64>{7} << true;
    QTest::newRow("not ours") << "hello" << false << "" << QList<qint64>{} << false;
    QTest::newRow("no such change") << "维修业务:TRUNCATE:1" << false << "" << QList<qint64>{} << false;
}

void CountersTest::announcementParses()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    const std::optional<TableChange> change = TableChange::parse(payload);
    QCOMPARE(change.has_value(), valid);
    if (!change)
        return;
    QTEST(change->table, "table");
    QTEST(change->keys, "keys");
    QTEST(change->everyRow, "everyRow");
}

QTEST_GUILESS_MAIN(CountersTest)
#include "tst_counters.moc"
