#include "shell/ReminderCounts.h"

#include "data/TextForms.h"

namespace qinghe {

namespace {

QString count(ShopDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return db.query(sql, values).readFirstColumn();
}

} // namespace

namespace {

// Each reminder's jobs: the count counts exactly what the list lists. Appointments are ranges on the
// stored date text, which the appointment index answers.
const QString kOverdueJobs = QStringLiteral("from 维修业务 where 预约时间<? and 维修状态<>4");
const QString kDueJobs = QStringLiteral("from 维修业务 where 预约时间>=? and 预约时间<? and 维修状态<>4");

QVariantList overdueValues(const QDate& today) { return {sqlDate(today)}; }
QVariantList dueValues(const QDate& today) { return {sqlDate(today), sqlDate(today.addDays(1))}; }

} // namespace

ReminderCounts countReminders(ShopDatabase& db, const QDate& today)
{
    ReminderCounts counts;
    counts.lowStock = count(db, QStringLiteral("select count(*) from 配件管理 where ([警戒线]>[数量])"));
    counts.waiting = count(db, QStringLiteral("select count(*) from 维修业务 where 维修状态=0"));
    counts.overdue = count(db, QStringLiteral("select count(*) ") + kOverdueJobs, overdueValues(today));
    counts.due = count(db, QStringLiteral("select count(*) ") + kDueJobs, dueValues(today));
    counts.forCollection = count(db, QStringLiteral("select count(*) from 维修业务 where 维修状态=3"));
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
