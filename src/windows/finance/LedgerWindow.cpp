/*
 * Lists the shop's income and expenses, totals them in the title and edits single entries in a
 * form below the grid. The radio buttons, or the request that opened the window, give a
 * ListStatement; fill() runs it, keeps it in shown_ for later refreshes and asks for its totals.
 * RecordWindow drives the buttons and calls the overrides here, which read the form with
 * typedEntry() and write through statements_. The form is enabled by 新建 or 修改 and disabled again
 * once the entry is dealt with. The add or change mode outlives the window through
 * keepLedgerEntryMode().
 */
#include "finance/LedgerWindow.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "finance/LedgerEntryMode.h"
#include "finance/LedgerListModel.h"
#include "jobs/RepairWindow.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"
#include "ui/Session.h"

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

} // namespace

// The order matters: the mode is restored, the controls are built, the required fields are
// registered on them, and the first list comes last. A request that brings its own statement
// decides that list; otherwise the radio buttons do.
LedgerWindow::LedgerWindow(Session& session, ListRequest request, QWidget* parent)
    : RecordWindow(session, new LedgerListModel, QStringLiteral("高级表格1"), parent), session_(session),
      statements_(session.database()), model_(static_cast<LedgerListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("LedgerWindow"));
    setWindowTitle(QStringLiteral("日常收支"));
    resize(602, 472);
    move(50, 50);
    setFlow({.editing = Editing::EntryMode});
    // The texts go by position: added, add failed, changed, change failed, deleted, delete failed.
    // The last two places are left empty.
    setMessages({{QStringLiteral("添加成功")},
                 {QStringLiteral("添加失败")},
                 {QStringLiteral("修改成功")},
                 {QStringLiteral("修改失败")},
                 {QStringLiteral("删除成功")},
                 {QStringLiteral("删除失败")},
                 {},
                 {}});
    // The mode the ledger was left in, even in an earlier opening.
    if (lastLedgerEntryMode(session_.lifetime()) == LedgerEntryMode::Modify)
        editor().startChanging();
    else
        editor().startAdding();
    // The mode above is set on editor() and not through this window's startAdding() or
    // startChanging(), because those enable fields that do not exist until this call.
    buildControls();
    // Even when the change mode was restored, the fields stay closed until 新建 or 修改 is pressed.
    setEntryControlsEnabled(false);

    using Column = LedgerListModel::Column;
    // The widths stand in the order of the Column enum. The last two, for the job number and the
    // running number, are zero; the code still reads the job number from its cell.
    grid()->setColumns(LedgerListModel::headers(), {-1, 90, 40, 50, 60, -1, 60, 50, 0, 0});
    grid()->setTypicalTexts({{Column::Voucher, QStringLiteral("2012-12-27-00")},
                             {Column::Date, typical::dateTime},
                             {Column::Customer, typical::personName}});
    fillCustomers();
    // An amount without a digit ("" or ".") counts as not typed.
    required(State::Adding).add(voucherEdit_, QStringLiteral("单据编号不能为空!"), RequiredFields::Kind::AsTyped);
    // Unlike the voucher number above, these fields are not tied to State::Adding.
    require(amountEdit_, QStringLiteral("收入金额不能为空!"), RequiredFields::Kind::Decimal);
    require(customerCombo_, QStringLiteral("客户不能为空!"), RequiredFields::Kind::AsTyped);
    require(kindCombo_, QStringLiteral("类型不能为空!"), RequiredFields::Kind::Chosen);

    followServerChanges(schema::Ledger::table);
    if (request.runsStatement())
        fill(request.listStatement);
    else
        listChosen();
}

// Hands the mode to the object that lives as long as the run, where the next window's constructor
// finds it. Changing is kept as Modify and any other state as New. The base class is still whole
// while this body runs, so state() can be asked.
LedgerWindow::~LedgerWindow()
{
    keepLedgerEntryMode(session_.lifetime(),
                        state() == State::Changing ? LedgerEntryMode::Modify : LedgerEntryMode::New);
}

void LedgerWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildFilters());

    grid()->setMinimumHeight(160);
    // The callback fetches the prompts when an export needs them, not while the window is being
    // built.
    grid()->enableCsvExport(QStringLiteral("日常收支"), [this]() -> Prompts& { return session_.prompts(); });
    layout->addWidget(grid(), 1);

    layout->addWidget(buildEntryForm());
    layout->addWidget(buildButtons());

    // The signal's arguments are dropped; openJob() works from the grid's current row.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openJob(); });
}

QWidget* LedgerWindow::buildFilters()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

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
    periodDate_->setMaximumWidth(periodDate_->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-000")) + 24);
    for (QWidget* w : {static_cast<QWidget*>(todayButton_), static_cast<QWidget*>(monthButton_),
                       static_cast<QWidget*>(yearButton_), static_cast<QWidget*>(periodDate_)})
        periodLayout->addWidget(w);
    // Ticked by code, which does not emit clicked, so building the filters runs no query.
    monthButton_->setChecked(true);

    // Radio buttons with the same parent exclude one another. The separate frame lets a kind be
    // chosen without unticking the period.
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

    // Listens to clicked rather than toggled: a change of choice toggles two buttons, the old and
    // the new, and would fill the list twice.
    for (QRadioButton* b : {todayButton_, monthButton_, yearButton_, allButton_, incomeButton_, expenseButton_,
                            jobsButton_, restockButton_})
        connect(b, &QRadioButton::clicked, this, &LedgerWindow::listChosen);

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
    // The item index is the stored kind: 0 for 收入 and 1 for 支出. typedEntry() saves the index and
    // showRecord() sets it back, so the order must not change.
    setListItems(kindCombo_, {ledgerKindText(0), ledgerKindText(1)});
    amountEdit_ = numberBox(QStringLiteral("编辑框_金额"), NumberKind::Money, form);
    noteEdit_ = new QLineEdit(form);
    noteEdit_->setObjectName(QStringLiteral("编辑框_备注"));
    noteEdit_->setMinimumWidth(476);
    setNumberBox(voucherEdit_, QString());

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
    // The combo box is the model's parent, so the model is freed along with it.
    customerCombo_->setModel(new QStringListModel(statements_.customerNames(), customerCombo_));
    // Setting a model on a combo box selects its first item. Without this the first customer would
    // stand in a form nobody has filled in.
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

    // The base class takes the buttons by position: new, modify, save, delete. 打印 and 关闭 are
    // connected here instead.
    useButtons(newButton, modifyButton, saveButton, deleteButton);
    // The title is read at the click, so the preview is headed with the totals of the list then
    // shown.
    connect(printButton, &QPushButton::clicked, this, [this] { previewGrid(*grid(), windowTitle(), this); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

// Month is the answer when neither 今天 nor 今年 is ticked, which matches the button ticked at the
// start.
LedgerPeriod LedgerWindow::period() const
{
    if (todayButton_->isChecked())
        return LedgerPeriod::Today;
    return yearButton_->isChecked() ? LedgerPeriod::Year : LedgerPeriod::Month;
}

// All is what remains when none of the four narrower kinds is ticked.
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

// Passes both today's date and the picker's date; which of them counts is settled in
// listStatement().
void LedgerWindow::listChosen()
{
    fill(LedgerStatements::listStatement(kind(), period(), QDate::currentDate(), periodDate_->date()));
}

// Repeats the last statement without looking at the radio buttons, so a list brought in by the
// request survives a refresh. The buttons are asked only when nothing has been listed yet.
void LedgerWindow::listShownAgain()
{
    if (shown_)
        fill(ListStatement(*shown_)); // a copy: fill() sets shown_ anew
    else
        listChosen();
}

// Every row the statement gives, in its order, and their totals in the title.
void LedgerWindow::fill(const ListStatement& statement)
{
    // Stored before the rows are read, so a later refresh repeats this statement even if reading
    // it fails.
    shown_ = statement;
    showList([&] {
        streamGrid(*grid(), session_.database(), statement,
                   [this](int row, const RecordCursor& entry) { model_->writeEntry(grid()->toModelRow(row), entry); });
    });
    // Totals that could not be read are not shown as nothing earned; the failure was said already.
    const auto totals = statements_.totals(statement);
    // The totals are asked with the same statement as the rows, so the title speaks of the entries
    // listed.
    setWindowTitle(totals ? ledgerTitle(totals->first, totals->second)
                          : QStringLiteral("日常收支  合计") + unreadFigureText());
}

// Reads the entry from the store by its key instead of copying the grid's cells. If the record is
// gone it returns false before touching a field, so the form keeps what it had.
bool LedgerWindow::showRecord(qint64 key)
{
    RecordCursor entry = statements_.entry(key);
    if (entry.isEOF())
        return false;
    voucherEdit_->setText(entry.readText(QStringLiteral("单据编号")));
    entryDate_->setDate(entry.readDateTime(QStringLiteral("日期")).date());
    const qint64 kindIndex = entry.readInteger(QStringLiteral("类型"));
    // Kinds 0 and 1 select their item. A null, or a number such as 2 or -1, leaves the box without
    // a choice, so a missing kind is not shown as 收入.
    kindCombo_->setCurrentIndex(
        !entry.isNull(QStringLiteral("类型")) && kindIndex >= 0 && kindIndex < 2 ? int(kindIndex) : -1);
    // The name is set as text, so a customer missing from the list is still shown as stored.
    customerCombo_->setEditText(entry.readText(QStringLiteral("客户")));
    amountEdit_->setText(entry.readText(QStringLiteral("金额")));
    noteEdit_->setText(entry.readText(QStringLiteral("备注")));
    return true;
}

// The date is left as it is, so entries of one day can be typed one after another.
void LedgerWindow::clearForm(Clearing)
{
    noteEdit_->clear();
    amountEdit_->clear();
    voucherEdit_->clear();
    customerCombo_->setCurrentIndex(-1);
    // The customer may be typed text that matches no list item, so the text is cleared as well as
    // the index.
    customerCombo_->clearEditText();
    kindCombo_->setCurrentIndex(-1);
}

void LedgerWindow::setEntryControlsEnabled(bool enabled)
{
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w :
         {static_cast<QWidget*>(voucherEdit_), static_cast<QWidget*>(entryDate_), static_cast<QWidget*>(customerCombo_),
          static_cast<QWidget*>(kindCombo_), static_cast<QWidget*>(amountEdit_), static_cast<QWidget*>(noteEdit_)})
        w->setEnabled(enabled);
}

LedgerEntry LedgerWindow::typedEntry() const
{
    return {voucherEdit_->text().trimmed(), entryDate_->date(),
            kindCombo_->currentIndex(),     customerCombo_->currentText(),
            amountEdit_->text().toDouble(), noteEdit_->text()};
}

// Without the count no number is offered; the one typed is still checked against the stored ones.
QString LedgerWindow::nextNumber()
{
    // The number is made from the date in the form, not from today, together with the count of
    // stored entries.
    const std::optional<qint64> count = statements_.entryCount();
    return count ? offeredVoucherNumber(entryDate_->date(), *count) : QString();
}

// The fields are opened only here and in startChanging(); the other calls close them.
void LedgerWindow::startAdding()
{
    setEntryControlsEnabled(true);
    RecordWindow::startAdding();
}

void LedgerWindow::startChanging()
{
    RecordWindow::startChanging();
    setEntryControlsEnabled(true);
}

// Acts on the mode of the last 新建 or 修改, even in an earlier opening of the window.
void LedgerWindow::saveClicked()
{
    // A refused change also ends the editing; the entry stays as stored.
    const bool changing = state() == State::Changing;
    // The state is read before this call because the save may end the change mode. Afterwards it
    // could no longer tell which kind of save ran. For an add, added() closes the fields instead.
    RecordWindow::saveClicked();
    if (changing)
        setEntryControlsEnabled(false);
}

// The loop replaces the voucher number only while it is still the one offered; a number typed by
// hand is never altered. Say A was offered and another counter stored it: the next number B is
// taken, and if B is free the loop ends and B is inserted. It stops after eight tries, or earlier
// when no number or the same one comes back.
RecordWindow::Outcome LedgerWindow::addRecord()
{
    LedgerEntry entry = typedEntry();
    // The number offered, stored by another counter since: the next one offered takes its place.
    for (int attempt = 0; attempt < 8 && entry.voucher == newNumber() && statements_.voucherExists(entry.voucher);
         ++attempt) {
        const QString next = nextNumber();
        if (next.isEmpty() || next == entry.voucher)
            break;
        entry.voucher = next;
        // Puts the replacement on offer as well, since the loop goes on only while the entry's
        // number equals newNumber().
        offerNumber(next);
    }
    // Catches a typed number that is already stored, and an offered one for which the loop found
    // no free replacement. The form keeps its contents and the cursor goes to the number.
    if (statements_.voucherExists(entry.voucher)) {
        prompts().inform(this, QStringLiteral("单据名重复,请重新输入!"));
        voucherEdit_->setFocus();
        return Outcome::Refused;
    }
    return outcomeOf(statements_.insert(entry));
}

// Row 1 becomes current and is shown, whether the entry went in or not.
void LedgerWindow::added(bool stored)
{
    if (stored) {
        // The list is refilled before a row is chosen, because the refill replaces the rows.
        relist();
        tell(messages().added);
        chooseRow(1);
    } else {
        chooseRow(1);
        tell(messages().addFailed);
    }
    setEntryControlsEnabled(false);
}

RecordWindow::Outcome LedgerWindow::changeRecord(qint64 key)
{
    // The entry is found by its key, so the voucher number itself can be changed, and another
    // entry with the same number is not touched.
    return outcomeOf(statements_.update(key, typedEntry()));
}

void LedgerWindow::changed(bool stored)
{
    // After a failed change nothing new is stored, so the list is left as it is.
    if (stored)
        relist();
    tell(stored ? messages().changed : messages().changeFailed);
}

void LedgerWindow::deleteClicked()
{
    // Done before the base class asks anything, so the fields are closed even when the delete is
    // then declined.
    setEntryControlsEnabled(false);
    RecordWindow::deleteClicked();
}

bool LedgerWindow::confirmDelete(int shopRow)
{
    // The voucher number is shown only to tell the user which entry is meant; the delete itself
    // goes by the key.
    return prompts().ask(this,
                         QStringLiteral("你确定要删除【") + model_->voucher(grid()->toModelRow(shopRow)) +
                             QStringLiteral("】这条记录吗？"),
                         QStringLiteral("删除提示"), Prompts::Icon::Question);
}

// The totals in the title wait for the next list.
RecordWindow::Outcome LedgerWindow::removeRecord(qint64 key) { return outcomeOf(statements_.remove(key)); }

// Opens the repair window on the job behind a settlement entry. Rows that are not data, or whose
// income type is not 维修业务, are passed over without a message.
void LedgerWindow::openJob()
{
    const int row = grid()->currentShopRow();
    if (!grid()->isDataRow(row) || !model_->isJobIncome(grid()->toModelRow(row)))
        return;
    // Asked after the row check, so a double click on an ordinary entry does not bring up a
    // refusal.
    if (session_.refusesRight(kRepairFlag, this))
        return;
    // The job number from the row becomes a statement, so the repair window opens on that job
    // instead of its usual list.
    RepairWindow board(
        session_, ListRequest::runStatement(LedgerStatements::jobStatement(model_->jobNumber(grid()->toModelRow(row)))),
        this);
    board.exec();
}

} // namespace qinghe
