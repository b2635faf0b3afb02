#pragma once

#include "data/ListStatement.h"
#include "data/ShopDatabase.h"
#include "jobs/JobHistory.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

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

// A job's customer and technician as stored; settlement books them with the income.
struct JobParties {
    QString customer;
    QString technician;
};

// One stored part line of a job, as settlement reads it.
struct StoredPartLine {
    qint64 line = 0; // the row's own key
    qint64 part = 0;
    qint64 quantity = 0;
    double total = 0;
    double purchasePrice = 0;
    bool deducted = false;
};

// A part line's figures as stored, to show again after a refused edit, and whether settlement has
// taken it out of the stock.
struct PartLineFigures {
    QString quantity;
    QString price;
    QString total;
    bool deducted = false;
};

// Every statement of the repair workbench. Values are bound; the texts hold only names, fixed terms
// and the condition the board builds from its own filter boxes. Each write of a job's data writes
// its history line, as `user`, in the same transaction (the caller's when one is open): a change
// whose line cannot be stored is not made.
enum class CancelOutcome {
    Cancelled,
    Gone, // cancelled already (on another counter): what was left of it, if anything, is deleted
    Failed,
    Busy,
};

class RepairStatements {
public:
    explicit RepairStatements(ShopDatabase& db, QString user = QString()) : db_(db), user_(std::move(user)) {}

    // The name counters take turns on (ShopDatabase::holdName) for what must not cross on one job:
    // cancelling it, settling it, picking a part into it.
    static QString jobTurn(qint64 job) { return QStringLiteral("维修业务:%1").arg(job); }

    // The board: the jobs of the checked statuses (statusFilterCondition), by job number.
    PageLoad boardPage(const Condition& statuses);
    // Jobs whose `column` (one of the board's search fields) is LIKE the pattern, oldest first;
    // nothing for a column that is not a search field.
    static std::optional<ListStatement> searchJobs(const QString& column, const QString& pattern);
    RecordCursor job(qint64 number);

    // The detail.
    RecordCursor fees(qint64 job);
    RecordCursor parts(qint64 job);
    int feeRowCount(qint64 job);
    // The job's one fee row: inserted only while the job exists and has none (false otherwise),
    // updated only where it is stored (false when no row changed).
    bool insertFees(qint64 job, const FeeValues& fees);
    bool updateFees(qint64 job, const FeeValues& fees);
    // False as well when the job is gone.
    bool updateCause(qint64 job, const QString& cause);
    // Sets a status other than completed; refused when the stored job is completed or gone.
    WriteResult updateStatus(qint64 job, int status);
    bool isCompleted(qint64 job);
    // False as well when the job is gone.
    bool updateWarranty(qint64 job, const QString& warranty);
    // Whether the stock holds fewer than `quantity` of the part.
    bool exceedsStock(qint64 part, double quantity);
    // Changes a line not yet deducted; false also when it is deducted or gone.
    bool updatePartLine(qint64 job, qint64 part, qint64 quantity, double price, double total);
    std::optional<PartLineFigures> partLineFigures(qint64 job, qint64 part);
    // Adds a part line with quantity 0; refused when the job or the part is gone or the job lists
    // the part already.
    WriteResult insertPart(qint64 job, qint64 part, const QString& name, const QString& model,
                           const QVariant& salePrice, const QVariant& purchasePrice);
    bool deletePart(qint64 job, qint64 part);

    // Settlement, inside the caller's transaction. Each write succeeds only when it changed exactly
    // the one row it is meant for; completing is refused for a job completed already or gone.
    std::optional<JobParties> jobParties(qint64 job);
    WriteResult completeJob(qint64 job, const QDateTime& when);
    // The job's lines in the order they were added; nullopt when they cannot be read.
    std::optional<std::vector<StoredPartLine>> partLines(qint64 job);
    bool insertIncome(const IncomeEntry& entry);
    bool takeFromStock(qint64 part, qint64 quantity);
    bool markDeducted(qint64 line);

    // Cancellation: the job goes with its fees, parts and warranty, or not at all; its history stays,
    // with a line that keeps the job's last state. Two counters cancelling, or one settling while the
    // other cancels, take turns on the job.
    CancelOutcome cancelJob(qint64 job);
    WriteResult deleteJob(qint64 job);
    bool deleteFees(qint64 job);
    bool deleteParts(qint64 job);

private:
    // The job's last state: its row, fee row and part lines, as JSON; empty when it cannot be read.
    QString snapshot(qint64 job, QString* summary);
    bool record(qint64 job, JobEvent event, const QString& text);
    // One text column of the job (a name of this class's own), with its line when it changed.
    bool updateJobText(qint64 job, const QString& column, const QString& value);

    // A write to a job's lines with its history line, in one transaction (the caller's when one is
    // open); on a server shop it takes its turn on the job (jobTurn).
    WriteResult onJob(qint64 job, const std::function<WriteResult()>& write);
    ShopDatabase& db_;
    QString user_;
};

} // namespace qinghe
