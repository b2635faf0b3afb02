#include "reminders/ReminderCounts.h"

#include "data/SchemaNames.h"
#include "data/TextForms.h"

namespace qinghe {

ListStatement reminderList(Reminder reminder, const QDate& today)
{
    // Appointments are ranges on the stored date text; the unfinished jobs' own appointment index (a
    // partial index on 维修状态<>4) answers the overdue and due jobs without reading the finished history.
    const QString jobs = schema::Jobs::table;
    switch (reminder) {
    case Reminder::LowStock:
        return {schema::Parts::table, Condition::test(QStringLiteral("([警戒线]>[数量])")), QString()};
    case Reminder::Waiting:
        return {jobs, Condition::test(QStringLiteral("维修状态=0")), QString()};
    case Reminder::Overdue:
        return {jobs, Condition::test(QStringLiteral("预约时间<? and 维修状态<>4"), {sqlDate(today)}), QString()};
    case Reminder::Due:
        return {jobs,
                Condition::test(QStringLiteral("预约时间>=? and 预约时间<? and 维修状态<>4"),
                                {sqlDate(today), sqlDate(today.addDays(1))}),
                QString()};
    case Reminder::ForCollection:
        break;
    }
    return {jobs, Condition::test(QStringLiteral("维修状态=3")), QString()};
}

ReminderCounts countReminders(ShopDatabase& db, const QDate& today)
{
    const auto count = [&db, &today](Reminder reminder) {
        const ListStatement list = reminderList(reminder, today);
        return db.query(list.select(QStringLiteral("count(*)")), list.values()).readFirstColumn();
    };
    ReminderCounts counts;
    counts.lowStock = count(Reminder::LowStock);
    counts.waiting = count(Reminder::Waiting);
    counts.overdue = count(Reminder::Overdue);
    counts.due = count(Reminder::Due);
    counts.forCollection = count(Reminder::ForCollection);
    return counts;
}

} // namespace qinghe
