#pragma once

#include "data/ListStatement.h"
#include "data/ShopDatabase.h"

#include <QDate>

namespace qinghe {

// Today's five reminders: the statements behind the main window's counts and behind the lists
// their labels open; each list shows exactly the jobs its count counts. An unfinished job is due
// when its appointment falls on today at any hour, and overdue when it fell on an earlier day.
enum class Reminder { LowStock, Waiting, Overdue, Due, ForCollection };

struct ReminderCounts {
    QString lowStock, waiting, overdue, due, forCollection; // count texts, empty when a count failed
};

// Each count counts the rows of its reminder's list.
ReminderCounts countReminders(ShopDatabase& db, const QDate& today);
// The list a reminder label opens, in the engine's order.
ListStatement reminderList(Reminder reminder, const QDate& today);

} // namespace qinghe
