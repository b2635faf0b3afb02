// The job board: filling it from the status filters, a preset list or a search, and the selected job.
#include "data/TextForms.h"
#include "jobs/IntakeWindow.h"
#include "jobs/JobRules.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"
#include "ui/SearchBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qinghe {

namespace {

// The right modifyJob() asks for before it opens the intake form.
constexpr int kIntakeFlag = 5; // 业务登记

// Board columns 2 to 13 in display order; the job code and the status label take columns 0 and 1
// before them.
const char16_t* const kBoardColumns[] = {u"接修类型", u"客户名称", u"联系电话", u"手机",     u"电子邮件", u"维修品牌",
                                         u"维修机器", u"维修型号", u"机器外观", u"随机附件", u"维修人员", u"地址"};

} // namespace

// The position is the status number, from waiting (0) to completed (4), so the order of the boxes
// must not change.
std::array<bool, 5> RepairWindow::checkedStatuses() const
{
    return {waitingBox_->isChecked(), inProgressBox_->isChecked(), dispatchedBox_->isChecked(),
            collectionBox_->isChecked(), completedBox_->isChecked()};
}

void RepairWindow::fillBoardRow(int row, const RecordCursor& job)
{
    QStringList cells;
    cells.reserve(14);
    cells << jobCode(job.readText(QStringLiteral("业务编号")));
    const QVariant status = job.value(QStringLiteral("维修状态"));
    cells << jobStatusLabel(status);
    for (const char16_t* column : kBoardColumns)
        cells << job.readText(QString::fromUtf16(column));
    board_->setRow(row, cells);
    const QColor color = jobStatusColor(status);
    if (color.isValid())
        board_->setBackground(row, 1, color);
    // showBalloon() recognises a followed-up job by this colour in column 0, so the highlight
    // carries meaning beyond its looks.
    if (!job.readText(QStringLiteral("回访形式")).isEmpty())
        board_->setRowBackground(row, followUpHighlight());
}

int RepairWindow::fillBoard(RecordCursor& rows, int limit)
{
    return refillGrid(
        *board_, rows, [this](int row, const RecordCursor& job) { fillBoardRow(row, job); }, limit);
}

void RepairWindow::streamBoard(const ListStatement& statement, std::function<void(qint64)> finished)
{
    streamGrid(
        *board_, program_.database(), statement, [this](int row, const RecordCursor& job) { fillBoardRow(row, job); },
        std::move(finished));
}

void RepairWindow::reloadFromFilters()
{
    // Read before the refill replaces the rows; 0 (nothing selected) makes reselectJob() do
    // nothing.
    const qint64 keep = selectedJob();
    ShopDatabase& db = program_.database();
    PageLoad page = statements_.boardPage(statusFilterCondition(checkedStatuses()));
    searchBar_->countLabel()->setText(page.countLabel());
    // At most 100 rows are shown; the count label takes its text from the page, not from this
    // number.
    db.pageRowCount = fillBoard(page.rows, 100);
    reselectJob(keep);
}

void RepairWindow::showPresetList() { streamBoard(program_.listStatement); }

void RepairWindow::search()
{
    const std::optional<QString> value = searchBar_->searchValue(program_.prompts(), this);
    if (!value)
        return;
    const std::optional<ListStatement> statement =
        RepairStatements::searchJobs(searchBar_->fieldText(), containsPattern(*value));
    if (!statement)
        return;
    // The number of rows arrives through the callback once the list has been streamed.
    streamBoard(*statement, [this](qint64 found) { searchBar_->showFound(int(found)); });
}

void RepairWindow::modifyJob(int shopRow)
{
    // The board is open to everyone through the waiting jobs' reminder; the intake form is not.
    if (shopRow < 1 || !hasSelectedJob() || program_.refusesRight(kIntakeFlag, this))
        return;
    IntakeWindow intake(program_, IntakeRequest::changeJob(selectedJob()), this);
    // The board lists the job as saved.
    connect(&intake, &IntakeWindow::jobChanged, this, &RepairWindow::reloadFromFilters);
    // Runs modally, so the form can live on the stack; the reload is connected beforehand to catch
    // a change saved while it is open.
    intake.exec();
}

// Finds the job by its displayed code, as column 0 holds formatted text. Row 0 is the heading, so
// the search starts at 1. A job the filters no longer list is simply not selected.
void RepairWindow::reselectJob(qint64 job)
{
    if (job == 0)
        return;
    const QString code = jobCode(QString::number(job));
    for (int row = 1; row < board_->rowCount(); ++row) {
        if (board_->text(row, 0) == code) {
            // showSelectedJob() still fills the detail but leaves out the balloon while this is
            // set; it is cleared at once so that the user's next click shows it again.
            quietSelection_ = true;
            board_->setCurrentShopRow(row);
            quietSelection_ = false;
            return;
        }
    }
}

void RepairWindow::showFollowedUp(qint64 job)
{
    // A long list writes its rows from the stored jobs, which now hold the follow-up.
    if (board_->isStreamed()) {
        board_->rewriteRows();
        return;
    }
    // A board filled by fillBoard() is coloured in place, without a reload, so the selection and
    // detail stay as they are.
    const QString code = jobCode(QString::number(job));
    for (int row = 1; row < board_->rowCount(); ++row)
        if (board_->text(row, 0) == code)
            board_->setRowBackground(row, followUpHighlight());
}

bool RepairWindow::hasSelectedJob() const { return board_->hasCurrentDataRow(); }

// Reads the number back from the code in column 0, the reverse of jobCode(). Text that is no
// number also gives 0, the same as no selection.
qint64 RepairWindow::selectedJob() const
{
    return hasSelectedJob() ? stripCodePrefix(board_->text(board_->currentShopRow(), 0)).toLongLong() : 0;
}

QString RepairWindow::selectedBoardText(int column) const
{
    return hasSelectedJob() ? board_->text(board_->currentShopRow(), column) : QString();
}

// Column 1 is the label fillBoardRow() wrote, so this is the status as of the last load;
// chooseStatus() asks the database again when an update is refused.
QString RepairWindow::selectedStatusText() const { return selectedBoardText(1); }

} // namespace qinghe
