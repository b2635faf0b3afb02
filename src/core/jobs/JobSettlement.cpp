#include "jobs/JobSettlement.h"

#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/JobWarranty.h"
#include "jobs/RepairStatements.h"

namespace qinghe {

SettlementOutcome settleJob(ShopDatabase& db, const SettlementRequest& request)
{
    RepairStatements statements(db, request.user);
    TransactionGuard transaction(db);
    if (!transaction.started())
        return SettlementOutcome::Failed;

    // The stored status decides, not what a board showed when it was loaded.
    const std::optional<JobParties> parties = statements.jobParties(request.job);
    if (!parties)
        return SettlementOutcome::Failed;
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

    for (const StoredPartLine& line : *lines) {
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

} // namespace qinghe
