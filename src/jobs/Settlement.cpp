// Settlement (取机结算) and cancellation (取消维修) of the job selected on the board.
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/JobSettlement.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QLabel>
#include <QLineEdit>

namespace qinghe {

void RepairWindow::settle()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条业务记录！"));
        return;
    }
    if (selectedStatusText() == jobStatusLabel(JobStatus::Completed)) {
        program_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        return;
    }
    const QString question =
        settlementQuestion(partsFee_->text(), repairFee_->text(), serviceFee_->text(), total_->text());
    if (!program_.prompts().ask(this, question, settlementQuestionTitle(), Prompts::Icon::Question))
        return;

    // A board loaded before the job was settled elsewhere must not save fees over a settled job.
    const qint64 job = selectedJob();
    if (statements_.isCompleted(job)) {
        program_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        reloadFromFilters();
        return;
    }
    // The fees are saved first, on their own; a job whose fees could not be saved is not settled.
    if (!saveDetail())
        return;

    const SettlementRequest request{job, amountOf(repairFee_->text()), amountOf(serviceFee_->text()),
                                    QDateTime::currentDateTime()};
    switch (settleJob(program_.database(), request)) {
    case SettlementOutcome::Settled:
        break;
    case SettlementOutcome::AlreadySettled:
        program_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        break;
    case SettlementOutcome::Failed:
        program_.prompts().inform(this, QStringLiteral("添加数据出错！"));
        return;
    }
    reloadFromFilters();
}

void RepairWindow::cancelJob()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条业务记录！"));
        return;
    }
    const int row = board_->currentShopRow();
    if (!program_.prompts().ask(this, cancelQuestion(board_->text(row, 0))))
        return;
    const qint64 job = selectedJob();
    // The job goes with its fees and parts or not at all: left-over rows would reappear under a
    // job that is later given the same number.
    bool cancelled = false;
    {
        TransactionGuard transaction(program_.database());
        cancelled = transaction.started() && statements_.deleteJob(job) && statements_.deleteFees(job) &&
                    statements_.deleteParts(job) && transaction.commit();
    }
    if (!cancelled) {
        program_.prompts().inform(this, QStringLiteral("出错了"));
        return;
    }
    board_->removeRow(row);
}

} // namespace qinghe
