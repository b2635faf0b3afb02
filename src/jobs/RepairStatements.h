#pragma once

#include "data/ShopDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qinghe {

// The fees of a job as the detail holds them; amounts already checked to be numbers.
struct FeeValues {
    double partsFee = 0;
    double repairFee = 0;
    double serviceFee = 0;
    double total = 0;
    QString remark;
};

// The income entry a settlement books for a job.
struct IncomeEntry {
    QString voucher;
    QDate day;
    QString customer;
    double amount = 0;
    QString jobNumber;
    QString technician;
};

// Every statement of the repair workbench. Values are bound; the texts hold only names, fixed terms
// and the condition the board builds from its own filter boxes.
class RepairStatements {
public:
    explicit RepairStatements(ShopDatabase& db) : db_(db) {}

    // The board.
    PageLoad boardPage(const QString& statusCondition);
    // Jobs whose `column` (one of the board's search fields) is LIKE the pattern.
    RecordCursor searchJobs(const QString& column, const QString& pattern);
    RecordCursor job(qint64 number);

    // The detail.
    RecordCursor fees(qint64 job);
    RecordCursor parts(qint64 job);
    int feeRowCount(qint64 job);
    bool insertFees(qint64 job, const FeeValues& fees);
    bool updateFees(qint64 job, const FeeValues& fees);
    bool updateCause(qint64 job, const QString& cause);
    bool updateStatus(qint64 job, int status);
    bool updateWarranty(qint64 job, const QString& warranty);
    // Whether the stock holds fewer than `quantity` of the part.
    bool exceedsStock(qint64 part, double quantity);
    bool updatePartLine(qint64 job, qint64 part, double quantity, double price, double total);
    bool insertPart(qint64 job, qint64 part, const QString& name, const QString& model, const QVariant& salePrice,
                    const QVariant& purchasePrice);
    bool deletePart(qint64 job, qint64 part);

    // Settlement, inside the caller's transaction.
    bool completeJob(qint64 job, const QDateTime& when);
    bool insertIncome(const IncomeEntry& entry);
    bool takeFromStock(qint64 part, double quantity);
    bool markDeducted(qint64 job, qint64 part);

    // Cancellation.
    bool deleteJob(qint64 job);
    bool deleteFees(qint64 job);
    bool deleteParts(qint64 job);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
