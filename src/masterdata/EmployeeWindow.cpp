/*
 * Shows the employees in a grid and the current one in a form, where they are added, changed and
 * deleted. The display filter and the search each build a list statement, and both end in
 * fillGrid, which streams the rows and then brings the form into line. Moving to a row reads that
 * employee again from the database by its number. The editor's state decides what a save does:
 * add, update or nothing. Successful saves reload the whole list, while a delete takes out just
 * its row.
 */
#include "masterdata/EmployeeWindow.h"

#include "ui/Controls.h"

#include "data/NameLists.h"
#include "data/TextForms.h"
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
#include <QStandardItemModel>

#include <algorithm>

namespace qinghe {

namespace {

constexpr int kLedgerFlag = 12; // 收支管理

// Shown before the number in the grid and the form, while the statements take it bare: YG-1000
// goes to them as 1000.
const QString kCodePrefix = QStringLiteral("YG-");
const QString kSuccessTitle = QStringLiteral("成功");
const QString kErrorTitle = QStringLiteral("错误");

// Positions of the grid columns. They must keep the order of the headings in setColumns and of the
// cells in fillRow, because the number and the name are read back from the grid by them.
enum Column { Code, Name, Age, Gender, JobTitle, Phone, Mobile, Email, Education, IdCard, Address, Remark };

// The display filter's wage items: no wages are recorded, so they stay in the list but cannot be chosen.
constexpr int kFirstWageItem = 3;

} // namespace

// The window keeps references into the program, to its database and its edit mode, so the program
// must outlive it.
EmployeeWindow::EmployeeWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), statements_(std::make_unique<EmployeeStatements>(program.database()))
{
    setObjectName(QStringLiteral("EmployeeWindow"));
    setWindowTitle(QStringLiteral("员工管理"));
    resize(684, 561);
    // Must come first: form_, name_, grid_ and the combo boxes are null until it has run, and the
    // lines below use them.
    buildControls();
    editor_ = std::make_unique<RecordEditor>(RecordEditor::Look{
        form_->newButton(), form_->hint(), &program_.editMode, QStringLiteral("员工添加"), QStringLiteral("员工修改")});
    editor_->browse();
    required_.add(name_, QStringLiteral("请输入姓名！"));

    grid_->setColumns({QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("年龄"),
                       QStringLiteral("性别"), QStringLiteral("职务"), QStringLiteral("联系电话"),
                       QStringLiteral("手机"), QStringLiteral("电子邮件"), QStringLiteral("学历"),
                       QStringLiteral("身份证"), QStringLiteral("地址"), QStringLiteral("备注")},
                      {-1, 50, 35, 35, 50, -1, -1, -1, 40, -1, -1, -1});
    // Employees keep their title as its position in this list.
    jobTitles_ = nameList(program_.database(), NameList::JobTitles);
    // The box and the grid share this one list, so a stored position means the same title in both
    // for as long as the window is open.
    setListItems(jobTitle_, jobTitles_);
    // The title column shows the shop's longest title in full (within reason).
    QString longestTitle = QStringLiteral("技术员");
    // A title of 12 characters is kept as its first 8, so the sample text never grows past 8; a
    // shop with shorter titles than 技术员 keeps that one.
    for (const QString& title : jobTitles_)
        if (title.size() > longestTitle.size())
            longestTitle = title.left(8);
    grid_->setTypicalTexts({{Code, QStringLiteral("YG-1000")},
                            {Name, typical::personName},
                            {JobTitle, longestTitle},
                            {Phone, typical::phone},
                            {Mobile, typical::mobile},
                            {Email, QStringLiteral("wangjg@163.com")},
                            {IdCard, QStringLiteral("330106198001011234")},
                            {Address, QStringLiteral("城西路128号3单元")}});

    // Setting the index from code does not emit activated, so the first load has to be called for.
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

void EmployeeWindow::buildControls()
{
    displayFilter_ = named(new QComboBox(this), QStringLiteral("组合框_员工显示"));
    displayFilter_->addItems({QStringLiteral("全部"), QStringLiteral("性别为\"女\""), QStringLiteral("性别为\"男\""),
                              QStringLiteral("已结算工资"), QStringLiteral("未结算工资")});
    // QComboBox cannot disable an item itself, its model can. Of the five items this turns off
    // positions 3 and 4.
    if (auto* items = qobject_cast<QStandardItemModel*>(displayFilter_->model()))
        for (int item = kFirstWageItem; item < items->rowCount(); ++item) {
            items->item(item)->setEnabled(false);
            items->item(item)->setToolTip(QStringLiteral("本系统不记录工资，此条件暂不可用"));
        }
    // The order must match kFields in searchClicked, which turns the chosen position into a field.
    // Here 手机 stands before 电话, the reverse of the grid columns.
    auto* field = named(new QComboBox(this), QStringLiteral("组_员工查找"));
    field->addItems({QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("年龄"), QStringLiteral("手机"),
                     QStringLiteral("电话"), QStringLiteral("电子邮件")});
    auto* searchText = named(new QLineEdit(this), QStringLiteral("编_员工查找"));
    auto* searchButton = namedButton(QStringLiteral("按_员工查找"), QStringLiteral("开始"), this);
    // The employee list counts nothing: the bar has no count label.
    search_ = new SearchBar(field, searchText, searchButton, nullptr, this);
    search_->setCodeField(Code, kCodePrefix);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("显示条件"), this));
    top->addWidget(displayFilter_);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(field);
    top->addWidget(searchText, 1);
    top->addWidget(searchButton);
    top->addStretch();

    grid_ = named(new DataGrid(this), QStringLiteral("员工表格"));
    grid_->setMinimumSize(400, 160);

    form_ = new RecordFrame(this);
    number_ = named(new QLineEdit(form_), QStringLiteral("编_员工编号"));
    // The number is not typed: it comes from the current row or from nextNumber, and a save reads
    // it back from this box as the employee's key.
    number_->setReadOnly(true);
    number_->setStyleSheet(QStringLiteral("background-color: #80E000;"));
    name_ = named(new QLineEdit(form_), QStringLiteral("编_姓名"));
    gender_ = named(new QComboBox(form_), QStringLiteral("组_性别"));
    // The positions are the stored values, 0 for 女 and 1 for 男, so another order would swap the
    // gender of the employees already stored.
    gender_->addItems({QStringLiteral("女"), QStringLiteral("男")});
    gender_->setCurrentIndex(1);
    age_ = named(new QLineEdit(form_), QStringLiteral("编_年龄"));
    age_->setMaxLength(3);
    phone_ = named(new QLineEdit(form_), QStringLiteral("编_电话"));
    phone_->setMaxLength(15);
    mobile_ = numberBox(QStringLiteral("编_手机"), NumberKind::Integer, form_, 11);
    email_ = named(new QLineEdit(form_), QStringLiteral("编_电子邮件"));
    email_->setMaxLength(255);
    jobTitle_ = named(new QComboBox(form_), QStringLiteral("组_职务"));
    education_ = named(new QComboBox(form_), QStringLiteral("组_学历"));
    setListItems(education_, educationItems());
    idCard_ = named(new QLineEdit(form_), QStringLiteral("编_身份证"));
    idCard_->setMaxLength(18);
    address_ = named(new QLineEdit(form_), QStringLiteral("编_地址"));
    address_->setMaxLength(250);
    remark_ = named(new QLineEdit(form_), QStringLiteral("编_备注"));
    remark_->setMaxLength(250);

    form_->place(0, 0, QStringLiteral("员工编号"), number_);
    form_->place(0, 1, QStringLiteral("姓    名"), name_);
    form_->place(0, 2, QStringLiteral("性    别"), gender_);
    form_->place(1, 0, QStringLiteral("年    龄"), age_);
    form_->place(1, 1, QStringLiteral("职    务"), jobTitle_);
    form_->place(1, 2, QStringLiteral("学    历"), education_);
    form_->place(2, 0, QStringLiteral("联系电话"), phone_);
    form_->place(2, 1, QStringLiteral("手    机"), mobile_);
    form_->place(2, 2, QStringLiteral("电子邮件"), email_);
    form_->place(3, 0, QStringLiteral("身 份 证"), idCard_);
    form_->place(3, 1, QStringLiteral("地    址"), address_, 2);
    form_->place(4, 0, QStringLiteral("备    注"), remark_, 3);
    form_->finish(RecordFrame::HintPlace::OwnLine, top, grid_);

    // activated fires even when the same item is picked again, so choosing 全部 once more brings the
    // full list back after a search.
    connect(displayFilter_, &QComboBox::activated, this, &EmployeeWindow::reloadList);
    connect(search_, &SearchBar::searchRequested, this, &EmployeeWindow::searchClicked);
    connect(searchText, &QLineEdit::returnPressed, this, &EmployeeWindow::searchClicked);
    connect(grid_, &DataGrid::currentRowChanged, this, &EmployeeWindow::currentRowChanged);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &EmployeeWindow::showLedger);
    form_->onButtons(this, &EmployeeWindow::newClicked, &EmployeeWindow::changeClicked, &EmployeeWindow::saveClicked,
                     &EmployeeWindow::deleteClicked);
}

// Runs when the window opens, when a filter is chosen and after a successful save. Items other
// than 1 and 2 pass −1, which lists everyone.
void EmployeeWindow::reloadList()
{
    // Item 1 lists the women (性别 0), item 2 the men (性别 1).
    const int item = displayFilter_->currentIndex();
    fillGrid(EmployeeStatements::list(item == 1 || item == 2 ? item - 1 : -1));
}

void EmployeeWindow::fillGrid(const ListStatement& statement)
{
    {
        // A reload is not a choice of the user: it leaves the editing state (an add in progress) alone.
        const QSignalBlocker quiet(grid_);
        streamGrid(*grid_, program_.database(), statement,
                   [this](int row, const RecordCursor& employee) { fillRow(row, employee); });
    }
    // The blocker's scope has ended, so the grid can signal again while the form catches up with
    // the new rows.
    followReload();
}

void EmployeeWindow::followReload()
{
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function. The form still holds the number shown before the reload, which is passed on
    // as the employee to follow.
    qinghe::followReload(*grid_, *editor_, Code, number_->text(), [this] { currentRowChanged(grid_->noRow()); });
}

void EmployeeWindow::fillRow(int shopRow, const RecordCursor& rows)
{
    const auto read = [&rows](const char* column) { return rows.readText(QString::fromUtf8(column)); };
    // Gender, title and education are stored as positions; they are read as such here and turned
    // into words for the grid below.
    const auto choice = [&rows](const char* column) { return storedChoice(rows, QString::fromUtf8(column)); };
    grid_->setRow(shopRow, {kCodePrefix + read("员工编号"), read("姓名"), read("年龄"), genderText(choice("性别")),
                            itemText(jobTitles_, choice("职务")), read("电话"), read("手机"), read("电子邮件"),
                            itemText(educationItems(), choice("学历")), read("身份证"), read("地址"), read("备注")});
}

// False keeps the number box, for an add that has just filled it or is about to. The combo boxes
// go to −1, which typedEmployee hands on as no choice made.
void EmployeeWindow::clearForm(bool withNumber)
{
    for (QLineEdit* box : {remark_, address_, mobile_, age_, phone_, email_, name_, idCard_})
        box->clear();
    if (withNumber)
        number_->clear();
    for (QComboBox* choice : {education_, jobTitle_, gender_})
        choice->setCurrentIndex(-1);
}

// Reads the record rather than the grid cells, because the cells hold the choices as words and the
// combo boxes need positions.
void EmployeeWindow::currentRowChanged(int shopRow)
{
    // Another row ends an add; a change goes on, on the employee now shown.
    if (editor_->state() == RecordEditor::State::Adding)
        newClicked();
    form_->hint()->clear();
    // A row without data does not reach the database. It ends like an employee that is not found:
    // the form is emptied, number included.
    const std::optional<EmployeeRecord> employee =
        grid_->isDataRow(shopRow) ? statements_->employee(stripCodePrefix(grid_->text(shopRow, Code))) : std::nullopt;
    if (!employee) {
        clearForm(true);
        return;
    }
    // A choice beyond its list (a title since deleted) selects nothing.
    const auto select = [](QComboBox* combo, int index) {
        // With five titles, positions 0 to 4 are selected and a stored 5 becomes −1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    number_->setText(kCodePrefix + employee->number);
    name_->setText(employee->name);
    select(gender_, employee->gender);
    age_->setText(employee->age);
    select(jobTitle_, employee->jobTitle);
    select(education_, employee->education);
    idCard_->setText(employee->idCard);
    phone_->setText(employee->phone);
    mobile_->setText(employee->mobile);
    email_->setText(employee->email);
    address_->setText(employee->address);
    remark_->setText(employee->remark);
}

// Works as a toggle: the first click starts an add, a second one gives it up and empties the form.
// currentRowChanged relies on the second path to end an add when the row changes.
void EmployeeWindow::newClicked()
{
    if (editor_->state() == RecordEditor::State::Adding) {
        editor_->browse();
        clearForm(true);
        return;
    }
    // A new employee has no gender until one is chosen, although the form opens on "男".
    editor_->startAdding();
    // The number is only a proposal, as nothing is stored before the save. It is set before
    // clearForm(false), which must therefore leave it alone.
    number_->setText(kCodePrefix + statements_->nextNumber());
    clearForm(false);
}

void EmployeeWindow::changeClicked()
{
    // Without a current data row the click does nothing, as a change needs an existing employee.
    if (grid_->hasCurrentDataRow())
        editor_->startChanging();
}

// Takes the boxes as they stand, with no trimming or checking, for both kinds of save. A new field
// has to be added here, in currentRowChanged and in clearForm, or it is lost between form and
// table.
EmployeeRecord EmployeeWindow::typedEmployee() const
{
    EmployeeRecord employee;
    employee.number = stripCodePrefix(number_->text());
    employee.name = name_->text();
    employee.age = age_->text();
    employee.gender = gender_->currentIndex();
    employee.jobTitle = jobTitle_->currentIndex();
    employee.education = education_->currentIndex();
    employee.phone = phone_->text();
    employee.mobile = mobile_->text();
    employee.email = email_->text();
    employee.idCard = idCard_->text();
    employee.address = address_->text();
    employee.remark = remark_->text();
    return employee;
}

void EmployeeWindow::saveClicked()
{
    // Unlike customers, browsing saves nothing and checks nothing.
    if (!editor_->isEditing() || !required_.check(program_.prompts(), this))
        return;
    // After the checks above, a state other than Changing is taken as an add.
    if (editor_->state() == RecordEditor::State::Changing)
        saveChange();
    else
        saveNew();
}

void EmployeeWindow::saveChange()
{
    // The number in the form, not the grid's current row, decides which employee is updated.
    const bool stored = statements_->update(typedEmployee());
    // Changing ends whether or not the update was stored; after a failure the typed texts stay in
    // the boxes, but saving them takes another click on change first.
    editor_->browse();
    if (!stored) {
        program_.prompts().inform(this, QStringLiteral("员工资料修改失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    program_.prompts().inform(this, QStringLiteral("员工资料修改成功！"), kSuccessTitle);
    // Under the filter for men, an employee just changed to 女 would vanish from the list; showing
    // everyone keeps the saved record in it.
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

void EmployeeWindow::saveNew()
{
    // When no next number comes back after a failure, the box keeps the one it had.
    if (!statements_->add(typedEmployee())) {
        // What was typed stays, still adding, so the employee can be saved again, under the next free
        // number when another copy of the program took this one.
        if (const QString next = statements_->nextNumber(); !next.isEmpty())
            number_->setText(kCodePrefix + next);
        program_.prompts().inform(this, QStringLiteral("员工资料添加失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // Stay in adding mode with the next number, ready for the next employee.
    clearForm(false);
    // Asked for only after the add is stored, since before that the number just used would still
    // count as free.
    number_->setText(kCodePrefix + statements_->nextNumber());
    program_.prompts().inform(this, QStringLiteral("员工资料添加成功！"), kSuccessTitle);
    // The list goes back to everyone so that the new employee is in it. The reload blocks the
    // grid's signals while it fills; otherwise a row change would reach newClicked and end the
    // adding.
    displayFilter_->setCurrentIndex(0);
    reloadList();
}

// The order is question, database, grid: a delete that fails leaves the row in place.
void EmployeeWindow::deleteClicked()
{
    const std::optional<RowToDelete> chosen = askToDeleteCurrentRow(program_.prompts(), this, *grid_, Code);
    if (!chosen)
        return;
    // The employee's ledger entries and jobs keep the name they were booked under.
    if (!statements_->remove(stripCodePrefix(chosen->code))) {
        program_.prompts().inform(this, QStringLiteral("员工资料删除失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // Without a reload, the result of a search or filter stays as it was, less this one row.
    grid_->removeRow(chosen->row);
    program_.prompts().inform(this, QStringLiteral("员工资料删除成功！"), kSuccessTitle);
}

void EmployeeWindow::searchClicked()
{
    // No value ends the search here and leaves the present list alone.
    const std::optional<QString> value = search_->searchValue(program_.prompts(), this);
    if (!value)
        return;
    using Field = EmployeeStatements::SearchField;
    static constexpr Field kFields[] = {Field::Number, Field::Name,  Field::Age,
                                        Field::Mobile, Field::Phone, Field::Email};
    // The clamp keeps the index inside the array: −1, a box with nothing chosen, becomes 0 and
    // searches the numbers, while position 3 gives Mobile.
    const Field field = kFields[std::clamp(search_->field(), 0, 5)];
    // Searches all employees: the display filter plays no part, though its box still shows the
    // last choice.
    fillGrid(EmployeeStatements::search(field, containsPattern(*value)));
}

void EmployeeWindow::showLedger()
{
    // The row is tested first, so a double-click without a current employee does not bring up the
    // question of rights.
    if (!grid_->hasCurrentDataRow() || program_.refusesRight(kLedgerFlag, this))
        return;
    // The list to show is handed over through the program, so mode and statement must be set
    // before the ledger window opens.
    program_.listMode = ListMode::RunStatement;
    // The name is the only key, so employees of the same name get the same entries.
    program_.listStatement = EmployeeStatements::ledgerOf(grid_->text(grid_->currentShopRow(), Name));
    program_.openLedgerWindow(this);
}

} // namespace qinghe
