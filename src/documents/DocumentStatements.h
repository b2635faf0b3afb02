#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace qinghe {

class ShopDatabase;

// A job as its documents print it. Times are invalid where the row holds none.
struct DocumentJob {
    qint64 number = 0;
    QDateTime intakeTime;
    QDateTime appointment;
    QDateTime completedAt;
    QString customerName;
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString brand;
    QString appliance;
    QString model;
    QString appearance;
    QString accessories;
    QString warranty;
    QString fault;
};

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

    std::optional<DocumentJob> loadJob(qint64 number);
    // Nothing when the job has no fee row.
    std::optional<DocumentFees> loadFees(qint64 job);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
