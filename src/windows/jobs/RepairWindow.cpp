#include "jobs/RepairWindow.h"

#include "jobs/JobBoard.h"
#include "jobs/JobDetail.h"
#include "jobs/JobPartLines.h"
#include "jobs/JobSelection.h"
#include "jobs/SettlementPanel.h"
#include "ui/ChangeFollower.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qinghe {

RepairWindow::RepairWindow(Session& session, ListRequest request, QWidget* parent)
    : QDialog(parent), selection_(new JobSelection(this))
{
    setObjectName(QStringLiteral("RepairWindow"));
    setWindowTitle(QStringLiteral("维修业务[机器检修]"));
    resize(792, 610);
    move(50, 50);

    board_ = new JobBoard(session, *selection_, this);
    partLines_ = new JobPartLines(session, *selection_, this);
    detail_ = new JobDetail(session, *selection_, this);
    settlement_ = new SettlementPanel(session, *selection_, *detail_, this);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(3);
    top->addWidget(board_, 1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(partLines_);
    lower->addWidget(detail_, 1);
    lower->addWidget(settlement_);
    top->addLayout(lower);

    connect(partLines_, &JobPartLines::partsFeeChanged, detail_, &JobDetail::showPartsFee);
    connect(detail_, &JobDetail::partsFeeWanted, partLines_, &JobPartLines::announcePartsFee);
    connect(detail_, &JobDetail::jobChanged, board_, &JobBoard::reloadFromFilters);
    connect(detail_, &JobDetail::settlementChosen, settlement_, &SettlementPanel::settle);
    connect(detail_, &JobDetail::followUpSaved, board_, &JobBoard::showFollowedUp);
    connect(settlement_, &SettlementPanel::jobsChanged, board_, &JobBoard::reloadFromFilters);
    connect(settlement_, &SettlementPanel::jobCancelled, board_, &JobBoard::removeJob);

    // What other counters change shows here without a click; what the user is typing stays.
    new ChangeFollower(
        session, {QStringLiteral("维修业务"), QStringLiteral("费用"), QStringLiteral("检修配件")},
        [this](const QList<TableChange>& changes) { showChanges(changes); }, this);

    board_->showList(request);
}

void RepairWindow::showChanges(const QList<TableChange>& changes)
{
    const qint64 shown = selection_->job();
    bool jobs = false;
    bool shownJob = false;
    for (const TableChange& change : changes) {
        jobs = jobs || change.table == u"维修业务";
        shownJob = shownJob || (shown && change.touches(shown));
    }
    if (jobs)
        board_->showChangedJobs();
    // The job still selected (not cancelled meanwhile) is shown as stored, unless its fees or
    // cause hold what the user typed: then they stay, to be saved over what the other counter stored.
    if (!shownJob || selection_->job() != shown)
        return;
    if (!detail_->hasUnsavedEdits())
        detail_->showStoredJob();
    partLines_->showStoredLines();
}

void RepairWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter saves (保存数据(Ent)), except in the search box, where it searches, and in a part's cell editor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (focus == board_->searchText())
            board_->search();
        else if (!focus || !partLines_->grid()->isAncestorOf(focus))
            detail_->save();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RepairWindow::hideEvent(QHideEvent* event)
{
    detail_->hideBalloon();
    QDialog::hideEvent(event);
}

} // namespace qinghe
