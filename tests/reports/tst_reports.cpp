// The reports' figures on a small shop of known jobs, fees, part lines, restocks and ledger entries,
// on both engines: every money figure to the fen, the other views against counts made by plain SQL.
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "finance/LedgerStatements.h"
#include "reports/AgeReport.h"
#include "reports/MoneyReport.h"
#include "reports/ShopReport.h"

#include <QTest>

#include "kit/ReportShop.h"
#include "kit/TestDatabase.h"

using namespace qinghe;

namespace {

// Figures in fen: takings, parts cost, margin, restock, other income, other expense, profit, ledger net.
using Fen = QList<qint64>;

QStringList jobNumbers(ShopDatabase& db, const ListStatement& list)
{
    QStringList numbers;
    for (RecordCursor rows =
             db.query(list.select(QStringLiteral("业务编号")) + QStringLiteral(" order by 业务编号"), list.values());
         !rows.isEOF(); rows.moveNext())
        numbers << rows.readText(0);
    return numbers;
}

} // namespace

class ReportsTest : public QObject {
    Q_OBJECT

    testkit::TestDatabase shop_;
    ShopDatabase db_;
    const QDate today_{2024, 4, 10};

    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return db_.query(sql, values).value(0).toLongLong();
    }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        QVERIFY(shop_.openFresh(db_, engine));
        QVERIFY(testkit::ReportShop(db_).fill());
    }

    void cleanup() { db_.close(); }

    void money_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<Fen>("figures");
        // March: job 1 (parts 2 × 30 bought at 18, fees 50 + 20) and job 2 (fees 80) settled, job 3
        // cancelled, part 1 restocked 10 × 18, other income 50, rent 200.50. The ledger's net profit
        // lacks the restock: the parts' cost is in the settlements' income already.
        QTest::newRow("month with a restock")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31) << Fen{21000, 3600, 17400, 18000, 5000, 20050, 2350, -15650};
        // April: job 4 uses three of the parts restocked in March; its cost is the parts' purchase price.
        QTest::newRow("month using the restocked parts")
            << QDate(2024, 4, 1) << QDate(2024, 4, 30) << Fen{12000, 5400, 6600, 0, 0, 1000, 5600, 5600};
        QTest::newRow("two dates") << QDate(2024, 3, 10) << QDate(2024, 4, 2)
                                   << Fen{33000, 9000, 24000, 18000, 5000, 21050, 7950, -10050};
        // The settlement's day is its completion day, both ends included.
        QTest::newRow("one day") << QDate(2024, 3, 10) << QDate(2024, 3, 10)
                                 << Fen{13000, 3600, 9400, 0, 0, 0, 9400, 9400};
        // May: a job settled and then cancelled: its income stays in the ledger, the jobs took nothing.
        QTest::newRow("settled then cancelled")
            << QDate(2024, 5, 1) << QDate(2024, 5, 31) << Fen{0, 0, 0, 0, 0, 0, 0, 4000};
        QTest::newRow("nothing") << QDate(2023, 1, 1) << QDate(2023, 12, 31) << Fen{0, 0, 0, 0, 0, 0, 0, 0};
    }

    void money()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(Fen, figures);
        const ReportPeriod period{from, to};
        const std::optional<MoneyFigures> got = moneyFigures(db_, period);
        QVERIFY(got);
        QCOMPARE((Fen{got->takings, got->partsCost, got->margin(), got->restock, got->otherIncome, got->otherExpense,
                      got->profit(), got->ledgerNet()}),
                 figures);

        // The margin is what the settlements booked, to the fen, wherever no settled job was cancelled.
        const RecordCursor booked = db_.query(
            QStringLiteral("select total(金额) from 日常收支 where 收入类型 = '维修业务' and 日期 >= ? and 日期 < ?"),
            {period.first(), period.next()});
        if (from.month() != 5)
            QCOMPARE(toFen(booked.value(0).toDouble()), got->margin());

        // The ledger's own net profit over the same days (its month list where the period is a month).
        if (from.day() == 1 && to == from.addMonths(1).addDays(-1)) {
            const ListStatement month = LedgerStatements::listStatement(LedgerKind::All, LedgerPeriod::Month, to, from);
            const auto totals = LedgerStatements(db_).totals(month);
            QVERIFY(totals);
            QCOMPARE(toFen(totals->first - totals->second), got->ledgerNet());
        }

        const ReportTable table = moneyTable(*got, period);
        const QStringList names{"营业额", "配件成本", "毛利", "进货支出", "其他收入", "其他支出", "利润"};
        QCOMPARE(table.rowCount(), names.size());
        for (int row = 0; row < table.rowCount(); ++row) {
            QCOMPARE(table.text(row, 0), names[row]);
            QCOMPARE(table.text(row, 1), fenText(figures[row]));
        }
        const qint64 difference = got->profit() - got->ledgerNet();
        const QString explanation = table.notes.value(0);
        if (difference == 0)
            QVERIFY2(explanation.contains(QStringLiteral("相同")), qPrintable(explanation));
        else
            QVERIFY2(explanation.contains(QStringLiteral("￥") + fenText(std::abs(difference))),
                     qPrintable(explanation));
        QVERIFY(explanation.contains(QStringLiteral("￥") + fenText(got->ledgerNet())) || difference == 0);
    }

    void moneyByMonthAddsUp()
    {
        const ReportPeriod year = ReportPeriod::yearOf(today_);
        const auto months = moneyByMonth(db_, year);
        QVERIFY(months);
        QCOMPARE(months->size(), size_t(12));
        const auto whole = moneyFigures(db_, year);
        qint64 takings = 0, profit = 0;
        for (const MoneyFigures& m : *months) {
            takings += m.takings;
            profit += m.profit();
        }
        QCOMPARE(takings, whole->takings);
        QCOMPARE(profit, whole->profit());
        QCOMPARE((*months)[2].takings, 21000);
    }

    void technicians()
    {
        const ReportPeriod march = ReportPeriod::monthOf(QDate(2024, 3, 1));
        const std::optional<ReportTable> table = shopReport(db_, ReportKind::Technicians, march, today_);
        QVERIFY(table);
        const QString settled =
            QStringLiteral(" where 维修人员 = ? and 维修状态 = 4 and 完成时间 >= ? and 完成时间 < ?");
        const QString joined =
            QStringLiteral(" where j.维修人员 = ? and j.维修状态 = 4 and j.完成时间 >= ? and j.完成时间 < ?");
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
            const int row = table->rowOf(name);
            QVERIFY(row >= 0);
            const std::vector<QVariant>& cells = table->rows[size_t(row)];
            const QVariantList values{name, march.first(), march.next()};
            QCOMPARE(cells[1].toLongLong(), count("select count(*) from 维修业务" + settled, values));
            const double fees =
                db_.query("select total(f.维修费 + f.服务费) from 维修业务 j join 费用 f on f.业务编号 = j.业务编号" +
                              joined,
                          values)
                    .value(0)
                    .toDouble();
            const RecordCursor parts = db_.query("select total(p.总汇), total(p.进货价 * p.数量) from 维修业务 j "
                                                 "join 检修配件 p on p.业务编号 = j.业务编号" +
                                                     joined,
                                                 values);
            QCOMPARE(cells[2].toLongLong(), toFen(fees + parts.value(0).toDouble()));
            QCOMPARE(cells[3].toLongLong(), toFen(parts.value(1).toDouble()));
            QCOMPARE(cells[4].toLongLong(), cells[2].toLongLong() - cells[3].toLongLong());
            QCOMPARE(cells[6].toLongLong(),
                     count("select count(*) from 维修业务 where 维修人员 = ? and 维修状态 <> 4", {name}));
        }
        // Job 1 took 8 days and an hour, job 2 7 days and an hour.
        QCOMPARE(table->text(table->rowOf(QStringLiteral("张三")), 5), QStringLiteral("8.0"));
        QCOMPARE(table->text(table->rowOf(QStringLiteral("李四")), 5), QStringLiteral("7.0"));
        QCOMPARE(table->text(table->rowOf(QStringLiteral("张三")), 4), QStringLiteral("94.00"));
    }

    void jobGroups_data()
    {
        QTest::addColumn<ReportKind>("kind");
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<QString>("secondColumn");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("appliances") << ReportKind::Appliances << "维修品牌"
                                    << "维修机器" << QStringList{"品牌", "家电"};
        QTest::newRow("faults") << ReportKind::Faults << "报修故障"
                                << "故障原因" << QStringList{"报修故障", "故障原因"};
    }

    void jobGroups()
    {
        QFETCH(ReportKind, kind);
        QFETCH(QString, firstColumn);
        QFETCH(QString, secondColumn);
        QFETCH(QStringList, categories);
        const ReportPeriod march = ReportPeriod::monthOf(QDate(2024, 3, 1));
        const std::optional<ReportTable> table = shopReport(db_, kind, march, today_);
        QVERIFY(table);
        qint64 listed = 0;
        for (const QString& column : {firstColumn, secondColumn}) {
            const RecordCursor groups = db_.query(
                QStringLiteral("select coalesce(%1, ''), count(*) from 维修业务 where 接修日期 >= ? and 接修日期 < ? "
                               "group by coalesce(%1, '')")
                    .arg(column),
                {march.first(), march.next()});
            int rows = 0;
            for (RecordCursor g = groups; !g.isEOF(); g.moveNext(), ++rows) {
                const QString name = g.readText(0).isEmpty() ? QStringLiteral("（未指定）") : g.readText(0);
                int found = -1;
                for (int row = 0; row < table->rowCount(); ++row)
                    if (table->text(row, 1) == name && table->text(row, 0) == categories[column == firstColumn ? 0 : 1])
                        found = row;
                QVERIFY2(found >= 0, qPrintable(name));
                QCOMPARE(table->rows[size_t(found)][2].toLongLong(), g.value(1).toLongLong());
                listed += g.value(1).toLongLong();
            }
        }
        QCOMPARE(listed, 2 * count("select count(*) from 维修业务 where 接修日期 >= ? and 接修日期 < ?",
                                   {march.first(), march.next()}));
        // Job 14 is job 1's serial back after ten days, job 15 job 2's phone and air conditioner; job 16
        // is the same phone with a television, no repeat.
        qint64 repeats = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            repeats += table->rows[size_t(row)][4].toLongLong();
        QCOMPARE(repeats, 4); // two jobs, counted once in each grouping
        if (kind == ReportKind::Appliances) {
            for (int row = 0; row < table->rowCount(); ++row) {
                if (table->text(row, 1) == QStringLiteral("洗衣机"))
                    QCOMPARE(table->text(row, 4), QStringLiteral("1"));
                if (table->text(row, 1) == QStringLiteral("空调")) {
                    QCOMPARE(table->text(row, 4), QStringLiteral("1"));
                    QCOMPARE(table->text(row, 3), QStringLiteral("80.00")); // job 2 settled; 3 cancelled, 15 open
                }
            }
        }
    }

    void ageBandsOpenExactlyTheirJobs()
    {
        const std::optional<ReportTable> table = ageReport(db_, today_);
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), 6);
        // Days since intake by the calendar: on 10 April, 7 April is 3 days back, 3 April 7, 11 March 30.
        const QStringList expected[4][4] = {
            {{"6", "10"}, {}, {}, {}},
            {{"11"}, {"7"}, {}, {}},
            {{"15", "16"}, {"12", "14"}, {"8"}, {}},
            {{}, {"13"}, {}, {"9"}},
        };
        for (int band = 0; band < 4; ++band) {
            QStringList all;
            for (int status = 0; status < 4; ++status) {
                const ListStatement list = table->jobLists.at({band, status + 1});
                QCOMPARE(jobNumbers(db_, list), expected[band][status]);
                QCOMPARE(table->rows[size_t(band)][size_t(status + 1)].toLongLong(), expected[band][status].size());
                all += expected[band][status];
            }
            QCOMPARE(table->rows[size_t(band)][5].toLongLong(), all.size());
            QCOMPARE(jobNumbers(db_, table->jobLists.at({band, 5})).size(), all.size());
        }
        QCOMPARE(table->rows[4][5].toLongLong(), count("select count(*) from 维修业务 where 维修状态 <> 4"));
        QCOMPARE(jobNumbers(db_, table->jobLists.at({4, 5})).size(), table->rows[4][5].toLongLong());
    }

    void parts()
    {
        const std::optional<ReportTable> table =
            shopReport(db_, ReportKind::Parts, ReportPeriod::yearOf(today_), today_);
        QVERIFY(table);
        // Part 1 was used twice (2 in March, 3 in April; the cancelled job's line never left the stock).
        QCOMPARE(table->rowTexts(0).mid(0, 4), (QStringList{"PJ-1", "电容", "X1", "5"}));
        QCOMPARE(table->text(0, 4), QStringLiteral("25")); // 20 + 10 restocked − 5 used
        const int fuses = table->rowOf(QStringLiteral("PJ-2"));
        QCOMPARE(table->text(fuses, 8), QStringLiteral("低于警戒线"));
        QCOMPARE(table->text(table->rowOf(QStringLiteral("PJ-3")), 7), QStringLiteral("111.15"));
        const RecordCursor value = db_.query(QStringLiteral("select total(数量 * 进货价) from 配件管理"));
        QCOMPARE(table->text(table->rowOf(QStringLiteral("合计")), 7), fenText(toFen(value.value(0).toDouble())));
        QVERIFY(table->notes.value(0).contains(QStringLiteral("低于警戒线的配件1种")));
    }

    void textAndCsv()
    {
        const auto table = shopReport(db_, ReportKind::Money, ReportPeriod::monthOf(QDate(2024, 3, 1)), today_);
        QVERIFY(table);
        const QStringList lines = reportCsv(*table).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("项目,金额"));
        QCOMPARE(lines.value(1), QStringLiteral("营业额,210.00"));
        QCOMPARE(lines.value(7), QStringLiteral("利润,23.50"));
        QCOMPARE(lines.size(), 9); // seven rows, the header and the empty rest after the last CR LF
        const QString text = reportText(*table);
        QVERIFY(text.contains(QStringLiteral("进货支出  180.00")));
    }
};

QTEST_GUILESS_MAIN(ReportsTest)
#include "tst_reports.moc"
