#pragma once

#include "data/JobRecord.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qinghe {

class ShopDatabase;

// A job's fee row: the amounts in the shop's number text (empty where the row holds none), and the
// total as stored for the amount in capitals.
struct DocumentFees {
    QString partsFee;
    QString repairFee;
    QString serviceFee;
    QString total;
    QVariant totalAmount;
    QString remark;
};

// The reads of the job documents, on the shop database; the job number is bound.
class DocumentStatements {
public:
    explicit DocumentStatements(ShopDatabase& db) : db_(db) {}

    std::optional<JobRecord> loadJob(qint64 number);
    // Nothing when the job has no fee row.
    std::optional<DocumentFees> loadFees(qint64 job);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
