#pragma once

#include <QDateTime>
#include <QString>

namespace qinghe {

class ShopDatabase;

// What the counter hands over when a customer collects an appliance: the job, the two fees as saved
// with the job (the parts are read from the job's stored lines), and the moment of collection.
struct SettlementRequest {
    qint64 job = 0;
    double repairFee = 0;
    double serviceFee = 0;
    QDateTime when;
    QString user;          // who settles, for the job's history
    int warrantyDays = 90; // the shop's warranty on a repair from the day of collection; 0: none
};

enum class SettlementOutcome {
    Settled,
    AlreadySettled, // the stored job is completed already: nothing was written
    Failed,         // a statement failed, or a part line's part no longer exists: all rolled back
    Gone,           // no job of that number (cancelled on another counter): nothing was written
    Busy,           // other counters kept holding the same job or parts, attempt after attempt: all rolled back
};

// Settles a job in one transaction: completes it (only if it is not completed yet), books its
// earnings as income, takes every part line not yet deducted out of the stock and marks it, keeps
// the end of the repair's warranty and writes the history line. Either all of it is stored or none of
// it. Two counters settling one job at the same moment: one settles it, the other finds it completed.
SettlementOutcome settleJob(ShopDatabase& db, const SettlementRequest& request);

} // namespace qinghe
