// The selected job's detail: status, warranty, fault cause, its parts and its fees; the pickers'
// receiving side and the follow-up balloon.
#include "data/TextForms.h"
#include "jobs/FollowUpWindow.h"
#include "jobs/JobRules.h"
#include "jobs/RepairWindow.h"
#include "masterdata/BasicInfoWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace qinghe {

namespace {

// A price from the stock grid as it is stored: empty stays empty (NULL), a number is a number.
bool priceValue(const QString& text, QVariant* value)
{
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return true;
    }
    if (!isAmount(text))
        return false;
    *value = amountOf(text);
    return true;
}

void setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
}

} // namespace

void RepairWindow::showSelectedJob()
{
    balloon_->hide();
    if (!hasSelectedJob()) {
        clearDetail();
        return;
    }
    const qint64 number = selectedJob();
    showingJob_ = true;
    const RecordCursor job = statements_.job(number);
    setComboText(warranty_, job.readText(QStringLiteral("保修类型")));
    const QString statusLabel = jobStatusLabel(job.value(QStringLiteral("维修状态")));
    status_->setCurrentIndex(statusLabel.isEmpty() ? -1 : status_->findText(statusLabel));
    completedAt_->setText(status_->currentIndex() == JobStatus::Completed ? job.readText(QStringLiteral("完成时间"))
                                                                          : QStringLiteral("未完成"));
    fault_->setText(job.readText(QStringLiteral("报修故障")));
    serialNumber_->setText(job.readText(QStringLiteral("序列号")));
    cause_->setText(job.readText(QStringLiteral("故障原因")));

    const RecordCursor fees = statements_.fees(number);
    serviceFee_->setText(fees.readText(QStringLiteral("服务费")));
    repairFee_->setText(fees.readText(QStringLiteral("维修费")));
    feeRemark_->setText(fees.readText(QStringLiteral("费用说明")));

    fillParts(number);
    recomputePartsFee();
    showingJob_ = false;
    recomputeTotal();

    if (selectedStatusText() == jobStatusLabel(JobStatus::Completed) && !quietSelection_)
        showBalloon();
}

void RepairWindow::clearDetail()
{
    showingJob_ = true;
    status_->setCurrentIndex(-1);
    for (QLineEdit* edit : {serviceFee_, repairFee_, cause_, partsFee_, fault_, feeRemark_, completedAt_})
        edit->clear();
    warranty_->setCurrentIndex(-1);
    warranty_->setEditText(QString());
    serialNumber_->clear();
    total_->clear();
    parts_->setRowCount(1);
    showingJob_ = false;
}

void RepairWindow::fillParts(qint64 job)
{
    RecordCursor rows = statements_.parts(job);
    refillGrid(*parts_, rows, [this](int row, const RecordCursor& part) {
        parts_->setRow(row,
                       {partCode(part.readText(QStringLiteral("配件编号"))), part.readText(QStringLiteral("名称")),
                        part.readText(QStringLiteral("型号")), part.readText(QStringLiteral("数量")),
                        part.readText(QStringLiteral("价格")), part.readText(QStringLiteral("总汇")),
                        part.readText(QStringLiteral("进货价")), deductionLabel(part.value(QStringLiteral("扣除")))});
    });
}

void RepairWindow::recomputePartsFee()
{
    double sum = 0;
    for (int row = 1; row < parts_->rowCount(); ++row)
        sum += amountOf(parts_->text(row, 5));
    partsFee_->setText(numberText(sum));
}

void RepairWindow::recomputeTotal()
{
    if (showingJob_)
        return;
    total_->setText(
        numberText(amountOf(partsFee_->text()) + amountOf(repairFee_->text()) + amountOf(serviceFee_->text())));
}

void RepairWindow::restoreStatusChoice()
{
    // The list shows the stored status again after a choice that stored nothing.
    const QString label = selectedStatusText();
    status_->setCurrentIndex(label.isEmpty() ? -1 : status_->findText(label));
}

void RepairWindow::chooseStatus(int index)
{
    if (!hasSelectedJob()) {
        status_->setCurrentIndex(-1);
        return;
    }
    if (selectedStatusText() == jobStatusLabel(JobStatus::Completed)) {
        program_.prompts().inform(this, QStringLiteral("该业务已经结算过，请勿重复结算！"));
        restoreStatusChoice();
        return;
    }
    if (index == JobStatus::Completed) {
        settle();
        restoreStatusChoice();
        return;
    }
    const WriteResult changed = statements_.updateStatus(selectedJob(), index);
    if (changed) {
        reloadFromFilters();
        return;
    }
    if (changed.refused() && statements_.isCompleted(selectedJob())) {
        // Settled since the board was loaded: say so and show it as it is.
        program_.prompts().inform(this, QStringLiteral("该业务已经结算过，请勿重复结算！"));
        reloadFromFilters();
        return;
    }
    program_.prompts().inform(this, QStringLiteral("修改失败"));
    restoreStatusChoice();
}

void RepairWindow::chooseWarranty(int index)
{
    if (!hasSelectedJob() || index < 0)
        return;
    if (!statements_.updateWarranty(selectedJob(), warranty_->itemText(index)))
        program_.prompts().inform(this, QStringLiteral("修改失败"));
}

void RepairWindow::partCellEdited(int shopRow, int column)
{
    if ((column != 3 && column != 4) || !hasSelectedJob() || !parts_->isDataRow(shopRow))
        return;
    bool partOk = false;
    const qint64 part = stripCodePrefix(parts_->text(shopRow, 0)).toLongLong(&partOk);
    const auto refuse = [&](const QString& message) {
        // Nothing is stored: the line shows its stored figures again, and the fee follows them.
        showStoredPartLine(shopRow, part);
        program_.prompts().inform(this, message);
    };
    // A part taken out of stock at settlement keeps the quantity and price it was settled with.
    if (parts_->text(shopRow, 7) == deductionLabel(1))
        return refuse(QStringLiteral("该配件已扣库存，不能修改！"));
    // Whole pieces only: "2.5" and empty text are refused, a negative number has its own message.
    const std::optional<qint64> quantity = parseWholeNumber(parts_->text(shopRow, 3));
    if (!quantity)
        return refuse(QStringLiteral("数量必须是整数！"));
    if (*quantity < 0)
        return refuse(QStringLiteral("数量不能为负数！"));
    if (!isAmount(parts_->text(shopRow, 4)))
        return refuse(QStringLiteral("价格必须是数字！"));
    const double price = amountOf(parts_->text(shopRow, 4));
    if (!partOk || statements_.exceedsStock(part, double(*quantity)))
        return refuse(QStringLiteral("你所填写的数量已经超过库存量！"));
    const double total = double(*quantity) * price;
    if (!statements_.updatePartLine(selectedJob(), part, *quantity, price, total))
        return refuse(QStringLiteral("数据库出错！"));
    parts_->setText(shopRow, 3, QString::number(*quantity));
    parts_->setText(shopRow, 5, numberText(total));
    recomputePartsFee();
}

void RepairWindow::showStoredPartLine(int shopRow, qint64 part)
{
    if (const std::optional<PartLineFigures> stored = statements_.partLineFigures(selectedJob(), part)) {
        parts_->setText(shopRow, 3, stored->quantity);
        parts_->setText(shopRow, 4, stored->price);
        parts_->setText(shopRow, 5, stored->total);
    } else {
        // The line is gone (removed elsewhere): show the job's lines as they are.
        fillParts(selectedJob());
    }
    recomputePartsFee();
}

void RepairWindow::deleteSelectedPart()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择业务数据！"));
        return;
    }
    if (!parts_->hasCurrentDataRow()) {
        program_.prompts().inform(this, QStringLiteral("请选择一个要删除的数据！"));
        return;
    }
    const int row = parts_->currentShopRow();
    const qint64 part = stripCodePrefix(parts_->text(row, 0)).toLongLong();
    if (statements_.deletePart(selectedJob(), part)) {
        parts_->removeRow(row);
        // The fee box follows the parts still listed, so a save right after stores the right fee.
        recomputePartsFee();
    } else
        program_.prompts().inform(this, QStringLiteral("出错啦！"));
}

void RepairWindow::importParts()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    // The stock window picks into receivePart() while it is open.
    program_.openPartStockWindow(this, ListRequest{}, this);
}

void RepairWindow::pickCause()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    // The basic information window on the fault causes; its double-click calls receiveCause().
    program_.handOffNumber = HandOffNumber::CausesCategory;
    program_.open<BasicInfoWindow>(this);
}

bool RepairWindow::receivePart(const PartPick& part)
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return false;
    }
    for (int row = 1; row < parts_->rowCount(); ++row) {
        if (parts_->text(row, 0) == part.code) {
            program_.prompts().inform(this, QStringLiteral("该配件已经增加过!请勿重复添加!"));
            return false;
        }
    }
    bool numberOk = false;
    const qint64 number = stripCodePrefix(part.code).toLongLong(&numberOk);
    QVariant salePrice;
    QVariant purchasePrice;
    const bool valid =
        numberOk && priceValue(part.salePrice, &salePrice) && priceValue(part.purchasePrice, &purchasePrice);
    const WriteResult inserted =
        valid ? statements_.insertPart(selectedJob(), number, part.name, part.model, salePrice, purchasePrice)
              : WriteResult::refusal();
    if (!inserted) {
        // Listed meanwhile (the grid was loaded before): the same refusal as for a listed part.
        const bool listed =
            numberOk && inserted.refused() && statements_.partLineFigures(selectedJob(), number).has_value();
        program_.prompts().inform(this, listed ? QStringLiteral("该配件已经增加过!请勿重复添加!")
                                               : QStringLiteral("插入失败"));
        return false;
    }
    const int row = parts_->appendRow();
    parts_->setRow(row, {part.code, part.name, part.model, QStringLiteral("0"), part.salePrice, QStringLiteral("0"),
                         part.purchasePrice, notDeducted()});
    return true;
}

void RepairWindow::receiveCause(const QString& cause) { cause_->setText(cause); }

bool RepairWindow::saveDetail()
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("没有选择记录！"));
        return false;
    }
    // An empty or non-numeric fee is never stored.
    for (const QString& amount : {partsFee_->text(), repairFee_->text(), serviceFee_->text(), total_->text()}) {
        if (!isAmount(amount)) {
            program_.prompts().inform(this, QStringLiteral("添加错误！"));
            return false;
        }
    }
    const qint64 job = selectedJob();
    const FeeValues fees{amountOf(partsFee_->text()), amountOf(repairFee_->text()), amountOf(serviceFee_->text()),
                         amountOf(total_->text()), feeRemark_->text()};
    // Fees whose row cannot be counted are not written: a second fee row would double the job's fees.
    // A row saved meanwhile by another copy of the program is updated instead.
    const int feeRows = statements_.feeRowCount(job);
    const bool saved =
        feeRows >= 0 && (feeRows > 0 ? statements_.updateFees(job, fees)
                                     : statements_.insertFees(job, fees) || statements_.updateFees(job, fees));
    if (!saved) {
        program_.prompts().inform(this, QStringLiteral("添加错误！"));
        return false;
    }
    if (!statements_.updateCause(job, cause_->text()))
        program_.prompts().inform(this, QStringLiteral("出错了"));
    return true;
}

void RepairWindow::showBalloon()
{
    const int row = board_->currentShopRow();
    const bool allowed = !program_.permissionFlags[kFollowUpFlag];
    if (board_->background(row, 0) == followUpHighlight()) {
        const RecordCursor job = statements_.job(selectedJob());
        balloon_->setText(
            followUpBalloon(job.readText(QStringLiteral("回访人")), job.readText(QStringLiteral("回访结果")),
                            job.readText(QStringLiteral("回访形式")), job.readText(QStringLiteral("备注")), allowed));
    } else {
        balloon_->setText(noFollowUpBalloon(allowed));
    }
    balloon_->adjustSize();
    balloon_->move(QCursor::pos());
    balloon_->show();
    balloon_->raise();
    balloonTimer_->start();
}

void RepairWindow::balloonLinkActivated()
{
    balloon_->hide();
    if (!hasSelectedJob())
        return;
    program_.passedValues[0] = QString::number(selectedJob());
    openFollowUp();
}

void RepairWindow::openFollowUp()
{
    // The scheme may forbid the follow-up; its links are greyed then, and this is the lock behind them.
    if (program_.permissionFlags[kFollowUpFlag])
        return;
    program_.open<FollowUpWindow>(this, [this](FollowUpWindow& window) {
        connect(&window, &FollowUpWindow::saved, this, &RepairWindow::showFollowedUp);
    });
}

} // namespace qinghe
