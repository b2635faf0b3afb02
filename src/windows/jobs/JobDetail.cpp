/*
 * Shows the selected job and writes back what the user changes in it. A change of selection runs
 * showSelectedJob(), which reads the job and its fees afresh; the parts fee arrives separately
 * through showPartsFee(). Status and warranty are stored as soon as they are chosen, while fees,
 * fee remark and cause wait for save(). shownStatus_ keeps the status as read, and the status list
 * falls back to it when a choice stores nothing. showingJob_ silences the total while the program
 * fills the boxes, and refreshing_ suppresses the balloon when the same job is merely shown again.
 */
#include "jobs/JobDetail.h"

#include "data/TextForms.h"
#include "jobs/FollowUpWindow.h"
#include "jobs/JobHistoryWindow.h"
#include "jobs/JobSelection.h"
#include "masterdata/BasicInfoWindow.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace qinghe {

namespace {

// A label that shows a value rather than a caption.
QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText); // a stored serial number is shown as written, never as markup
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(60);
    return label;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent, bool readOnly = false)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(readOnly);
    return edit;
}

// Shows a stored text even if the list lacks it. "保内" is found and selected; an unlisted word
// gives index -1 and goes into the edit field instead. The index has to be set first, because
// setting it to -1 empties the edit field.
void setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
}

} // namespace

JobDetail::JobDetail(Session& session, JobSelection& selection, QWidget* parent)
    : QWidget(parent), session_(session), selection_(selection),
      statements_(session.database(), session.loginContext.userName)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    auto caption = [this](const QString& text) { return new QLabel(text, this); };

    status_ = named(new QComboBox(this), QStringLiteral("组_维修状态"));
    // Items go in by ascending status value, and the rest of the class uses the list index as the
    // status itself: shownStatus_ is passed to setCurrentIndex(), and chooseStatus() compares its
    // index with JobStatus::Completed. An extra or reordered entry would store the wrong status.
    for (int s = JobStatus::Waiting; s <= JobStatus::Completed; ++s)
        status_->addItem(jobStatusLabel(s));
    // Adding the first item to an empty combo box selects it, so the choice is taken back until a
    // job is shown.
    status_->setCurrentIndex(-1);
    warranty_ = named(new QComboBox(this), QStringLiteral("组_保修类型"));
    // Editable so that a stored warranty outside this list can still be shown; NoInsert keeps
    // typed text from becoming a new entry.
    warranty_->setEditable(true);
    warranty_->setInsertPolicy(QComboBox::NoInsert);
    warranty_->addItems({QStringLiteral("待查"), QStringLiteral("保内"), QStringLiteral("保外"),
                         QStringLiteral("合同保修"), QStringLiteral("维修保修"), QStringLiteral("无保修")});
    warranty_->setCurrentIndex(-1);
    serialNumber_ = valueLabel(QStringLiteral("编_备注"), this);
    completedAt_ = lineEdit(QStringLiteral("编_完成时间"), this, true);
    completedAt_->setText(QStringLiteral("*"));
    fault_ = lineEdit(QStringLiteral("编_故障"), this, true);
    fault_->setText(QStringLiteral("*"));
    cause_ = lineEdit(QStringLiteral("编_故障原因"), this);
    causeButton_ = namedButton(QStringLiteral("超级按钮1"), QStringLiteral("选择"), this);
    causeButton_->setMaximumWidth(40);

    // Fees: the two typed ones take decimal numbers only.
    partsFee_ = lineEdit(QStringLiteral("编_配件费用"), this, true);
    partsFee_->setText(QStringLiteral("*"));
    // QLineEdit has no clicked signal, so presses on this read-only box are caught in
    // eventFilter().
    partsFee_->installEventFilter(this);
    repairFee_ = lineEdit(QStringLiteral("编_维修费"), this);
    // The validator restrains typing only: it lets unfinished or empty text stand, and setText()
    // bypasses it. That is why save() checks the amounts again.
    repairFee_->setValidator(numberValidator(NumberKind::UnsignedDecimal, repairFee_));
    serviceFee_ = lineEdit(QStringLiteral("编_服务费"), this);
    serviceFee_->setValidator(numberValidator(NumberKind::UnsignedDecimal, serviceFee_));
    total_ = valueLabel(QStringLiteral("编_合计"), this);
    feeRemark_ = lineEdit(QStringLiteral("编_费用说明"), this);
    saveButton_ = namedButton(QStringLiteral("超级按钮5"), QStringLiteral("保存数据(Ent)"), this);
    saveButton_->setMinimumHeight(32);

    grid->addWidget(caption(QStringLiteral("维修状态")), 0, 0);
    grid->addWidget(status_, 0, 1);
    grid->addWidget(caption(QStringLiteral("配件费")), 0, 2);
    grid->addWidget(partsFee_, 0, 3);
    grid->addWidget(caption(QStringLiteral("保修类型")), 1, 0);
    grid->addWidget(warranty_, 1, 1);
    grid->addWidget(caption(QStringLiteral("维修费")), 1, 2);
    grid->addWidget(repairFee_, 1, 3);
    grid->addWidget(caption(QStringLiteral("序 列 号")), 2, 0);
    grid->addWidget(serialNumber_, 2, 1);
    grid->addWidget(caption(QStringLiteral("服务费")), 2, 2);
    grid->addWidget(serviceFee_, 2, 3);
    grid->addWidget(caption(QStringLiteral("完成时间")), 3, 0);
    grid->addWidget(completedAt_, 3, 1);
    grid->addWidget(caption(QStringLiteral("合  计")), 3, 2);
    grid->addWidget(total_, 3, 3);
    grid->addWidget(caption(QStringLiteral("报修故障")), 4, 0);
    grid->addWidget(fault_, 4, 1, 1, 3);
    grid->addWidget(named(caption(QStringLiteral("故障原因")), QStringLiteral("标签12")), 5, 0);
    auto* causeRow = new QHBoxLayout;
    causeRow->addWidget(cause_, 1);
    causeRow->addWidget(causeButton_);
    grid->addLayout(causeRow, 5, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("费用说明")), 6, 0);
    grid->addWidget(feeRemark_, 6, 1, 1, 3);
    // The job's history beside the save: who did what to it, and when.
    historyButton_ = namedButton(QStringLiteral("按钮_业务记录"), QStringLiteral("业务记录"), this);
    historyButton_->setMinimumHeight(32);
    // In a dialog, push buttons are auto-default and may answer the Enter key; this one must not,
    // as Enter belongs to the save.
    historyButton_->setAutoDefault(false);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(saveButton_, 1);
    saveRow->addWidget(historyButton_);
    grid->addLayout(saveRow, 7, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The follow-up balloon of a completed job: white text on a dark tip, two links.
    balloon_ = named(new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint), QStringLiteral("气球提示框2"));
    balloon_->setTextFormat(Qt::RichText);
    balloon_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    balloon_->setStyleSheet(QStringLiteral("QLabel { background-color: #3a3a3a; color: #ffffff; padding: 6px; "
                                           "border: 1px solid #202020; border-radius: 4px; }"));
    // The style sheet's text colour does not reach links in rich text; they take theirs from the
    // palette, whose usual dark blue would be hard to read here.
    QPalette links = balloon_->palette();
    links.setColor(QPalette::Link, QColor(0x9c, 0xd0, 0xff));
    balloon_->setPalette(links);
    balloon_->hide();
    balloonTimer_ = new QTimer(this);
    balloonTimer_->setSingleShot(true);
    balloonTimer_->setInterval(10000);

    connect(&selection_, &JobSelection::changed, this, &JobDetail::showSelectedJob);
    // activated is emitted for the user's choices only. The program's own setCurrentIndex() calls
    // therefore never write a status or warranty back; currentIndexChanged would do so each time a
    // job is shown.
    connect(status_, &QComboBox::activated, this, &JobDetail::chooseStatus);
    connect(warranty_, &QComboBox::activated, this, &JobDetail::chooseWarranty);
    // textChanged also fires for setText(), so a parts fee set by showPartsFee() updates the total
    // just as typing does. The price is that filling the boxes fires it too, hence showingJob_.
    for (QLineEdit* fee : {partsFee_, repairFee_, serviceFee_})
        connect(fee, &QLineEdit::textChanged, this, &JobDetail::recomputeTotal);
    connect(causeButton_, &QPushButton::clicked, this, &JobDetail::pickCause);
    connect(saveButton_, &QPushButton::clicked, this, &JobDetail::save);
    connect(historyButton_, &QPushButton::clicked, this, &JobDetail::showHistory);
    connect(balloon_, &QLabel::linkActivated, this, &JobDetail::balloonLinkActivated);
    connect(balloonTimer_, &QTimer::timeout, balloon_, &QWidget::hide);
}

JobDetail::FeeTexts JobDetail::feeTexts() const
{
    return {partsFee_->text(), repairFee_->text(), serviceFee_->text(), total_->text()};
}

bool JobDetail::eventFilter(QObject* watched, QEvent* event)
{
    // A press of the left button on the parts fee adds the parts up again.
    if (watched == partsFee_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Q_EMIT partsFeeWanted();
    // The press is passed on after the signal, so the box still takes focus and lets its text be
    // selected.
    return QWidget::eventFilter(watched, event);
}

// Reads the job anew on each call and overwrites all that is shown except the parts fee, which
// showPartsFee() supplies. Without a selection the boxes are emptied.
void JobDetail::showSelectedJob()
{
    // The balloon may still belong to the job shown before.
    balloon_->hide();
    if (!selection_.hasJob()) {
        clear();
        return;
    }
    const qint64 number = selection_.job();
    // From here until the flag is cleared, each box that changes would otherwise add the new job's
    // fees to those left from the old one. The total is computed once, after the last box is
    // filled.
    showingJob_ = true;
    const RecordCursor job = statements_.job(number);
    setComboText(warranty_, job.readText(QStringLiteral("保修类型")));
    // Set before the list and the completion time, which both depend on it. An unknown status
    // gives -1, which leaves the list without a choice.
    shownStatus_ = jobStatusOf(job.value(QStringLiteral("维修状态")));
    status_->setCurrentIndex(shownStatus_);
    completedAt_->setText(shownStatus_ == JobStatus::Completed ? job.readText(QStringLiteral("完成时间"))
                                                               : QStringLiteral("未完成"));
    fault_->setText(job.readText(QStringLiteral("报修故障")));
    serialNumber_->setText(job.readText(QStringLiteral("序列号")));
    cause_->setText(job.readText(QStringLiteral("故障原因")));

    const RecordCursor fees = statements_.fees(number);
    serviceFee_->setText(fees.readText(QStringLiteral("服务费")));
    repairFee_->setText(fees.readText(QStringLiteral("维修费")));
    feeRemark_->setText(fees.readText(QStringLiteral("费用说明")));
    showingJob_ = false;
    recomputeTotal();

    // The balloon answers a user's selection of a completed job. A restored selection or a refresh
    // shows the same detail without it.
    if (shownStatus_ == JobStatus::Completed && !selection_.isRestored() && !refreshing_)
        showBalloon(job);
}

bool JobDetail::hasUnsavedEdits() const
{
    // Qt sets the modified flag when the user edits and resets it on setText(), so a job just
    // shown counts as unedited.
    for (const QLineEdit* edit : {partsFee_, repairFee_, serviceFee_, cause_, feeRemark_})
        if (edit->isModified())
            return true;
    return false;
}

void JobDetail::showStoredJob()
{
    // The refresh overwrites typed fees and cause and resets their modified flags, so a caller
    // that wants to keep them has to ask hasUnsavedEdits() first.
    refreshing_ = true;
    showSelectedJob();
    refreshing_ = false;
}

void JobDetail::markSaved()
{
    for (QLineEdit* edit : {partsFee_, repairFee_, serviceFee_, cause_, feeRemark_})
        edit->setModified(false);
}

void JobDetail::clear()
{
    // Emptying the fee boxes fires textChanged; the flag keeps that from writing a sum into a
    // total that is to end up blank.
    showingJob_ = true;
    shownStatus_ = -1;
    status_->setCurrentIndex(-1);
    for (QLineEdit* edit : {serviceFee_, repairFee_, cause_, partsFee_, fault_, feeRemark_, completedAt_})
        edit->clear();
    warranty_->setCurrentIndex(-1);
    warranty_->setEditText(QString());
    serialNumber_->clear();
    total_->clear();
    showingJob_ = false;
}

void JobDetail::showPartsFee(double fee) { partsFee_->setText(numberText(fee)); }

void JobDetail::recomputeTotal()
{
    if (showingJob_)
        return;
    // The total always comes from the three boxes, not from the stored one: 12.5 for parts, 80 for
    // repair and 20 for service give 112.5.
    total_->setText(
        numberText(amountOf(partsFee_->text()) + amountOf(repairFee_->text()) + amountOf(serviceFee_->text())));
}

void JobDetail::restoreStatusChoice()
{
    // The list shows the stored status again after a choice that stored nothing.
    status_->setCurrentIndex(shownStatus_);
}

// Handles a status picked by the user. Only a change between open statuses is written here;
// completion goes through settlement. Whenever nothing was stored, the list returns to the stored
// status.
void JobDetail::chooseStatus(int index)
{
    if (!selection_.hasJob()) {
        status_->setCurrentIndex(-1);
        return;
    }
    // Judged by the status read when the job was shown, which spares a write. A job settled
    // elsewhere since then passes this test and is caught below, after the store refuses the
    // update.
    if (showsCompletedJob()) {
        session_.prompts().inform(this, QStringLiteral("该业务已经结算过，请勿重复结算！"));
        restoreStatusChoice();
        return;
    }
    // Completion is never written as a plain status. The settlement is asked for first, and the
    // list is then set from shownStatus_ as it stands at that moment, so a job shown again in the
    // meantime keeps its new status.
    if (index == JobStatus::Completed) {
        Q_EMIT settlementChosen();
        restoreStatusChoice();
        return;
    }
    const qint64 job = selection_.job();
    const WriteResult changed = statements_.updateStatus(job, index);
    if (changed) {
        // shownStatus_ is left alone here; it changes when the job is read again.
        Q_EMIT jobChanged();
        return;
    }
    if (changed.refused() && statements_.isCompleted(job)) {
        // Settled since the board was loaded: say so and show it as it is.
        session_.prompts().inform(this, QStringLiteral("该业务已经结算过，请勿重复结算！"));
        Q_EMIT jobChanged();
        return;
    }
    session_.prompts().inform(this, QStringLiteral("修改失败"));
    restoreStatusChoice();
}

void JobDetail::chooseWarranty(int index)
{
    if (!selection_.hasJob() || index < 0)
        return;
    if (!statements_.updateWarranty(selection_.job(), warranty_->itemText(index)))
        session_.prompts().inform(this, QStringLiteral("修改失败"));
}

void JobDetail::pickCause()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    BasicInfoWindow causes(session_, BasicInfoRequest::pick(BasicInfoRequest::kCausesCategory), this);
    // The picked cause only fills the box; it reaches the store with the next save().
    connect(&causes, &BasicInfoWindow::entryPicked, cause_, &QLineEdit::setText);
    causes.exec();
}

// Checks all amounts first, then writes the fees and after them the cause, so a bad amount leaves
// the store untouched.
bool JobDetail::save()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("没有选择记录！"));
        return false;
    }
    // An empty or non-numeric fee is never stored.
    for (const QString& amount : {partsFee_->text(), repairFee_->text(), serviceFee_->text(), total_->text()}) {
        if (!isAmount(amount)) {
            session_.prompts().inform(this, QStringLiteral("添加错误！"));
            return false;
        }
    }
    const qint64 job = selection_.job();
    // The total is taken from the screen, so the stored sum is the one the user saw.
    const FeeValues fees{amountOf(partsFee_->text()), amountOf(repairFee_->text()), amountOf(serviceFee_->text()),
                         amountOf(total_->text()), feeRemark_->text()};
    // Fees whose row cannot be counted are not written: a second fee row would double the job's fees.
    // A row saved meanwhile by another copy of the program is updated instead.
    const int feeRows = statements_.feeRowCount(job);
    // A count below 0 writes nothing, 1 or more updates, and 0 inserts. The || belongs to the
    // insert branch alone: the update there runs only if the insert failed.
    const bool saved =
        feeRows >= 0 && (feeRows > 0 ? statements_.updateFees(job, fees)
                                     : statements_.insertFees(job, fees) || statements_.updateFees(job, fees));
    if (!saved) {
        session_.prompts().inform(this, QStringLiteral("添加错误！"));
        return false;
    }
    if (!statements_.updateCause(job, cause_->text()))
        session_.prompts().inform(this, QStringLiteral("出错了"));
    // From here on the boxes count as unedited, until the user types again.
    markSaved();
    return true;
}

void JobDetail::showHistory()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    JobHistoryWindow history(session_, selection_.job(), this);
    history.exec();
}

void JobDetail::showBalloon(const RecordCursor& job)
{
    // A set flag forbids: the permission is the flag's negation, here as in openFollowUp().
    const bool allowed = !session_.permissionFlags[kFollowUpFlag];
    if (!job.readText(QStringLiteral("回访形式")).isEmpty()) {
        balloon_->setText(
            followUpBalloon(job.readText(QStringLiteral("回访人")), job.readText(QStringLiteral("回访结果")),
                            job.readText(QStringLiteral("回访形式")), job.readText(QStringLiteral("备注")), allowed));
    } else {
        balloon_->setText(noFollowUpBalloon(allowed));
    }
    // The label is a window and does not shrink or grow with a new text by itself, so it is sized
    // before it is placed at the mouse pointer.
    balloon_->adjustSize();
    balloon_->move(QCursor::pos());
    balloon_->show();
    balloon_->raise();
    // Starting a running timer restarts it, so a balloon shown soon after another still gets its
    // full 10 seconds.
    balloonTimer_->start();
}

void JobDetail::hideBalloon() { balloon_->hide(); }

// The link's target is not looked at: whichever link is pressed, the follow-up of the job selected
// now is opened. The selection is tested again because it may have been emptied while the balloon
// was up.
void JobDetail::balloonLinkActivated()
{
    balloon_->hide();
    if (!selection_.hasJob())
        return;
    openFollowUp(selection_.job());
}

void JobDetail::openFollowUp(qint64 job)
{
    // The scheme may forbid the follow-up; its links are greyed then, and this is the lock behind them.
    if (session_.permissionFlags[kFollowUpFlag])
        return;
    FollowUpWindow window(session_, job, this);
    // The saved signal is passed on while the window is still open, so listeners need not wait for
    // exec() to return.
    connect(&window, &FollowUpWindow::saved, this, &JobDetail::followUpSaved);
    window.exec();
}

} // namespace qinghe
