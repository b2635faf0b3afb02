/*
 * Shows the repair jobs in a grid, tells the rest of the window which one is selected, and opens,
 * prints or removes rows on request. Rows arrive in two ways: a page of the jobs in the ticked
 * statuses, read by listFromFilters(), or the result of a statement (a search, the warranty list,
 * the opener's request) streamed into the grid. Both write their rows through writeRow(). Each
 * change of the current row runs followCurrentRow(), which passes the row's job to the shared
 * JobSelection. Two flags, refilling_ and reselecting_, tell it when the change comes from a
 * reload and not from the user.
 */
#include "jobs/JobBoard.h"

#include "data/TextForms.h"
#include "documents/JobDocuments.h"
#include "jobs/IntakeWindow.h"
#include "jobs/JobBoardModel.h"
#include "jobs/JobHistory.h"
#include "jobs/JobRules.h"
#include "jobs/JobSelection.h"
#include "jobs/JobWarranty.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/DocumentPreview.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"
#include "ui/SearchBar.h"
#include "ui/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

constexpr int kIntakeFlag = 5; // 业务登记

QCheckBox* statusBox(const QString& name, int status, bool checked, QWidget* parent)
{
    auto* box = named(new QCheckBox(jobStatusLabel(status), parent), name);
    box->setChecked(checked);
    box->setAutoFillBackground(true);
    box->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; padding: 2px; }")
                           .arg(jobStatusColor(status).name(QColor::HexRgb)));
    return box;
}

} // namespace

JobBoard::JobBoard(Session& session, JobSelection& selection, QWidget* parent)
    : QWidget(parent), session_(session), selection_(selection), statements_(session.database()),
      model_(new JobBoardModel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // The filter bar has to be built first: it creates countLabel_, which buildSearchBar() hands
    // to the SearchBar.
    column->addWidget(buildFilterBar());
    column->addWidget(buildSearchBar());

    grid_ = named(new DataGrid(this, model_), QStringLiteral("检修表格"));
    grid_->setColumns(JobBoardModel::headers(), JobBoardModel::widths());
    grid_->setTypicalTexts(JobBoardModel::typicalTexts());
    grid_->setMinimumHeight(150);
    grid_->enableCsvExport(QStringLiteral("维修业务"), [this]() -> Prompts& { return session_.prompts(); });
    column->addWidget(grid_, 1);

    // clicked reports the user's clicks and not setChecked(), so ticks set by code start no
    // listing.
    for (QCheckBox* box : {waitingBox_, inProgressBox_, dispatchedBox_, collectionBox_, completedBox_})
        connect(box, &QCheckBox::clicked, this, &JobBoard::reloadFromFilters);
    connect(searchBar_, &SearchBar::searchRequested, this, &JobBoard::search);
    // listFromFilters() unticks this box itself. With toggled in place of clicked, that would call
    // reloadFromFilters() from inside a running listing and read the page twice.
    connect(warrantyBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            listInWarranty();
        else
            reloadFromFilters();
    });
    connect(grid_, &DataGrid::currentRowChanged, this, &JobBoard::followCurrentRow);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &JobBoard::modifyJob);
    connect(voucherButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::PickupVoucher); });
    connect(repairOrderButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::RepairOrder); });
    connect(dispatchButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::DispatchOrder); });
}

QWidget* JobBoard::buildFilterBar()
{
    auto* frame = named(new QFrame(this), QStringLiteral("外形框1"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 2, 4, 2);
    // The board opens on the waiting, running and dispatched jobs; those for collection and the
    // completed ones are listed once their boxes are ticked.
    waitingBox_ = statusBox(QStringLiteral("选待修"), JobStatus::Waiting, true, frame);
    inProgressBox_ = statusBox(QStringLiteral("选在修"), JobStatus::InProgress, true, frame);
    dispatchedBox_ = statusBox(QStringLiteral("选已派工"), JobStatus::Dispatched, true, frame);
    collectionBox_ = statusBox(QStringLiteral("选待取"), JobStatus::ForCollection, false, frame);
    completedBox_ = statusBox(QStringLiteral("选以完工"), JobStatus::Completed, false, frame);
    for (QCheckBox* box : {waitingBox_, inProgressBox_, dispatchedBox_, collectionBox_, completedBox_})
        row->addWidget(box);
    row->addStretch(1);
    countLabel_ = named(new QLabel(frame), QStringLiteral("业务_页数"));
    row->addWidget(countLabel_);
    return frame;
}

QWidget* JobBoard::buildSearchBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(named(new QLabel(QStringLiteral("查找"), bar), QStringLiteral("标签11")));
    searchField_ = named(new QComboBox(bar), QStringLiteral("组_业务查找"));
    searchField_->addItems(jobSearchFields());
    searchField_->setCurrentIndex(0);
    row->addWidget(searchField_);
    searchText_ = named(new QLineEdit(bar), QStringLiteral("编_业务查找"));
    row->addWidget(searchText_, 1);
    searchButton_ = namedButton(QStringLiteral("按_业务查找"), QStringLiteral("开始"), bar);
    row->addWidget(searchButton_);
    // The jobs whose repair is still under the shop's warranty; a search with it ticked looks among them.
    warrantyBox_ = named(new QCheckBox(QStringLiteral("在保"), bar), QStringLiteral("选在保"));
    warrantyBox_->setToolTip(QStringLiteral("只列出仍在维修保修期内的业务"));
    row->addWidget(warrantyBox_);
    // Enter in the text box is handled with the window's other Enter keys.
    searchBar_ = new SearchBar(searchField_, searchText_, searchButton_, countLabel_, this);
    // The position is looked up in the same list that filled the box, so the search fields can be
    // reordered without touching this line. The prefix is the one the intake form shows before a
    // job number.
    searchBar_->setCodeField(int(jobSearchFields().indexOf(QStringLiteral("业务编号"))), QStringLiteral("YW-"));
    row->addSpacing(12);
    voucherButton_ = namedButton(QStringLiteral("按钮1"), QStringLiteral("取机凭证"), bar);
    repairOrderButton_ = namedButton(QStringLiteral("按钮3"), QStringLiteral("维修单"), bar);
    dispatchButton_ = namedButton(QStringLiteral("按钮4"), QStringLiteral("派工单"), bar);
    for (QPushButton* document : {voucherButton_, repairOrderButton_, dispatchButton_})
        row->addWidget(document);
    return bar;
}

std::array<bool, 5> JobBoard::checkedStatuses() const
{
    // The order is part of the agreement with statusFilterCondition(), which gets five bare flags:
    // waiting, in progress, dispatched, for collection, completed.
    return {waitingBox_->isChecked(), inProgressBox_->isChecked(), dispatchedBox_->isChecked(),
            collectionBox_->isChecked(), completedBox_->isChecked()};
}

// Grid and model number their rows differently; a row number from the grid must pass through
// toModelRow() before the model may use it.
void JobBoard::writeRow(int shopRow, const RecordCursor& job) { model_->writeJob(grid_->toModelRow(shopRow), job); }

void JobBoard::streamBoard(const ListStatement& statement, std::function<void(qint64)> finished)
{
    streamGrid(
        *grid_, session_.database(), statement, [this](int row, const RecordCursor& job) { writeRow(row, job); },
        std::move(finished));
}

void JobBoard::showList(const ListRequest& request)
{
    if (request.runsStatement())
        streamBoard(request.listStatement);
    else
        reloadFromFilters();
}

// The status boxes play no part in this list. The date is taken at the call, so a list left open
// overnight still goes by the day it was made.
void JobBoard::listInWarranty()
{
    streamBoard(JobWarranty::inWarranty(QDate::currentDate()),
                [this](qint64 found) { searchBar_->showFound(int(found)); });
}

void JobBoard::reloadFromFilters() { listFromFilters(false); }

void JobBoard::showChangedJobs()
{
    // Rewriting keeps a search or warranty list on screen; listing by the filters here would
    // replace it with the board's page.
    if (grid_->isStreamed())
        grid_->rewriteRows();
    else
        listFromFilters(true);
}

void JobBoard::listFromFilters(bool holdSelection)
{
    // The board lists by its status boxes again.
    warrantyBox_->setChecked(false);
    // Read before the refill, because without a held selection the refill moves the current row,
    // and followCurrentRow() then changes what selection_ holds.
    const bool hadJob = selection_.hasJob();
    const qint64 kept = selection_.job();
    PageLoad page = statements_.boardPage(statusFilterCondition(checkedStatuses()));
    countLabel_->setText(page.countLabel());
    // Held, the selected job is not let go while the rows go and come back, so the detail keeps what
    // is being typed into it; else it is chosen again, and the detail shows it as stored now.
    refilling_ = holdSelection;
    session_.database().pageRowCount = refillGrid(
        *grid_, page.rows, [this](int row, const RecordCursor& job) { writeRow(row, job); }, 100);
    // Must be off again before reselectJob(), or the row change made there would be ignored too.
    refilling_ = false;
    if (hadJob)
        reselectJob(kept);
    // While the selection was held, no row change was followed, so this catches up if the kept job
    // is no longer current: the new current row's job is selected, or nothing if there is none. A
    // missing key has to count as different, hence kept + 1: with job 7 kept and no current row, 8
    // is compared with 7 and the catch-up runs.
    if (holdSelection && (!hadJob || grid_->currentKey().value_or(kept + 1) != kept))
        followCurrentRow();
}

void JobBoard::search()
{
    const std::optional<QString> value = searchBar_->searchValue(session_.prompts(), this);
    if (!value)
        return;
    std::optional<ListStatement> statement =
        RepairStatements::searchJobs(searchBar_->fieldText(), containsPattern(*value));
    if (!statement)
        return;
    // Both conditions must then hold, so the search finds matches among the jobs under warranty
    // today. The status boxes do not narrow a search.
    if (warrantyBox_->isChecked())
        statement->condition &= JobWarranty::inWarranty(QDate::currentDate()).condition;
    // The outcome comes through the two callbacks, one with the number found and one for a
    // failure; the return value decides whether the bar shows a search under way.
    if (searchGrid(
            *grid_, session_.database(), *statement, [this](int row, const RecordCursor& job) { writeRow(row, job); },
            [this](qint64 found) { searchBar_->showFound(int(found)); }, [this] { searchBar_->showSearchFailed(); }))
        searchBar_->showSearching();
}

// A row the user moves to is selected; one the board goes back to after a reload is restored, so
// that JobSelection can tell the two apart.
void JobBoard::followCurrentRow()
{
    if (refilling_)
        return;
    // A row whose job is gone (deleted while a long list was read) holds none: nothing is selected.
    const std::optional<qint64> job = grid_->currentKey();
    if (!job)
        selection_.clear();
    else if (reselecting_)
        selection_.restore(*job);
    else
        selection_.select(*job);
}

// A job that is no longer listed leaves the current row where the refill put it. The flag covers
// just the one call, because followCurrentRow() runs inside it; left on, it would make the user's
// next choice look like a restored one.
void JobBoard::reselectJob(qint64 job)
{
    const int row = grid_->findKeyRow(job, grid_->dataRowCount());
    if (row == grid_->noRow())
        return;
    reselecting_ = true;
    grid_->setCurrentShopRow(row);
    reselecting_ = false;
}

void JobBoard::showFollowedUp(qint64 job)
{
    // A long list writes its rows from the stored jobs, which now hold the follow-up.
    if (grid_->isStreamed()) {
        grid_->rewriteRows();
        return;
    }
    // A short list is not read again: the one row is changed in the model, and a job that is not
    // listed needs nothing.
    const int row = grid_->findKeyRow(job, grid_->dataRowCount());
    if (row != grid_->noRow())
        model_->showFollowedUp(grid_->toModelRow(row));
}

void JobBoard::removeJob(qint64 job)
{
    // The current row is tried first, which saves the search through the rows. With no current row
    // the empty key equals no job, and the search decides.
    const int row =
        grid_->currentKey() == job ? grid_->currentShopRow() : grid_->findKeyRow(job, grid_->dataRowCount());
    if (row != grid_->noRow())
        grid_->removeRow(row);
}

// The row number serves to turn away double-clicks above the first data row; the job opened is the
// selected one, which follows the current row. The right is checked last, so it is not asked for
// when there is no job to open.
void JobBoard::modifyJob(int shopRow)
{
    // The board is open to everyone through the waiting jobs' reminder; the intake form is not.
    if (shopRow < 1 || !selection_.hasJob() || session_.refusesRight(kIntakeFlag, this))
        return;
    IntakeWindow intake(session_, IntakeRequest::changeJob(selection_.job()), this);
    // The board lists the job as saved.
    connect(&intake, &IntakeWindow::jobChanged, this, &JobBoard::reloadFromFilters);
    intake.exec();
}

// Goes in three steps, each needing the one before: fill the document from the selected job, show
// its preview, note the printing in the job's history.
void JobBoard::printDocument(DocumentKind kind)
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    // The shop's lines are read from its settings file now; those of the sign-in come from ShopInfo.
    QString error;
    const std::optional<ReportTemplate> document =
        prepareJobDocument(session_.folder().root(), session_.database(), kind, selection_.job(), session_.shopInfo,
                           QDateTime::currentDateTime(), &error);
    if (!document) {
        session_.prompts().inform(this, error);
        return;
    }
    // The history gets an entry only if the preview returns true. The message is about that entry
    // alone: it appears when the recording fails, not when the preview returns false.
    if (previewDocument(*document, this) &&
        !JobHistory(session_.database())
             .record(selection_.job(), session_.loginContext.userName, JobEvent::Printed, documentSpec(kind).title))
        session_.prompts().inform(this, QStringLiteral("打印记录保存失败！"));
}

} // namespace qinghe
