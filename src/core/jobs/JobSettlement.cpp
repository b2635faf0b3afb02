#include "jobs/JobSettlement.h"

#include "data/BusyRetry.h"
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/JobWarranty.h"
#include "jobs/RepairStatements.h"

#include <algorithm>

namespace qinghe {

namespace {

SettlementOutcome settleOnce(ShopDatabase& db, const SettlementRequest& request)
{
    RepairStatements statements(db, request.user);
    TransactionGuard transaction(db);
    if (!transaction.started() || !db.holdName(RepairStatements::jobTurn(request.job)))
        return SettlementOutcome::Failed;

    // The stored status decides, not what a board showed when it was loaded.
    const std::optional<JobParties> parties = statements.jobParties(request.job);
    if (!parties)
        return db.failure() == DataFailure::None ? SettlementOutcome::Gone : SettlementOutcome::Failed;
    const QDateTime completedAt(request.when.date(), QTime(request.when.time().hour(), request.when.time().minute()));
    const WriteResult completed = statements.completeJob(request.job, completedAt);
    if (!completed)
        return completed.refused() && statements.isCompleted(request.job) ? SettlementOutcome::AlreadySettled
                                                                          : SettlementOutcome::Failed;

    // The earnings come from the lines as stored; the part grid shows the same figures.
    const std::optional<std::vector<StoredPartLine>> lines = statements.partLines(request.job);
    if (!lines)
        return SettlementOutcome::Failed;
    std::vector<PartLine> margins;
    for (const StoredPartLine& line : *lines)
        margins.push_back({double(line.quantity), line.total, line.purchasePrice});
    const IncomeEntry income{incomeVoucher(request.when.date(), request.job),
                             request.when.date(),
                             parties->customer,
                             jobEarnings(margins, request.repairFee, request.serviceFee),
                             QString::number(request.job),
                             parties->technician};
    if (!statements.insertIncome(income))
        return SettlementOutcome::Failed;

    // Every counter takes the parts in the same order (by part number), so two settlements sharing
    // parts wait for each other instead of each holding what the other needs.
    std::vector<StoredPartLine> byPart = *lines;
    std::stable_sort(byPart.begin(), byPart.end(),
                     [](const StoredPartLine& a, const StoredPartLine& b) { return a.part < b.part; });
    for (const StoredPartLine& line : byPart) {
        if (line.deducted)
            continue; // taken out of the stock once, never again
        // Each deduction must reach exactly one part and one line: a part deleted meanwhile fails the lot.
        if (!statements.takeFromStock(line.part, line.quantity) || !statements.markDeducted(line.line))
            return SettlementOutcome::Failed;
    }

    QString said = QStringLiteral("入账 ") + numberText(income.amount);
    if (request.warrantyDays > 0) {
        const QDate end = JobWarranty::endOf(request.when.date(), request.warrantyDays);
        if (!JobWarranty(db).keepEnd(request.job, end))
            return SettlementOutcome::Failed;
        said += QStringLiteral("；保修至 ") + end.toString(Qt::ISODate);
    }
    if (!JobHistory(db).record(request.job, request.user, JobEvent::Settled, said, QString(), request.when))
        return SettlementOutcome::Failed;
    return transaction.commit() ? SettlementOutcome::Settled : SettlementOutcome::Failed;
}

} // namespace

SettlementOutcome settleJob(ShopDatabase& db, const SettlementRequest& request)
{
    bool busy = false;
    const SettlementOutcome outcome = retryWhenBusy(
        db, [&] { return settleOnce(db, request); }, &busy);
    return busy ? SettlementOutcome::Busy : outcome;
}

} // namespace qinghe
