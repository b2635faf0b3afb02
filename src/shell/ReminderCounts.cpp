#include "shell/ReminderCounts.h"

#include "data/TextForms.h"

namespace qinghe {

namespace {

// Each reminder's rows, as "from … where …" with its values: the count counts exactly what the list
// lists. Appointments are ranges on the stored date text; the unfinished jobs' own appointment index
// (a partial index on 维修状态<>4) answers both without reading the shop's finished history.
ListStatement reminderRows(Reminder reminder, const QDate& today)
{
    switch (reminder) {
    case Reminder::LowStock:
        return {QStringLiteral("from 配件管理 where ([警戒线]>[数量])"), {}};
    case Reminder::Waiting:
        return {QStringLiteral("from 维修业务 where 维修状态=0"), {}};
    case Reminder::Overdue:
        return {QStringLiteral("from 维修业务 where 预约时间<? and 维修状态<>4"), {sqlDate(today)}};
    case Reminder::Due:
        return {QStringLiteral("from 维修业务 where 预约时间>=? and 预约时间<? and 维修状态<>4"),
                {sqlDate(today), sqlDate(today.addDays(1))}};
    case Reminder::ForCollection:
        break;
    }
    return {QStringLiteral("from 维修业务 where 维修状态=3"), {}};
}

} // namespace

ListStatement reminderCount(Reminder reminder, const QDate& today)
{
    ListStatement rows = reminderRows(reminder, today);
    rows.sql.prepend(QStringLiteral("select count(*) "));
    return rows;
}

ListStatement reminderList(Reminder reminder, const QDate& today)
{
    ListStatement rows = reminderRows(reminder, today);
    rows.sql.prepend(QStringLiteral("select * "));
    return rows;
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

} // namespace qinghe
