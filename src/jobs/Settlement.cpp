// Settlement (取机结算) and cancellation (取消维修) of the job selected on the board.
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QLabel>
#include <QLineEdit>

namespace qinghe {

namespace {

// Board columns a settlement books with the income.
constexpr int kCustomerColumn = 3;
constexpr int kTechnicianColumn = 12;

} // namespace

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

    // The fees are saved on their own (with their own messages); the settlement goes on either way.
    saveDetail();

    const qint64 job = selectedJob();
    std::vector<PartLine> lines;
    struct Deduction {
        qint64 part;
        double quantity;
    };
    std::vector<Deduction> deductions;
    for (int row = 1; row < parts_->rowCount(); ++row) {
        const double quantity = amountOf(parts_->text(row, 3));
        lines.push_back({quantity, amountOf(parts_->text(row, 5)), amountOf(parts_->text(row, 6))});
        // A part already taken out of the stock is never taken out again.
        if (parts_->text(row, 7) == notDeducted())
            deductions.push_back({stripCodePrefix(parts_->text(row, 0)).toLongLong(), quantity});
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime completedAt(now.date(), QTime(now.time().hour(), now.time().minute()));
    const IncomeEntry income{incomeVoucher(now.date(), job),
                             now.date(),
                             selectedBoardText(kCustomerColumn),
                             jobEarnings(lines, amountOf(repairFee_->text()), amountOf(serviceFee_->text())),
                             QString::number(job),
                             selectedBoardText(kTechnicianColumn)};

    // Completion, income and stock stand or fall together.
    bool settled = false;
    {
        TransactionGuard transaction(program_.database());
        settled =
            transaction.started() && statements_.completeJob(job, completedAt) && statements_.insertIncome(income);
        for (const Deduction& d : deductions) {
            if (!settled)
                break;
            settled = statements_.takeFromStock(d.part, d.quantity) && statements_.markDeducted(job, d.part);
        }
        settled = settled && transaction.commit();
    }
    if (!settled) {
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
