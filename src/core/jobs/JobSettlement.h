#pragma once

#include <QDateTime>

namespace qinghe {

class ShopDatabase;

// What the counter hands over when a customer collects an appliance: the job, the two fees as saved
// with the job (the parts are read from the job's stored lines), and the moment of collection.
struct SettlementRequest {
    qint64 job = 0;
    double repairFee = 0;
    double serviceFee = 0;
    QDateTime when;
};

enum class SettlementOutcome {
    Settled,
    AlreadySettled, // the stored job is completed already: nothing was written
    Failed,         // a statement failed, or a part line's part no longer exists: all rolled back
    Gone,           // no job of that number (cancelled on another counter): nothing was written
    Busy,           // other counters kept holding the same job or parts, attempt after attempt: all rolled back
};

// Settles a job in one transaction: completes it (only if it is not completed yet), books its
// earnings as income, and takes every part line not yet deducted out of the stock and marks it.
// Either all of it is stored or none of it. Two counters settling one job at the same moment: one
// settles it, the other finds it completed.
SettlementOutcome settleJob(ShopDatabase& db, const SettlementRequest& request);

enum class CancelOutcome {
    Cancelled,
    Gone, // cancelled already (on another counter): what was left of it, if anything, is deleted
    Failed,
    Busy,
};

// Deletes a job with its fees and part lines, all or nothing (left-over lines would reappear under a
// job later given the same number), whatever its status.
CancelOutcome cancelRepairJob(ShopDatabase& db, qint64 job);

} // namespace qinghe
