/*
 * Settles or cancels the selected job, in both cases after checking that one is selected and
 * asking the user. A settlement then looks at the stored state again, has the detail save its fees
 * and calls settleJob, stopping at the first step that fails. Its result goes out as jobsChanged,
 * also when the job turns out to be settled already or gone, while a cancellation sends
 * jobCancelled with the job's number.
 */
#include "jobs/SettlementPanel.h"

#include "data/DataFailure.h"
#include "data/SoftSettings.h"

#include "jobs/JobDetail.h"
#include "jobs/JobRules.h"
#include "jobs/JobSelection.h"
#include "jobs/JobSettlement.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

SettlementPanel::SettlementPanel(Session& session, JobSelection& selection, JobDetail& detail, QWidget* parent)
    : QWidget(parent), session_(session), selection_(selection), detail_(detail),
      statements_(session.database(), session.loginContext.userName)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    settleButton_ = namedButton(QStringLiteral("按钮_取机"), QStringLiteral("取机结算"), this);
    settleButton_->setFixedSize(68, 80);
    cancelButton_ = namedButton(QStringLiteral("按钮2"), QStringLiteral("取消维修"), this);
    cancelButton_->setFixedSize(67, 80);
    column->addWidget(settleButton_);
    column->addWidget(cancelButton_);
    column->addStretch(1);

    connect(settleButton_, &QPushButton::clicked, this, &SettlementPanel::settle);
    connect(cancelButton_, &QPushButton::clicked, this, &SettlementPanel::cancelJob);
}

void SettlementPanel::settle()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条业务记录！"));
        return;
    }
    // First of three guards against settling twice: this one goes by what the detail shows,
    // isCompleted asks again once the question is answered, and settleJob itself can still report
    // AlreadySettled.
    if (detail_.showsCompletedJob()) {
        session_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        return;
    }
    // Taken once, so the amounts the user confirms are the ones put into the settlement request
    // below.
    const JobDetail::FeeTexts fees = detail_.feeTexts();
    const QString question = settlementQuestion(fees.partsFee, fees.repairFee, fees.serviceFee, fees.total);
    if (!session_.prompts().ask(this, question, settlementQuestionTitle(), Prompts::Icon::Question))
        return;

    // A board loaded before the job was settled elsewhere must not save fees over a settled job.
    const qint64 job = selection_.job();
    if (statements_.isCompleted(job)) {
        session_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        Q_EMIT jobsChanged();
        return;
    }
    // The fees are saved first, on their own; a job whose fees could not be saved is not settled.
    if (!detail_.save())
        return;

    // The warranty days are read at settlement: a change in the settings holds from the next job on.
    const SettlementRequest request{job,
                                    amountOf(fees.repairFee),
                                    amountOf(fees.serviceFee),
                                    QDateTime::currentDateTime(),
                                    session_.loginContext.userName,
                                    SoftSettings(session_.folder().root()).warrantyDays()};
    // Failed and Busy return without a signal, so the board keeps its list. The other outcomes
    // break out to jobsChanged, which makes the board list again.
    switch (settleJob(session_.database(), request)) {
    case SettlementOutcome::Settled:
        break;
    case SettlementOutcome::AlreadySettled:
        session_.prompts().inform(this, QStringLiteral("请勿重复取机！！"));
        break;
    case SettlementOutcome::Failed:
        session_.prompts().inform(this, QStringLiteral("添加数据出错！"));
        return;
    case SettlementOutcome::Gone:
        // Cancelled on another counter meanwhile: it leaves the board.
        session_.prompts().inform(this, QStringLiteral("添加数据出错！"));
        break;
    case SettlementOutcome::Busy:
        session_.prompts().inform(this, failureMessage(DataFailure::Busy));
        return;
    }
    Q_EMIT jobsChanged();
}

void SettlementPanel::cancelJob()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条业务记录！"));
        return;
    }
    // Read before the question opens, so the job named in it is the one cancelled and reported,
    // even if the selection changes meanwhile.
    const qint64 job = selection_.job();
    if (!session_.prompts().ask(this, cancelQuestion(jobCode(QString::number(job)))))
        return;
    const CancelOutcome cancelled = statements_.cancelJob(job);
    if (cancelled == CancelOutcome::Failed || cancelled == CancelOutcome::Busy) {
        session_.prompts().inform(this, cancelled == CancelOutcome::Busy ? failureMessage(DataFailure::Busy)
                                                                         : QStringLiteral("出错了"));
        return;
    }
    Q_EMIT jobCancelled(job);
}

} // namespace qinghe
