// The reminder counts, the board's status filters and its searches are written so an index answers them;
// each must give exactly the rows of the plain statement it stands for, whatever odd values a shop's
// table holds (no status, a status outside 0 to 4, no appointment, appointments around midnight).
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/RepairStatements.h"
#include "kit/TestDatabase.h"
#include "reminders/ReminderCounts.h"

#include <QTest>

using namespace qinghe;

namespace {

const QDate kToday(2024, 3, 5);

// Every column of every row, in the statement's order.
QList<QStringList> rowsOf(RecordCursor rows)
{
    QList<QStringList> all;
    for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
        QStringList row;
        for (int c = 0; c < rows.columnCount(); ++c)
            row << rows.readText(c);
        all << row;
    }
    return all;
}

// The board's condition as the boxes were first written: one "维修状态=n" per checked box, in the
// order 0, 1, 2, 4, 3, joined by "or".
QString plainStatusCondition(const std::array<bool, 5>& checked)
{
    QStringList terms;
    for (int status : {0, 1, 2, 4, 3})
        if (checked[size_t(status)])
            terms << QStringLiteral("维修状态=%1").arg(status);
    return terms.join(QStringLiteral(" or "));
}

} // namespace

class StatusStatementsTest : public QObject {
    Q_OBJECT

    // One shop per engine, filled the first time a test of that engine's row asks for it.
    struct Shop {
        testkit::TestDatabase made;
        ShopDatabase db;
        bool filled = false;
    };
    Shop shops_[2];

    ShopDatabase& db() { return shops_[int(testkit::currentEngine())].db; }

    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return db().query(sql, values).value(0).toLongLong();
    }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        Shop& shop = shops_[int(testkit::currentEngine())];
        if (shop.filled)
            return;
        QVERIFY(shop.made.openFresh(shop.db, testkit::currentEngine()));
        fill();
        shop.filled = !QTest::currentTestFailed();
    }

private:
    void fill()
    {
        // Every odd status against every appointment around today, under scattered, distinct job numbers.
        QVariantList statuses{QVariant(), 0, 1, 2, 3, 4, 7, -1};
        // Only the file keeps what is not a whole number in the status column; the server's column refuses it.
        if (db().engine() == Engine::File)
            statuses << 2.5 << QStringLiteral("待定");
        statuses << QVariant(4.0);
        const QVariant appointments[] = {
            QVariant(), // no appointment
            QDateTime(kToday, QTime(0, 0)),
            QDateTime(kToday, QTime(10, 0)),
            QDateTime(kToday, QTime(23, 59, 59)),
            QDateTime(kToday.addDays(-1), QTime(23, 59)),
            QDateTime(kToday.addDays(1), QTime(0, 0)),
            QDateTime(kToday.addYears(-3), QTime(9, 30)),
            QDateTime(kToday.addDays(40), QTime(8, 0)),
        };
        TransactionGuard transaction(db());
        int n = 0;
        for (const QVariant& status : statuses)
            for (const QVariant& appointment : appointments) {
                ++n;
                QVERIFY(
                    db().write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态, 预约时间) values (?, ?, ?)"),
                               {(n * 37) % 1000, status, appointment}));
            }
        // Enough completed and waiting jobs that the board's page of 100 cuts through them.
        for (int i = 0; i < 240; ++i)
            QVERIFY(db().write(
                QStringLiteral("insert into 维修业务 (业务编号, 维修状态, 预约时间, 客户名称) values (?, ?, ?, ?)"),
                {1000 + (i * 7919) % 240, i % 3 == 0 ? 0 : 4, QDateTime(kToday.addDays(i % 5 - 3), QTime(i % 24, 0)),
                 QStringLiteral("王%1").arg(i % 17)}));
        QVERIFY(transaction.commit());
    }

private Q_SLOTS:
    void reminderCountsKeepTheirRows_data()
    {
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QVariantList>("values");
        const QVariantList none;
        const QVariantList today{sqlDate(kToday)};
        const QVariantList todayRange{sqlDate(kToday), sqlDate(kToday.addDays(1))};
        QTest::newRow("waiting") << int(Reminder::Waiting) << "select count(*) from 维修业务 where 维修状态=0" << none;
        QTest::newRow("overdue") << int(Reminder::Overdue)
                                 << "select count(*) from 维修业务 where 预约时间<? and 维修状态<>4" << today;
        QTest::newRow("due") << int(Reminder::Due)
                             << "select count(*) from 维修业务 where 预约时间>=? and 预约时间<? and 维修状态<>4"
                             << todayRange;
        QTest::newRow("for collection") << int(Reminder::ForCollection)
                                        << "select count(*) from 维修业务 where 维修状态=3" << none;
    }

    void reminderCountsKeepTheirRows()
    {
        QFETCH(int, reminder);
        QFETCH(QString, plain);
        QFETCH(QVariantList, values);
        const ListStatement list = reminderList(Reminder(reminder), kToday);
        const qint64 expected = count(plain, values);
        QVERIFY(expected > 0);
        QCOMPARE(count(list.select(QStringLiteral("count(*)")), list.values()), expected);
        // The list the label opens holds the same jobs.
        QCOMPARE(qint64(rowsOf(db().query(list.sql(), list.values())).size()), expected);
        // And the counts the main window shows are these.
        const ReminderCounts shown = countReminders(db(), kToday);
        const QString texts[] = {shown.lowStock, shown.waiting, shown.overdue, shown.due, shown.forCollection};
        QCOMPARE(texts[reminder], QString::number(expected));
    }

    void boardFiltersKeepTheirRows_data()
    {
        QTest::addColumn<int>("boxes"); // bit n: the box of status n is checked
        for (int boxes = 0; boxes < 32; ++boxes)
            QTest::addRow("boxes %d%d%d%d%d", boxes & 1, (boxes >> 1) & 1, (boxes >> 2) & 1, (boxes >> 3) & 1,
                          (boxes >> 4) & 1)
                << boxes;
    }

    void boardFiltersKeepTheirRows()
    {
        QFETCH(int, boxes);
        std::array<bool, 5> checked{};
        for (int status = 0; status < 5; ++status)
            checked[size_t(status)] = (boxes >> status) & 1;
        const QString plain = plainStatusCondition(checked);
        const QString where = plain.isEmpty() ? QString() : QStringLiteral(" where ") + plain;

        PageLoad page = RepairStatements(db()).boardPage(statusFilterCondition(checked));
        QCOMPARE(page.total, count(QStringLiteral("select count(*) from 维修业务") + where));
        // The same 100 lowest job numbers (all distinct here), row for row.
        QCOMPARE(rowsOf(page.rows), rowsOf(db().query(QStringLiteral("select * from 维修业务") + where +
                                                      QStringLiteral(" order by 业务编号 limit 100"))));
    }

    void jobSearchesKeepTheirRows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("pattern");
        for (const QString& column : jobSearchFields())
            for (const char* pattern : {"%1%", "%王1%", "%"})
                QTest::addRow("%s %s", qPrintable(column), pattern) << column << QString::fromUtf8(pattern);
    }

    // A search through a column's own index lists the jobs of the plain search, in the same order.
    void jobSearchesKeepTheirRows()
    {
        QFETCH(QString, column);
        QFETCH(QString, pattern);
        const std::optional<ListStatement> search = RepairStatements::searchJobs(column, pattern);
        QVERIFY(search);
        QCOMPARE(
            rowsOf(db().query(search->sql(), search->values())),
            rowsOf(db().query(QStringLiteral("select * from 维修业务 where [%1] like ? order by 流水号").arg(column),
                              {pattern})));
    }
};

QTEST_GUILESS_MAIN(StatusStatementsTest)
#include "tst_statusstatements.moc"
