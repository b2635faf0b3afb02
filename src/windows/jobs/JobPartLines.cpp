/*
 * Lists the parts used on the selected job and keeps list, store and parts fee in step. A change
 * of selection refills the grid; edits, deletions and picks from the stock window are written to
 * the store first and shown in the grid only if that succeeded. After the lines are filled, edited
 * or deleted, announcePartsFee() sends out the sum of the Total column. Grid rows count from 1,
 * with row 0 as the header, so they pass through toModelRow() before they reach the model.
 */
#include "jobs/JobPartLines.h"

#include "data/TextForms.h"
#include "jobs/JobPartLinesModel.h"
#include "jobs/JobRules.h"
#include "jobs/JobSelection.h"
#include "masterdata/PartStockWindow.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

using Column = JobPartLinesModel::Column;

// A price from the stock grid as it is stored: empty stays empty (NULL), a number is a number.
bool priceValue(const QString& text, QVariant* value)
{
    // Blank text gives a null value and succeeds, "12.5" gives the number, and "abc" fails with
    // the value left as it was.
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return true;
    }
    if (!isAmount(text))
        return false;
    *value = amountOf(text);
    return true;
}

} // namespace

JobPartLines::JobPartLines(Session& session, JobSelection& selection, QWidget* parent)
    : QWidget(parent), session_(session), selection_(selection),
      statements_(session.database(), session.loginContext.userName), model_(new JobPartLinesModel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    grid_ = named(new DataGrid(this, model_), QStringLiteral("配件表格"));
    grid_->setColumns(JobPartLinesModel::headers(), JobPartLinesModel::widths());
    grid_->setTypicalTexts({{Column::Deduction, notDeducted()}});
    grid_->setColumnKind(Column::Quantity, DataGrid::ColumnKind::Number);
    grid_->setColumnKind(Column::Price, DataGrid::ColumnKind::Decimal);
    grid_->setColumnKind(Column::Total, DataGrid::ColumnKind::Decimal);
    // Only quantity and price are edited, by a double-click on their cells.
    grid_->setEditableColumns({Column::Quantity, Column::Price});
    grid_->setFixedSize(400, 149);
    column->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    importButton_ = namedButton(QStringLiteral("超级按钮2"), QStringLiteral("导入配件"), this);
    deleteButton_ = namedButton(QStringLiteral("超级按钮3"), QStringLiteral("删除"), this);
    buttons->addWidget(importButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(&selection_, &JobSelection::changed, this, &JobPartLines::showSelectedJob);
    connect(grid_, &DataGrid::cellEdited, this, [this](int row, int column) { lineEdited(row, column); });
    connect(importButton_, &QPushButton::clicked, this, &JobPartLines::importParts);
    connect(deleteButton_, &QPushButton::clicked, this, &JobPartLines::deleteSelectedPart);
}

bool JobPartLines::hasSelectedJob() const { return selection_.hasJob(); }

void JobPartLines::showSelectedJob()
{
    if (!selection_.hasJob()) {
        // One row is the header alone, so the list is empty. No fee is announced, as there is no
        // job it could belong to.
        grid_->setRowCount(1);
        return;
    }
    fillLines(selection_.job());
    announcePartsFee();
}

void JobPartLines::showStoredLines()
{
    // A refill would replace the cell the user is typing in, so the refresh is skipped while an
    // editor is open.
    if (grid_->isEditingCell())
        return;
    showSelectedJob();
}

void JobPartLines::fillLines(qint64 job)
{
    RecordCursor rows = statements_.parts(job);
    refillGrid(*grid_, rows,
               [this](int row, const RecordCursor& line) { model_->writeLine(grid_->toModelRow(row), line); });
}

void JobPartLines::announcePartsFee()
{
    double sum = 0;
    // Row 0 holds the titles. Lines of 10 and 25.5 announce 35.5; a job without parts announces 0.
    for (int row = 1; row < grid_->rowCount(); ++row)
        sum += amountOf(grid_->text(row, Column::Total));
    Q_EMIT partsFeeChanged(sum);
}

// Checks an edited cell and stores the whole line. By now the grid already holds the typed text,
// so each refusal has to put the stored figures back, not merely skip the write.
void JobPartLines::lineEdited(int shopRow, int column)
{
    if ((column != Column::Quantity && column != Column::Price) || !selection_.hasJob() || !grid_->isDataRow(shopRow))
        return;
    const qint64 job = selection_.job();
    const std::optional<qint64> part = grid_->key(shopRow);
    // Returns nothing, so the checks below can refuse and leave in one statement. The figures are
    // restored before the message, so the user does not read it above a rejected value.
    const auto refuse = [&](const QString& message) {
        // Nothing is stored: the line shows its stored figures again, and the fee follows them.
        showStoredLine(shopRow, part);
        session_.prompts().inform(this, message);
    };
    // A part taken out of stock at settlement keeps the quantity and price it was settled with.
    const std::optional<PartLineFigures> stored = part ? statements_.partLineFigures(job, *part) : std::nullopt;
    if (stored && stored->deducted)
        return refuse(QStringLiteral("该配件已扣库存，不能修改！"));
    // Whole pieces only: "2.5" and empty text are refused, a negative number has its own message.
    const std::optional<qint64> quantity = parseWholeNumber(grid_->text(shopRow, Column::Quantity));
    if (!quantity)
        return refuse(QStringLiteral("数量必须是整数！"));
    if (*quantity < 0)
        return refuse(QStringLiteral("数量不能为负数！"));
    if (!isAmount(grid_->text(shopRow, Column::Price)))
        return refuse(QStringLiteral("价格必须是数字！"));
    const double price = amountOf(grid_->text(shopRow, Column::Price));
    if (!part || statements_.exceedsStock(*part, double(*quantity)))
        return refuse(QStringLiteral("你所填写的数量已经超过库存量！"));
    // Computed from the checked figures, not from the Total cell, which still shows the old sum: 3
    // pieces at 12.5 give 37.5.
    const double total = double(*quantity) * price;
    if (!statements_.updatePartLine(job, *part, *quantity, price, total))
        return refuse(QStringLiteral("数据库出错！"));
    // Written back from the parsed number, so the cell shows what was stored, not how it was
    // typed.
    grid_->setText(shopRow, Column::Quantity, QString::number(*quantity));
    grid_->setText(shopRow, Column::Total, numberText(total));
    announcePartsFee();
}

void JobPartLines::showStoredLine(int shopRow, std::optional<qint64> part)
{
    const std::optional<PartLineFigures> stored =
        part ? statements_.partLineFigures(selection_.job(), *part) : std::nullopt;
    if (stored) {
        grid_->setText(shopRow, Column::Quantity, stored->quantity);
        grid_->setText(shopRow, Column::Price, stored->price);
        grid_->setText(shopRow, Column::Total, stored->total);
    } else {
        // The line is gone (removed elsewhere): show the job's lines as they are.
        fillLines(selection_.job());
    }
    // Both branches may have changed totals, so the fee is summed again.
    announcePartsFee();
}

void JobPartLines::deleteSelectedPart()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择业务数据！"));
        return;
    }
    if (!grid_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择一个要删除的数据！"));
        return;
    }
    const int row = grid_->currentShopRow();
    const std::optional<qint64> part = grid_->key(row);
    // The row leaves the grid only after the store has deleted the part; on failure it stays
    // listed.
    if (part && statements_.deletePart(selection_.job(), *part)) {
        grid_->removeRow(row);
        // The fee box follows the parts still listed, so a save right after stores the right fee.
        announcePartsFee();
    } else
        session_.prompts().inform(this, QStringLiteral("出错啦！"));
}

void JobPartLines::importParts()
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    // The stock window picks into receivePart() while it is open.
    PartStockWindow stock(session_, ListRequest{}, this, this);
    stock.exec();
}

// Takes one part picked in the stock window; true means it was stored and listed.
bool JobPartLines::receivePart(const PartPick& part)
{
    if (!selection_.hasJob()) {
        session_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return false;
    }
    const bool numberOk = part.number.has_value();
    const qint64 number = part.number.value_or(0);
    // Each part may appear once in a job. This check sees only the lines loaded in the grid; a
    // part added elsewhere since is noticed after the insert is refused.
    if (numberOk && grid_->findKeyRow(number, grid_->dataRowCount()) != grid_->noRow()) {
        session_.prompts().inform(this, QStringLiteral("该配件已经增加过!请勿重复添加!"));
        return false;
    }
    const qint64 job = selection_.job();
    QVariant salePrice;
    QVariant purchasePrice;
    // Evaluation stops at the first bad value, and an invalid pick becomes a refusal without any
    // insert being tried.
    const bool valid =
        numberOk && priceValue(part.salePrice, &salePrice) && priceValue(part.purchasePrice, &purchasePrice);
    const WriteResult inserted =
        valid ? statements_.insertPart(job, number, part.name, part.model, salePrice, purchasePrice)
              : WriteResult::refusal();
    if (!inserted) {
        // Listed meanwhile (the grid was loaded before): the same refusal as for a listed part.
        const bool listed = numberOk && inserted.refused() && statements_.partLineFigures(job, number).has_value();
        session_.prompts().inform(this, listed ? QStringLiteral("该配件已经增加过!请勿重复添加!")
                                               : QStringLiteral("插入失败"));
        return false;
    }
    // The row is appended after the insert, so a refused pick leaves no blank line behind.
    model_->writePick(grid_->toModelRow(grid_->appendRow()), number, part);
    return true;
}

} // namespace qinghe
