/*
 * Asks for an operator and a quantity and books a restock of one part. The part number, the
 * purchase price and the caller's grid row arrive in the request; the row goes back unchanged in
 * the restocked signal once the booking has succeeded. Neither success nor failure closes the
 * dialog, so several restocks can follow at the same price until the user closes it.
 */
#include "masterdata/RestockWindow.h"

#include "data/NameLists.h"
#include "masterdata/PartStockRules.h"
#include "masterdata/PartStockStatements.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qinghe {

RestockWindow::RestockWindow(Session& session, RestockRequest request, QWidget* parent)
    : QDialog(parent), session_(session), request_(std::move(request))
{
    setObjectName(QStringLiteral("RestockWindow"));
    setWindowTitle(QStringLiteral("正在为编号为[PJ-") + QString::number(request_.passedValues.partNumber) +
                   QStringLiteral("]续货"));
    resize(237, 122);

    operator_ = editableCombo(QStringLiteral("组_操作员"), this);
    quantity_ = numberBox(QStringLiteral("编辑框1"), NumberKind::Integer, this);
    // The purchase is always booked; the box only says so.
    bookExpense_ = new QCheckBox(QStringLiteral("在收入管理添加支出"), this);
    bookExpense_->setObjectName(QStringLiteral("选择框1"));
    bookExpense_->setChecked(true);
    okButton_ = new QPushButton(QStringLiteral("确定(Ent)"), this);
    okButton_->setObjectName(QStringLiteral("按钮1"));
    okButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    closeButton_->setObjectName(QStringLiteral("按钮2"));
    // Buttons in a dialog are auto-default from the start, and a focused one takes over the Enter
    // key. Switching this off leaves Enter to the OK button.
    closeButton_->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("操 作 员"), this), 0, 0);
    layout->addWidget(operator_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("续货数量"), this), 1, 0);
    layout->addWidget(quantity_, 1, 1);
    layout->addWidget(bookExpense_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(okButton_, &QPushButton::clicked, this, &RestockWindow::restock);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    operator_->addItems(nameList(session_.database(), NameList::Employees));
    // Filling an empty combo box selects its first item. Going back to -1 empties the text, so an
    // operator has to be chosen or typed before restock() goes on.
    operator_->setCurrentIndex(-1);
}

void RestockWindow::restock()
{
    const QString errorTitle = QStringLiteral("错误！");
    if (operator_->currentText().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("操作员不能为空！"), errorTitle);
        operator_->setFocus();
        return;
    }
    // A box holding only "-" has no quantity in it either.
    const auto quantity = parseWholeNumber(quantity_->text());
    if (!quantity) {
        session_.prompts().inform(this, QStringLiteral("续货数量不能为空！"), errorTitle);
        quantity_->setFocus();
        return;
    }
    PartStockStatements statements(session_.database());
    if (!statements.restock(QString::number(request_.passedValues.partNumber), *quantity,
                            request_.passedValues.purchasePrice, operator_->currentText(), QDate::currentDate())) {
        // No signal is sent on failure, so the stock window keeps its list, and the entries stay
        // in the boxes for another try.
        session_.prompts().inform(this, QStringLiteral("续货失败！"));
        return;
    }
    // The stock window shows the new stock before the dialog says it is stored.
    Q_EMIT restocked(request_.handOffNumber);
    // Slots connected directly have already run when the emit returns, so the list behind this
    // message is up to date.
    session_.prompts().inform(this, QStringLiteral("续货成功！"));
}

} // namespace qinghe
