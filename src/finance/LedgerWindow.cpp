/*
 * Lists the shop's income and expense entries and lets the user add, change, delete and print
 * them. The radio buttons give a period and a kind, reload() turns them into a list statement, and
 * fill() streams its rows into the grid and puts the totals of the same statement in the title.
 * Picking a row loads the stored entry into the controls below and keeps its 编号 in shownRowId_,
 * the row a later change is written to. Whether 保存 inserts or updates depends on the editor state,
 * which Program carries from one opening to the next.
 */
#include "finance/LedgerWindow.h"

#include "ui/Controls.h"

#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"
#include "ui/GridPrinter.h"
#include "ui/Prompts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace qinghe {

namespace {

constexpr int kRepairFlag = 6; // 维修检测

// The grid's columns. The running number 编号 rides along hidden, so that show, change and delete
// act on the very row picked even when another row shares its voucher number.
enum Column {
    kVoucher = 0,
    kDate = 1,
    kKind = 2,
    kCustomer = 3,
    kAmount = 4,
    kNote = 5,
    kOrigin = 6,
    kEmployee = 7,
    kJobNumber = 8,
    kRowId = 9,
};

const QColor kIncomeColor(0x00, 0x80, 0x80);
const QColor kExpenseColor(0xFF, 0x00, 0x00);

} // namespace

LedgerWindow::LedgerWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), statements_(program.database()),
      editor_(RecordEditor::Look{}, RecordEditor::State(program.ledgerEntryMode))
{
    setObjectName(QStringLiteral("LedgerWindow"));
    setWindowTitle(QStringLiteral("日常收支"));
    resize(602, 472);
    move(50, 50);
    // This has to come first: the columns, the customer list, the checks and the first fill all
    // use widgets created here.
    buildControls();
    // The form starts locked even when the state kept from an earlier opening is Changing; only 新建
    // and 修改 unlock it.
    setEntryControlsEnabled(false);

    // The titles, the widths, the Column enum and the texts fill() passes to setRow() share one
    // order, so a column that moves in one has to move in all of them.
    grid_->setColumns({QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("类型"),
                       QStringLiteral("客户"), QStringLiteral("金额"), QStringLiteral("备注"),
                       QStringLiteral("收入类型"), QStringLiteral("员工"), QStringLiteral("业务编号"),
                       QStringLiteral("编号")},
                      {-1, 90, 40, 50, 60, -1, 60, 50, 0, 0});
    grid_->setTypicalTexts({{0, QStringLiteral("2012-12-27-00")}, {1, typical::dateTime}, {3, typical::personName}});
    fillCustomers();
    // An amount without a digit ("" or ".") counts as not typed.
    newChecks_.add(voucherEdit_, QStringLiteral("单据编号不能为空!"), RequiredFields::Kind::AsTyped);
    // Both sets of checks share these three fields. The voucher number is required for a new entry
    // only, so an entry stored without one can still be changed.
    for (RequiredFields* checks : {&newChecks_, &changeChecks_})
        checks->add(amountEdit_, QStringLiteral("收入金额不能为空!"), RequiredFields::Kind::Decimal)
            .add(customerCombo_, QStringLiteral("客户不能为空!"), RequiredFields::Kind::AsTyped)
            .add(kindCombo_, QStringLiteral("类型不能为空!"), RequiredFields::Kind::Chosen);

    // The window can be opened on a ready statement instead of the filters. The buttons then still
    // stand on 本月 and 全部, and the statement's list stays until a filter is clicked or a save
    // succeeds, because both go through reload().
    if (program_.listMode == ListMode::RunStatement) {
        fill(program_.listStatement);
    } else {
        reload();
    }
}

LedgerWindow::~LedgerWindow()
{
    // The list mode is reset so that the next opening does not run the same statement again, while
    // the editor state is handed back to be picked up by the next window.
    program_.listMode = ListMode::Default;
    program_.ledgerEntryMode = int(editor_.state());
}

void LedgerWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildFilters());

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setMinimumHeight(160);
    grid_->enableCsvExport(QStringLiteral("日常收支"), [this]() -> Prompts& { return program_.prompts(); });
    layout->addWidget(grid_, 1);

    layout->addWidget(buildEntryForm());
    layout->addWidget(buildButtons());

    connect(grid_, &DataGrid::currentRowChanged, this, &LedgerWindow::showEntry);
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this] { openJob(); });
}

QWidget* LedgerWindow::buildFilters()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Radio buttons exclude each other within one parent. The two frames therefore give two
    // independent choices, one period and one kind; in a single frame, picking 收入 would uncheck
    // 本月.
    auto* periodFrame = new QGroupBox(row);
    periodFrame->setObjectName(QStringLiteral("外形框1"));
    auto* periodLayout = new QHBoxLayout(periodFrame);
    periodLayout->setContentsMargins(4, 2, 4, 2);
    periodLayout->setSpacing(2);
    todayButton_ = radioButton(QStringLiteral("今天"), QStringLiteral("显示今天"), periodFrame);
    monthButton_ = radioButton(QStringLiteral("本月"), QStringLiteral("显示月"), periodFrame);
    yearButton_ = radioButton(QStringLiteral("今年"), QStringLiteral("显示年"), periodFrame);
    // The picker has no handler of its own: a new month or year counts from the next click on a period.
    periodDate_ = datePicker(QStringLiteral("日常日期框1"), periodFrame);
    // Room for one digit more than a date has, plus 24 pixels, measured in the picker's own font
    // so that the limit follows the font size.
    periodDate_->setMaximumWidth(periodDate_->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-000")) + 24);
    for (QWidget* w : {static_cast<QWidget*>(todayButton_), static_cast<QWidget*>(monthButton_),
                       static_cast<QWidget*>(yearButton_), static_cast<QWidget*>(periodDate_)})
        periodLayout->addWidget(w);
    monthButton_->setChecked(true);

    auto* kindFrame = new QGroupBox(row);
    kindFrame->setObjectName(QStringLiteral("外形框2"));
    auto* kindLayout = new QHBoxLayout(kindFrame);
    kindLayout->setContentsMargins(4, 2, 4, 2);
    kindLayout->setSpacing(2);
    allButton_ = radioButton(QStringLiteral("全部"), QStringLiteral("全部"), kindFrame);
    incomeButton_ = radioButton(QStringLiteral("收入"), QStringLiteral("收入"), kindFrame);
    expenseButton_ = radioButton(QStringLiteral("支出"), QStringLiteral("支出"), kindFrame);
    jobsButton_ = radioButton(QStringLiteral("业务收入"), QStringLiteral("业务"), kindFrame);
    restockButton_ = radioButton(QStringLiteral("续货支出"), QStringLiteral("续货"), kindFrame);
    for (QRadioButton* b : {allButton_, incomeButton_, expenseButton_, jobsButton_, restockButton_})
        kindLayout->addWidget(b);
    allButton_->setChecked(true);

    // clicked comes from the user and not from setChecked(), so the defaults set above load
    // nothing while the window is still being built. It also comes for a button that is checked
    // already, which is how a new date takes effect: pick a day in another month, then click 本月
    // again.
    for (QRadioButton* b : {todayButton_, monthButton_, yearButton_, allButton_, incomeButton_, expenseButton_,
                            jobsButton_, restockButton_})
        connect(b, &QRadioButton::clicked, this, &LedgerWindow::reload);

    layout->addWidget(periodFrame);
    layout->addWidget(kindFrame);
    return row;
}

QWidget* LedgerWindow::buildEntryForm()
{
    auto* form = new QWidget(this);
    auto* layout = new QGridLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);

    voucherEdit_ = new QLineEdit(form);
    voucherEdit_->setObjectName(QStringLiteral("编辑框_单据编号"));
    entryDate_ = datePicker(QStringLiteral("日常日期框"), form);
    customerCombo_ = editableCombo(QStringLiteral("组合框_客户"), form);
    kindCombo_ = named(new QComboBox(form), QStringLiteral("组合框_类型"));
    // The position in this list is the stored 类型: showEntry() turns the number into an index and
    // typedEntry() stores the index, so 0 and 1 must keep their places.
    setListItems(kindCombo_, {ledgerKindText(0), ledgerKindText(1)});
    amountEdit_ = numberBox(QStringLiteral("编辑框_金额"), NumberKind::Money, form);
    noteEdit_ = new QLineEdit(form);
    noteEdit_->setObjectName(QStringLiteral("编辑框_备注"));
    noteEdit_->setMinimumWidth(476);

    layout->addWidget(new QLabel(QStringLiteral("单据编号"), form), 0, 0);
    layout->addWidget(voucherEdit_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("日    期"), form), 0, 2);
    layout->addWidget(entryDate_, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("客    户"), form), 1, 0);
    layout->addWidget(customerCombo_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("类    型"), form), 1, 2);
    layout->addWidget(kindCombo_, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("金    额"), form), 2, 0);
    layout->addWidget(amountEdit_, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("备    注"), form), 3, 0);
    layout->addWidget(noteEdit_, 3, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    return form;
}

void LedgerWindow::fillCustomers()
{
    // A shop may have hundreds of thousands of customers: the names go into a plain list model, the
    // box takes its width from a fixed number of characters and its list gives every row one height,
    // so nothing measures every name when the window opens or the list drops down.
    customerCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    customerCombo_->setMinimumContentsLength(8);
    if (auto* list = qobject_cast<QListView*>(customerCombo_->view()))
        list->setUniformItemSizes(true);
    customerCombo_->setModel(new QStringListModel(statements_.customerNames(), customerCombo_));
    // A combo box selects the first item when it is given a model. Without this the form would
    // open with a customer nobody chose.
    customerCombo_->setCurrentIndex(-1);
}

QWidget* LedgerWindow::buildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton* newButton = namedButton(QStringLiteral("按钮_增加"), QStringLiteral("新建"), row);
    QPushButton* modifyButton = namedButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), row);
    QPushButton* saveButton = namedButton(QStringLiteral("按钮_增加1"), QStringLiteral("保存"), row);
    QPushButton* deleteButton = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), row);
    QPushButton* printButton = namedButton(QStringLiteral("按钮_删除1"), QStringLiteral("打印"), row);
    // Esc closes a dialog already (reject), as the caption promises.
    QPushButton* closeButton = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), row);
    for (QPushButton* b : {newButton, modifyButton, saveButton, deleteButton, printButton, closeButton})
        layout->addWidget(b);

    connect(newButton, &QPushButton::clicked, this, &LedgerWindow::startNew);
    connect(modifyButton, &QPushButton::clicked, this, &LedgerWindow::startModify);
    connect(saveButton, &QPushButton::clicked, this, &LedgerWindow::save);
    connect(deleteButton, &QPushButton::clicked, this, &LedgerWindow::deleteEntry);
    // The title is read at the click, so it carries the totals of the latest fill().
    connect(printButton, &QPushButton::clicked, this, [this] { previewGrid(*grid_, windowTitle(), this); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

// 本月 is what remains when neither of the other two is checked, so the result is a valid period in
// any case.
LedgerPeriod LedgerWindow::period() const
{
    if (todayButton_->isChecked())
        return LedgerPeriod::Today;
    return yearButton_->isChecked() ? LedgerPeriod::Year : LedgerPeriod::Month;
}

// 全部 is the remainder here: it has no test of its own, and a kind added to the filters needs one
// above the last line or it would list everything.
LedgerKind LedgerWindow::kind() const
{
    if (incomeButton_->isChecked())
        return LedgerKind::Income;
    if (expenseButton_->isChecked())
        return LedgerKind::Expense;
    if (jobsButton_->isChecked())
        return LedgerKind::Jobs;
    if (restockButton_->isChecked())
        return LedgerKind::Restock;
    return LedgerKind::All;
}

void LedgerWindow::reload()
{
    // Today's date is read anew for each list, so a window left open over midnight passes the new
    // day at its next reload. The picked date goes along with it.
    fill(LedgerStatements::listStatement(kind(), period(), QDate::currentDate(), periodDate_->date()));
}

// Every row the statement gives, in its order, and their totals in the title.
void LedgerWindow::fill(const ListStatement& statement)
{
    streamGrid(*grid_, program_.database(), statement, [this](int row, const RecordCursor& entry) {
        const QString kindText = ledgerKindText(int(entry.readInteger(QStringLiteral("类型"))));
        // An entry without a 类型 shows an empty kind instead of the text for whatever number the
        // null reads as. The column titled 业务编号 takes its text from 收入编号, which openJob() uses to
        // find the job.
        grid_->setRow(row, {entry.readText(QStringLiteral("单据编号")), entry.readText(QStringLiteral("日期")),
                            entry.isNull(QStringLiteral("类型")) ? QString() : kindText,
                            entry.readText(QStringLiteral("客户")), entry.readText(QStringLiteral("金额")),
                            entry.readText(QStringLiteral("备注")), entry.readText(QStringLiteral("收入类型")),
                            entry.readText(QStringLiteral("员工")), entry.readText(QStringLiteral("收入编号")),
                            entry.readText(QStringLiteral("编号"))});
        // The colour goes by the text just set: only the income text gets the income colour, and
        // an entry with an empty kind is coloured as an expense.
        grid_->setForeground(row, kKind, grid_->text(row, kKind) == ledgerKindText(0) ? kIncomeColor : kExpenseColor);
    });
    // Totals that could not be read are not shown as nothing earned; the failure was said already.
    const auto totals = statements_.totals(statement);
    setWindowTitle(totals ? ledgerTitle(totals->first, totals->second)
                          : QStringLiteral("日常收支  合计") + unreadFigureText());
}

// Fills the entry controls from the database by 编号, not from the grid's texts. shownRowId_ and the
// controls change together and only once the entry was read; if the row is gone, both keep what
// they had. Picking another row while the form is unlocked replaces what was typed and moves the
// target of a change along with it.
void LedgerWindow::showEntry(int shopRow)
{
    if (!grid_->isDataRow(shopRow))
        return;
    const qint64 rowId = grid_->text(shopRow, kRowId).toLongLong();
    RecordCursor entry = statements_.entry(rowId);
    if (entry.isEOF())
        return;
    shownRowId_ = rowId;
    voucherEdit_->setText(entry.readText(QStringLiteral("单据编号")));
    entryDate_->setDate(entry.readDateTime(QStringLiteral("日期")).date());
    const qint64 kindIndex = entry.readInteger(QStringLiteral("类型"));
    // Only 0 and 1 have a place in the list. A null or, say, a 2 leaves the box without a choice
    // instead of showing a wrong kind.
    kindCombo_->setCurrentIndex(
        !entry.isNull(QStringLiteral("类型")) && kindIndex >= 0 && kindIndex < 2 ? int(kindIndex) : -1);
    // The name is set as text, not looked up in the list, so a customer who is not among the names
    // still appears as stored.
    customerCombo_->setEditText(entry.readText(QStringLiteral("客户")));
    amountEdit_->setText(entry.readText(QStringLiteral("金额")));
    noteEdit_->setText(entry.readText(QStringLiteral("备注")));
}

void LedgerWindow::setEntryControlsEnabled(bool enabled)
{
    for (QWidget* w :
         {static_cast<QWidget*>(voucherEdit_), static_cast<QWidget*>(entryDate_), static_cast<QWidget*>(customerCombo_),
          static_cast<QWidget*>(kindCombo_), static_cast<QWidget*>(amountEdit_), static_cast<QWidget*>(noteEdit_)})
        w->setEnabled(enabled);
}

// Meant to be called after the required-field checks: an amount that is no number would come out
// as 0 and a kind not chosen as -1. Only the voucher number is trimmed, so that " A1" and "A1"
// count as the same number in the duplicate test.
LedgerEntry LedgerWindow::typedEntry() const
{
    return {voucherEdit_->text().trimmed(), entryDate_->date(),
            kindCombo_->currentIndex(),     customerCombo_->currentText(),
            amountEdit_->text().toDouble(), noteEdit_->text()};
}

// Clears the form for a new entry, except for the date, which keeps its value and goes into the
// offered voucher number.
void LedgerWindow::startNew()
{
    setEntryControlsEnabled(true);
    noteEdit_->clear();
    amountEdit_->clear();
    voucherEdit_->clear();
    customerCombo_->setCurrentIndex(-1);
    customerCombo_->clearEditText();
    kindCombo_->setCurrentIndex(-1);
    // The form no longer stands for a stored row, and with 0 here saveChanges() cannot write the
    // new values over the entry shown before.
    shownRowId_ = 0;
    // Without the count no number is offered; the one typed is still checked against the stored ones.
    if (const std::optional<qint64> count = statements_.entryCount())
        voucherEdit_->setText(offeredVoucherNumber(entryDate_->date(), *count));
    editor_.startAdding();
}

// Loads nothing: the entry to change is the one showEntry() put into the controls. If none is
// shown, this still unlocks the form, and 保存 then answers 修改失败.
void LedgerWindow::startModify()
{
    editor_.startChanging();
    setEntryControlsEnabled(true);
}

// Acts on the state of the last 新建 or 修改, even in an earlier opening of the window.
void LedgerWindow::save()
{
    if (editor_.state() == RecordEditor::State::Changing)
        saveChanges();
    else
        saveNew();
}

// A failed check or a repeated voucher number returns early and leaves the form unlocked, so the
// user can correct the input and save again. Once the insert was tried, the form is locked whether
// it worked or not.
void LedgerWindow::saveNew()
{
    Prompts& prompts = program_.prompts();
    if (!newChecks_.check(prompts, this))
        return;
    const LedgerEntry entry = typedEntry();
    if (statements_.voucherExists(entry.voucher)) {
        prompts.inform(this, QStringLiteral("单据名重复,请重新输入!"));
        voucherEdit_->setFocus();
        return;
    }

    if (statements_.insert(entry)) {
        reload();
        prompts.inform(this, QStringLiteral("添加成功"));
        // The direct call fills the controls even if row 1 was the current row already. It is also
        // made after a failed insert, where the stored entry then replaces the typed values. If
        // row 1 holds no data, showEntry() leaves the controls as they are.
        grid_->setCurrentShopRow(1);
        showEntry(1);
    } else {
        grid_->setCurrentShopRow(1);
        showEntry(1);
        prompts.inform(this, QStringLiteral("添加失败"));
    }
    setEntryControlsEnabled(false);
}

void LedgerWindow::saveChanges()
{
    Prompts& prompts = program_.prompts();
    // A refused change also ends the editing; the entry stays as stored.
    if (changeChecks_.check(prompts, this)) {
        // With shownRowId_ at 0 (nothing picked yet, or the shown entry was deleted) no update is
        // tried and the user is told it failed. The row is addressed by its 编号, because the
        // voucher number may itself be what was changed.
        if (shownRowId_ > 0 && statements_.update(shownRowId_, typedEntry())) {
            reload();
            prompts.inform(this, QStringLiteral("修改成功"));
        } else {
            prompts.inform(this, QStringLiteral("修改失败"));
        }
    }
    setEntryControlsEnabled(false);
}

void LedgerWindow::deleteEntry()
{
    // Editing ends here even if the user then answers no or no row is picked.
    setEntryControlsEnabled(false);
    const int row = grid_->currentShopRow();
    if (!grid_->isDataRow(row))
        return;
    if (!program_.prompts().ask(
            this, QStringLiteral("你确定要删除【") + grid_->text(row, kVoucher) + QStringLiteral("】这条记录吗？"),
            QStringLiteral("删除提示"), Prompts::Icon::Question))
        return;
    // A text that is no number converts to 0, so a row without a usable 编号 is reported as not
    // deleted and no statement is run.
    const qint64 rowId = grid_->text(row, kRowId).toLongLong();
    if (rowId > 0 && statements_.remove(rowId)) {
        // Forgetting the deleted entry keeps a later 修改 and 保存 from aiming at a row that is gone.
        if (shownRowId_ == rowId)
            shownRowId_ = 0;
        grid_->removeRow(row);
        program_.prompts().inform(this, QStringLiteral("删除成功"));
    } else {
        program_.prompts().inform(this, QStringLiteral("删除失败"));
    }
}

// Opens the repair window on the job an entry came from. Only entries whose 收入类型 is 维修业务 lead to
// one; a double click on any other row does nothing. The user's right is tested after that, so it
// plays no part for rows without a job.
void LedgerWindow::openJob()
{
    const int row = grid_->currentShopRow();
    if (!grid_->isDataRow(row) || grid_->text(row, kOrigin) != QStringLiteral("维修业务"))
        return;
    if (program_.refusesRight(kRepairFlag, this))
        return;
    program_.openRepairWindow(this,
                              ListRequest::runStatement(LedgerStatements::jobStatement(grid_->text(row, kJobNumber))));
}

} // namespace qinghe
