/*
 * Runs the customers dialog: a grid of customers above or beside a form that shows the current
 * one, with filter, search, add, change and delete. The grid's current row drives the form, which
 * is read afresh from the database, and saving goes the other way, from the boxes through
 * typedCustomer to CustomerStatements. RecordEditor holds whether the user is browsing, adding or
 * changing, and saveClicked picks the statement from that state. Both ways of filling the list
 * silence the grid's signals meanwhile and then call followReload to bring the form in line.
 */
#include "masterdata/CustomerWindow.h"

#include "ui/Controls.h"

#include "data/TextForms.h"
#include "data/UserStore.h"
#include "jobs/IntakeWindow.h"
#include "masterdata/PersonRules.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"
#include "ui/RecordFrame.h"
#include "ui/SearchBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace qinghe {

namespace {

const QString kCodePrefix = QStringLiteral("KH-");
const QString kSuccessTitle = QStringLiteral("成功");
const QString kErrorTitle = QStringLiteral("错误");

// Counted from 1: it indexes permissionFlags as it is, but flagLabels, which counts from 0, needs
// one less, so flag 9 has label 8.
constexpr int kCustomersFlag = 9; // 客户管理

// Grid columns from left to right. The headers and widths in the constructor and the cells in
// fillRow must keep this order, since rows are read back by these positions.
enum Column { Code, Name, Gender, Phone, Mobile, Email, Address, Remark };

} // namespace

CustomerWindow::CustomerWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), statements_(std::make_unique<CustomerStatements>(program.database()))
{
    setObjectName(QStringLiteral("CustomerWindow"));
    setWindowTitle(QStringLiteral("客户管理"));
    resize(630, 522);
    // Must come before the rest: the editor takes its button and hint from the form, and the grid
    // set up below is created here.
    buildControls();
    pickOnly_ = PickOnly(program_.permissionFlags[kCustomersFlag], PermissionStore::flagLabels()[kCustomersFlag - 1]);
    form_->showPickOnly(pickOnly_);
    editor_ = std::make_unique<RecordEditor>(RecordEditor::Look{
        form_->newButton(), form_->hint(), &program_.editMode, QStringLiteral("客户添加"), QStringLiteral("客户修改")});
    // An add left unfinished when the window last closed must not be saved from this one.
    editor_->browse();
    required_.add(name_, QStringLiteral("请输入姓名！"));

    grid_->setColumns({QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                       QStringLiteral("联系电话"), QStringLiteral("手机"), QStringLiteral("电子邮件"),
                       QStringLiteral("地址"), QStringLiteral("备注")},
                      {60, 60, 40, -1, -1, -1, -1, -1});
    grid_->setTypicalTexts({{Code, QStringLiteral("KH-10000")},
                            {Name, typical::personName},
                            {Phone, typical::phone},
                            {Mobile, typical::mobile},
                            {Email, QStringLiteral("wangjg@163.com")},
                            {Address, QStringLiteral("城西路128号3单元")}});

    // Setting the index from code does not emit activated, so the list has to be loaded by an
    // explicit call.
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

void CustomerWindow::buildControls()
{
    displayFilter_ = named(new QComboBox(this), QStringLiteral("组合框_客户显示"));
    displayFilter_->addItems({QStringLiteral("全部"), QStringLiteral("性别为\"女\""), QStringLiteral("性别为\"男\"")});
    // The order of these search fields is repeated in kFields in searchClicked; the chosen
    // position is all that links them.
    search_ = new SearchBar({QStringLiteral("组_客户查找"), QStringLiteral("编_客户查找"),
                             QStringLiteral("按_客户查找"), QStringLiteral("客户_页数")},
                            {QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("手机"),
                             QStringLiteral("电话"), QStringLiteral("电子邮件")},
                            this);
    search_->setCodeField(Code, kCodePrefix);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("显示条件"), this));
    top->addWidget(displayFilter_);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(search_->fieldList());
    top->addWidget(search_->textBox(), 1);
    top->addWidget(search_->button());
    top->addWidget(search_->countLabel());
    top->addStretch();

    grid_ = named(new DataGrid(this), QStringLiteral("客户表格"));
    grid_->setMinimumSize(400, 160);

    form_ = new RecordFrame(this);
    number_ = named(new QLineEdit(form_), QStringLiteral("编_客户编号"));
    // Saving takes the customer's key from this box, so the user must not be able to edit it; only
    // code fills it.
    number_->setReadOnly(true);
    number_->setStyleSheet(QStringLiteral("background-color: #80E000;"));
    name_ = named(new QLineEdit(form_), QStringLiteral("编_姓名"));
    // Only its two items: a typed "男性" would leave the last chosen gender stored.
    gender_ = named(new QComboBox(form_), QStringLiteral("组_性别"));
    setListItems(gender_, {QStringLiteral("女"), QStringLiteral("男")});
    phone_ = named(new QLineEdit(form_), QStringLiteral("编_电话"));
    phone_->setMaxLength(15);
    mobile_ = numberBox(QStringLiteral("编_手机"), NumberKind::Integer, form_, 11);
    email_ = named(new QLineEdit(form_), QStringLiteral("编_电子邮件"));
    email_->setMaxLength(255);
    address_ = named(new QLineEdit(form_), QStringLiteral("编_地址"));
    address_->setMaxLength(250);
    remark_ = named(new QLineEdit(form_), QStringLiteral("编_备注"));
    remark_->setMaxLength(250);

    form_->place(0, 0, QStringLiteral("客户编号"), number_);
    form_->place(0, 1, QStringLiteral("姓    名"), name_);
    form_->place(0, 2, QStringLiteral("性别"), gender_);
    form_->place(1, 0, QStringLiteral("联系电话"), phone_);
    form_->place(1, 1, QStringLiteral("手机"), mobile_);
    form_->place(1, 2, QStringLiteral("电子邮件"), email_);
    form_->place(2, 0, QStringLiteral("地    址"), address_, 3);
    form_->place(3, 0, QStringLiteral("备    注"), remark_, 3);
    form_->finish(RecordFrame::HintPlace::OwnLine, top, grid_);

    // activated fires only when the user picks an item, so the resets to item 0 after a save do
    // not load the list a second time.
    connect(displayFilter_, &QComboBox::activated, this, &CustomerWindow::reloadList);
    connect(search_, &SearchBar::searchRequested, this, &CustomerWindow::searchClicked);
    connect(grid_, &DataGrid::currentRowChanged, this, &CustomerWindow::currentRowChanged);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &CustomerWindow::pickCustomer);
    form_->onButtons(this, &CustomerWindow::newClicked, &CustomerWindow::changeClicked, &CustomerWindow::saveClicked,
                     &CustomerWindow::deleteClicked);
}

// The filter position less one is the gender asked for: item 0 gives −1 (everyone), 1 gives 0 and
// 2 gives 1.
void CustomerWindow::reloadList()
{
    // Item 1 lists the women (性别 0), item 2 the men (性别 1).
    PageLoad page = statements_->firstPage(displayFilter_->currentIndex() - 1);
    search_->countLabel()->setText(page.countLabel());
    {
        // A reload is not a choice of the user: it leaves the editing state (an add in progress) alone.
        const QSignalBlocker quiet(grid_);
        program_.database().pageRowCount = refillGrid(
            *grid_, page.rows, [this](int row, const RecordCursor& customer) { fillRow(row, customer); }, 100);
    }
    followReload();
}

void CustomerWindow::followReload()
{
    // The qualified name is needed because the member of the same name hides the free function.
    // The callback shows the form for no row, which empties it.
    qinghe::followReload(*grid_, *editor_, Code, number_->text(), [this] { currentRowChanged(grid_->noRow()); });
}

// Turns one record into grid cells, for the reload and the search alike. The code is shown with
// its prefix, so readers of that cell strip it before asking the database.
void CustomerWindow::fillRow(int shopRow, const RecordCursor& rows)
{
    const auto read = [&rows](const char* column) { return rows.readText(QString::fromUtf8(column)); };
    grid_->setRow(shopRow,
                  {kCodePrefix + read("客户编号"), read("姓名"), genderText(storedChoice(rows, QStringLiteral("性别"))),
                   read("电话"), read("手机"), read("电子邮件"), read("地址"), read("备注")});
}

// Leaves out the number and the gender on purpose: callers set the number themselves, and the
// gender is kept between adds.
void CustomerWindow::clearContactBoxes()
{
    for (QLineEdit* box : {address_, mobile_, phone_, remark_, email_, name_})
        box->clear();
}

// Shows the row's customer in the form, read by number from the table rather than copied from the
// grid cells. A row that is not a data row, or a customer no longer stored, empties the form,
// gender included.
void CustomerWindow::currentRowChanged(int shopRow)
{
    // Another row ends an add; a change goes on, on the customer now shown.
    if (editor_->state() == RecordEditor::State::Adding)
        newClicked();
    form_->hint()->clear();
    const std::optional<CustomerRecord> customer =
        grid_->isDataRow(shopRow) ? statements_->customer(stripCodePrefix(grid_->text(shopRow, Code))) : std::nullopt;
    if (!customer) {
        clearContactBoxes();
        number_->clear();
        gender_->setCurrentIndex(-1);
        return;
    }
    number_->setText(kCodePrefix + customer->number);
    name_->setText(customer->name);
    // The stored gender doubles as the list position; anything but 0 or 1 shows no choice instead
    // of a wrong one.
    gender_->setCurrentIndex(customer->gender == 0 || customer->gender == 1 ? customer->gender : -1);
    phone_->setText(customer->phone);
    mobile_->setText(customer->mobile);
    email_->setText(customer->email);
    address_->setText(customer->address);
    remark_->setText(customer->remark);
}

// Works as a toggle: the first press starts an add with the next number, a second press drops it
// and returns to browsing.
void CustomerWindow::newClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    // The gender keeps its choice either way.
    if (editor_->state() == RecordEditor::State::Adding) {
        editor_->browse();
        clearContactBoxes();
        number_->clear();
        return;
    }
    editor_->startAdding();
    number_->setText(kCodePrefix + statements_->nextNumber());
    clearContactBoxes();
}

void CustomerWindow::changeClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    // Without a current data row there is no customer to change, so the state stays as it was.
    if (grid_->hasCurrentDataRow())
        editor_->startChanging();
}

// Collects the form into a record for either save. Only the name is trimmed; the other boxes are
// taken as typed.
CustomerRecord CustomerWindow::typedCustomer() const
{
    CustomerRecord customer;
    customer.number = stripCodePrefix(number_->text());
    customer.name = name_->text().trimmed();
    // Position 0 is 女 and 1 is 男, the same numbers the table holds; no choice gives −1.
    customer.gender = gender_->currentIndex();
    customer.phone = phone_->text();
    customer.mobile = mobile_->text();
    customer.email = email_->text();
    customer.address = address_->text();
    customer.remark = remark_->text();
    return customer;
}

void CustomerWindow::saveClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    // The name is checked before anything else, even while only browsing.
    if (!required_.check(program_.prompts(), this) || !editor_->isEditing())
        return;
    // isEditing was true above, so a state other than Changing is an add.
    if (editor_->state() == RecordEditor::State::Changing)
        saveChange();
    else
        saveNew();
}

void CustomerWindow::saveChange()
{
    // The shown number may be no stored customer's (修改 during an add): then nothing is stored.
    const bool stored = statements_->update(typedCustomer());
    // The change ends whatever the result, so after a failure 修改 must be pressed again before
    // another save.
    editor_->browse();
    if (!stored) {
        program_.prompts().inform(this, QStringLiteral("客户资料修改失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    program_.prompts().inform(this, QStringLiteral("客户资料修改成功！"), kSuccessTitle);
    // Back to everyone first: with only the women listed, a customer just changed to 男 would drop
    // out of the list.
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

void CustomerWindow::saveNew()
{
    if (!statements_->add(typedCustomer())) {
        // What was typed stays, still adding, so the customer can be saved again, under the next free
        // number when another copy of the program took this one.
        if (const QString next = statements_->nextNumber(); !next.isEmpty())
            number_->setText(kCodePrefix + next);
        program_.prompts().inform(this, QStringLiteral("客户资料添加失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // Stay in adding mode with the next number, ready for the next customer.
    clearContactBoxes();
    // Set before the reload, because followReload is handed the text of this box.
    number_->setText(kCodePrefix + statements_->nextNumber());
    program_.prompts().inform(this, QStringLiteral("客户资料添加成功！"), kSuccessTitle);
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

void CustomerWindow::deleteClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    // Empty when there is nothing to delete or the user did not agree; the row and its code are
    // kept together for the steps below.
    const std::optional<RowToDelete> chosen = askToDeleteCurrentRow(program_.prompts(), this, *grid_, Code);
    if (!chosen)
        return;
    if (!statements_->remove(stripCodePrefix(chosen->code))) {
        program_.prompts().inform(this, QStringLiteral("客户资料删除失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // The row goes only once the statement has succeeded. Taking out this one row instead of
    // reloading leaves a filtered or searched list as it is.
    grid_->removeRow(chosen->row);
    program_.prompts().inform(this, QStringLiteral("客户资料删除成功！"), kSuccessTitle);
}

void CustomerWindow::searchClicked()
{
    const std::optional<QString> value = search_->searchValue(program_.prompts(), this);
    if (!value)
        return;
    using Field = CustomerStatements::SearchField;
    // Same order as the field list of the search bar: position 2 is 手机 and gives Mobile. The clamp
    // turns −1, no choice, into 0, a search by number.
    static constexpr Field kFields[] = {Field::Number, Field::Name, Field::Mobile, Field::Phone, Field::Email};
    const Field field = kFields[std::clamp(search_->field(), 0, 4)];
    // A number search builds its pattern from the text as typed, the other fields from the value
    // the search bar returned.
    const QString pattern =
        field == Field::Number ? customerNumberPattern(search_->textBox()->text()) : containsPattern(*value);
    const ListStatement statement = CustomerStatements::search(field, pattern);
    {
        // Filling the grid must not count as the user choosing rows, which would end an add in
        // progress and query a customer for each change of row.
        const QSignalBlocker quiet(grid_);
        streamGrid(
            *grid_, program_.database(), statement,
            [this](int row, const RecordCursor& customer) { fillRow(row, customer); },
            [this](qint64 found) { search_->showFound(int(found)); });
    }
    // Called after the block has ended, so the grid's signals work again by the time the form
    // follows the new list.
    followReload();
}

void CustomerWindow::pickCustomer()
{
    // Only the intake form that opened this window takes a customer; opened from the main window a
    // double-click does nothing.
    auto* intake = qobject_cast<IntakeWindow*>(parentWidget());
    if (!intake || !grid_->hasCurrentDataRow())
        return;
    const int row = grid_->currentShopRow();
    // The intake form gets the cells as listed, without a new query; number, gender and remark are
    // not passed on.
    intake->receiveCustomer(grid_->text(row, Name), grid_->text(row, Phone), grid_->text(row, Mobile),
                            grid_->text(row, Email), grid_->text(row, Address));
    // Closes the picker with the accepted result, after the customer has been handed over.
    accept();
}

} // namespace qinghe
