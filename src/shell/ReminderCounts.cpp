#include "shell/ReminderCounts.h"

#include "data/TextForms.h"

namespace qinghe {

namespace {

QString count(ShopDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return db.query(sql, values).readFirstColumn();
}

} // namespace

ReminderCounts countReminders(ShopDatabase& db, const QDate& today)
{
    const QVariantList midnight{sqlDate(today)};
    ReminderCounts counts;
    counts.lowStock = count(db, QStringLiteral("select count(*) from 配件管理 where ([警戒线]>[数量])"));
    counts.waiting = count(db, QStringLiteral("select count(*) from 维修业务 where 维修状态=0"));
    counts.overdue =
        count(db, QStringLiteral("select count(*) from 维修业务 where 预约时间<? and 维修状态<>4"), midnight);
    counts.due = count(db, QStringLiteral("select count(*) from 维修业务 where 预约时间=? and 维修状态<>4"), midnight);
    counts.forCollection = count(db, QStringLiteral("select count(*) from 维修业务 where 维修状态=3"));
    return counts;
}

ListStatement reminderList(Reminder reminder, const QDate& today)
{
    const QVariantList midnight{sqlDate(today)};
    switch (reminder) {
    case Reminder::LowStock:
        return {QStringLiteral("select * from 配件管理 where ([警戒线]>[数量])"), {}};
    case Reminder::Waiting:
        return {QStringLiteral("select * from 维修业务 where 维修状态=0"), {}};
    case Reminder::Overdue:
        return {QStringLiteral("select * from 维修业务 where 预约时间<?"), midnight};
    case Reminder::Due:
        return {QStringLiteral("select * from 维修业务 where 预约时间=?"), midnight};
    case Reminder::ForCollection:
        break;
    }
    return {QStringLiteral("select * from 维修业务 where 维修状态=3"), {}};
}

} // namespace qinghe
