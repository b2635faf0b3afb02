#include "shell/ReminderCounts.h"

#include "data/TextForms.h"

namespace qinghe {

namespace {

// Each reminder's jobs: the count counts exactly what the list lists. Appointments are ranges on the
// stored date text.
const QString kOverdueJobs = QStringLiteral("from 维修业务 where 预约时间<? and 维修状态<>4");
const QString kDueJobs = QStringLiteral("from 维修业务 where 预约时间>=? and 预约时间<? and 维修状态<>4");

// The same jobs for the counts, in a form the status index answers: "<>4" is the two ranges either side
// of 4 (so NULL stays out and a stray 7 stays in), and the unary "+" keeps the planner off the
// appointment index, which would walk every earlier appointment of the shop's history. The work is
// then bounded by the unfinished jobs, not by the table.
const QString kUnfinished = QStringLiteral("(维修状态<4 or 维修状态>4)");
const QString kOverdueCount =
    QStringLiteral("select count(*) from 维修业务 where ") + kUnfinished + QStringLiteral(" and +预约时间<?");
const QString kDueCount = QStringLiteral("select count(*) from 维修业务 where ") + kUnfinished +
                          QStringLiteral(" and +预约时间>=? and +预约时间<?");

QVariantList overdueValues(const QDate& today) { return {sqlDate(today)}; }
QVariantList dueValues(const QDate& today) { return {sqlDate(today), sqlDate(today.addDays(1))}; }

} // namespace

ListStatement reminderCount(Reminder reminder, const QDate& today)
{
    switch (reminder) {
    case Reminder::LowStock:
        return {QStringLiteral("select count(*) from 配件管理 where ([警戒线]>[数量])"), {}};
    case Reminder::Waiting:
        return {QStringLiteral("select count(*) from 维修业务 where 维修状态=0"), {}};
    case Reminder::Overdue:
        return {kOverdueCount, overdueValues(today)};
    case Reminder::Due:
        return {kDueCount, dueValues(today)};
    case Reminder::ForCollection:
        break;
    }
    return {QStringLiteral("select count(*) from 维修业务 where 维修状态=3"), {}};
}

ReminderCounts countReminders(ShopDatabase& db, const QDate& today)
{
    const auto count = [&db, &today](Reminder reminder) {
        const ListStatement statement = reminderCount(reminder, today);
        return db.query(statement.sql, statement.values).readFirstColumn();
    };
    ReminderCounts counts;
    counts.lowStock = count(Reminder::LowStock);
    counts.waiting = count(Reminder::Waiting);
    counts.overdue = count(Reminder::Overdue);
    counts.due = count(Reminder::Due);
    counts.forCollection = count(Reminder::ForCollection);
    return counts;
}

ListStatement reminderList(Reminder reminder, const QDate& today)
{
    switch (reminder) {
    case Reminder::LowStock:
        return {QStringLiteral("select * from 配件管理 where ([警戒线]>[数量])"), {}};
    case Reminder::Waiting:
        return {QStringLiteral("select * from 维修业务 where 维修状态=0"), {}};
    case Reminder::Overdue:
        return {QStringLiteral("select * ") + kOverdueJobs, overdueValues(today)};
    case Reminder::Due:
        return {QStringLiteral("select * ") + kDueJobs, dueValues(today)};
    case Reminder::ForCollection:
        break;
    }
    return {QStringLiteral("select * from 维修业务 where 维修状态=3"), {}};
}

} // namespace qinghe
