// The job board: filling it from the status filters, a preset list or a search, and the selected job.
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qinghe {

namespace {

const char16_t* const kBoardColumns[] = {u"接修类型", u"客户名称", u"联系电话", u"手机",     u"电子邮件", u"维修品牌",
                                         u"维修机器", u"维修型号", u"机器外观", u"随机附件", u"维修人员", u"地址"};

} // namespace

std::array<bool, 5> RepairWindow::checkedStatuses() const
{
    return {waitingBox_->isChecked(), inProgressBox_->isChecked(), dispatchedBox_->isChecked(),
            collectionBox_->isChecked(), completedBox_->isChecked()};
}

void RepairWindow::fillBoardRow(const RecordCursor& job)
{
    // Each record goes in directly under the header, so walking the rows backwards leaves them in order.
    QStringList cells;
    cells.reserve(14);
    cells << jobCode(job.readText(QStringLiteral("业务编号")));
    const QVariant status = job.value(QStringLiteral("维修状态"));
    cells << jobStatusLabel(status);
    for (const char16_t* column : kBoardColumns)
        cells << job.readText(QString::fromUtf16(column));
    board_->insertRow(1);
    board_->setRow(1, cells);
    const QColor color = jobStatusColor(status);
    if (color.isValid())
        board_->setBackground(1, 1, color);
    if (!job.readText(QStringLiteral("回访形式")).isEmpty())
        board_->setRowBackground(1, followUpHighlight());
}

int RepairWindow::fillBoard(RecordCursor& rows, int limit)
{
    int filled = 0;
    rows.moveLast();
    while (!rows.isBOF()) {
        fillBoardRow(rows);
        ++filled;
        if (limit > 0 && filled >= limit)
            break;
        rows.movePrev();
    }
    return filled;
}

void RepairWindow::reloadFromFilters()
{
    const qint64 keep = selectedJob();
    ShopDatabase& db = program_.database();
    PageLoad page = statements_.boardPage(statusFilterCondition(checkedStatuses()));
    countLabel_->setText(page.countLabel());
    {
        DataGrid::Fill fill(*board_);
        board_->setRowCount(1);
        db.pageRowCount = fillBoard(page.rows, 100);
    }
    reselectJob(keep);
}

void RepairWindow::showPresetList()
{
    RecordCursor rows = program_.database().query(program_.listStatement.sql, program_.listStatement.values);
    DataGrid::Fill fill(*board_);
    board_->setRowCount(1);
    fillBoard(rows, 0);
}

void RepairWindow::search()
{
    const QString typed = searchText_->text();
    if (typed.isEmpty()) {
        program_.prompts().inform(this, QStringLiteral("搜索条件不能为空！"));
        searchText_->setFocus();
        return;
    }
    const QString field = searchField_->currentText();
    const QString value = field == QStringLiteral("业务编号") ? jobNumberSearchValue(typed) : typed;
    RecordCursor rows = statements_.searchJobs(field, containsPattern(value));
    int found = 0;
    {
        DataGrid::Fill fill(*board_);
        board_->setRowCount(1);
        found = fillBoard(rows, 0);
    }
    countLabel_->setText(found > 0 ? QStringLiteral("共搜索到%1条记录").arg(found)
                                   : QStringLiteral("没有搜索到相关记录"));
}

void RepairWindow::modifyJob(int shopRow)
{
    if (shopRow < 1 || !hasSelectedJob())
        return;
    program_.handOffNumber = int(selectedJob());
    program_.intakeMode = 2;
    program_.openIntakeWindow(this);
}

void RepairWindow::reselectJob(qint64 job)
{
    if (job == 0)
        return;
    const QString code = jobCode(QString::number(job));
    for (int row = 1; row < board_->rowCount(); ++row) {
        if (board_->text(row, 0) == code) {
            quietSelection_ = true;
            board_->setCurrentShopRow(row);
            quietSelection_ = false;
            return;
        }
    }
}

bool RepairWindow::hasSelectedJob() const { return board_->hasCurrentDataRow(); }

qint64 RepairWindow::selectedJob() const
{
    return hasSelectedJob() ? stripCodePrefix(board_->text(board_->currentShopRow(), 0)).toLongLong() : 0;
}

QString RepairWindow::selectedBoardText(int column) const
{
    return hasSelectedJob() ? board_->text(board_->currentShopRow(), column) : QString();
}

QString RepairWindow::selectedStatusText() const { return selectedBoardText(1); }

} // namespace qinghe
