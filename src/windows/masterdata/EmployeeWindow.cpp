/*
 * Keeps the window that lists, filters, searches and edits employees, on top of the record
 * handling it inherits from RecordWindow. The constructor builds the boxes first, then gives the
 * grid its columns and loads the first list. A list runs from a statement through listAll() into
 * the model, row by row, while the form is filled by showRecord() and read back by typedEmployee()
 * for both adding and changing. Gender, job title and education travel as positions in their combo
 * boxes, so the order of those lists is part of what is stored.
 */
#include "masterdata/EmployeeWindow.h"

#include "data/NameLists.h"
#include "data/TextForms.h"
#include "masterdata/EmployeeListModel.h"
#include "masterdata/PersonRules.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/RecordFrame.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>

#include <algorithm>

namespace qinghe {

namespace {

constexpr int kLedgerFlag = 12; // 收支管理

// The display filter's wage items: no wages are recorded, so they stay in the list but cannot be chosen.
constexpr int kFirstWageItem = 3;

} // namespace

// The base class takes the new model into its grid, and model_ is only a typed pointer to that
// same object. The cast holds because the model handed over here is an EmployeeListModel.
EmployeeWindow::EmployeeWindow(Session& session, QWidget* parent)
    : RecordWindow(session, new EmployeeListModel, QStringLiteral("员工表格"), parent), session_(session),
      statements_(session.database()), model_(static_cast<EmployeeListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("EmployeeWindow"));
    setWindowTitle(QStringLiteral("员工管理"));
    resize(684, 561);
    setMessages(recordMessages(QStringLiteral("员工资料")));
    buildControls();
    // Has to follow buildControls(), which creates the name box this rule is attached to.
    require(contacts_.name, QStringLiteral("请输入姓名！"));

    using Column = EmployeeListModel::Column;
    grid()->setColumns(EmployeeListModel::headers(), {-1, 50, 35, 35, 50, -1, -1, -1, 40, -1, -1, -1});
    // Employees keep their title as its position in this list.
    const QStringList jobTitles = nameList(session_.database(), NameList::JobTitles);
    // The model and the combo box get the same list, so a position means the same title in the
    // grid and in the form.
    model_->setJobTitles(jobTitles);
    setListItems(jobTitle_, jobTitles);
    // The title column shows the shop's longest title in full (within reason).
    QString longestTitle = QStringLiteral("技术员");
    // Starting from a sample of 3 characters leaves a usable width when the list is empty. A title
    // of 10 characters is cut to 8; a later one of 9 replaces it and is cut to 8 as well, so the
    // sample stays within 8 characters.
    for (const QString& title : jobTitles)
        if (title.size() > longestTitle.size())
            longestTitle = title.left(8);
    grid()->setTypicalTexts({{Column::Code, QStringLiteral("YG-1000")},
                             {Column::Name, typical::personName},
                             {Column::JobTitle, longestTitle},
                             {Column::Phone, typical::phone},
                             {Column::Mobile, typical::mobile},
                             {Column::Email, QStringLiteral("wangjg@163.com")},
                             {Column::IdCard, QStringLiteral("330106198001011234")},
                             {Column::Address, QStringLiteral("城西路128号3单元")}});
    // Comes last because listing reads the display filter and writes into the grid and model
    // prepared above.
    relist();
}

void EmployeeWindow::buildControls()
{
    QComboBox* filter =
        makeDisplayFilter(QStringLiteral("组合框_员工显示"),
                          {QStringLiteral("全部"), QStringLiteral("性别为\"女\""), QStringLiteral("性别为\"男\""),
                           QStringLiteral("已结算工资"), QStringLiteral("未结算工资")});
    // A combo box starts out with a QStandardItemModel, whose items can be switched off one by
    // one. Of the five items, positions 3 and 4 are disabled and 0 to 2 stay open; with another
    // kind of model the cast gives null and nothing is disabled.
    if (auto* items = qobject_cast<QStandardItemModel*>(filter->model()))
        for (int item = kFirstWageItem; item < items->rowCount(); ++item) {
            items->item(item)->setEnabled(false);
            items->item(item)->setToolTip(QStringLiteral("本系统不记录工资，此条件暂不可用"));
        }
    // The employee list counts nothing: the bar has no count label.
    SearchBar* bar = makeSearchBar(
        {QStringLiteral("组_员工查找"), QStringLiteral("编_员工查找"), QStringLiteral("按_员工查找"), QString()},
        {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("年龄"), QStringLiteral("手机"),
         QStringLiteral("电话"), QStringLiteral("电子邮件")});
    // Codes in the grid carry a prefix that the stored number lacks, so the bar is told both the
    // column and the prefix.
    bar->setCodeField(EmployeeListModel::Code, EmployeeListModel::kCodePrefix);
    grid()->setMinimumSize(400, 160);

    RecordFrame* form = makeFrame();
    // Qt tabs through widgets in the order of their creation unless told otherwise, so moving a
    // line in this block can change the tab order.
    number_ = makeNumberBox(QStringLiteral("编_员工编号"), EmployeeListModel::kCodePrefix, form);
    contacts_.makeName(form);
    gender_ = named(new QComboBox(form), QStringLiteral("组_性别"));
    // The position is stored as the gender, 0 for 女 and 1 for 男, and listChosen() relies on it, so
    // these two must keep their order.
    gender_->addItems({QStringLiteral("女"), QStringLiteral("男")});
    gender_->setCurrentIndex(1);
    age_ = named(new QLineEdit(form), QStringLiteral("编_年龄"));
    age_->setMaxLength(3);
    contacts_.makeNumbers(form);
    jobTitle_ = named(new QComboBox(form), QStringLiteral("组_职务"));
    education_ = named(new QComboBox(form), QStringLiteral("组_学历"));
    setListItems(education_, educationItems());
    idCard_ = named(new QLineEdit(form), QStringLiteral("编_身份证"));
    idCard_->setMaxLength(18);
    contacts_.makeAddress(form);

    form->place(0, 0, QStringLiteral("员工编号"), number_);
    form->place(0, 1, QStringLiteral("姓    名"), contacts_.name);
    form->place(0, 2, QStringLiteral("性    别"), gender_);
    form->place(1, 0, QStringLiteral("年    龄"), age_);
    form->place(1, 1, QStringLiteral("职    务"), jobTitle_);
    form->place(1, 2, QStringLiteral("学    历"), education_);
    form->place(2, 0, QStringLiteral("联系电话"), contacts_.phone);
    form->place(2, 1, QStringLiteral("手    机"), contacts_.mobile);
    form->place(2, 2, QStringLiteral("电子邮件"), contacts_.email);
    form->place(3, 0, QStringLiteral("身 份 证"), idCard_);
    form->place(3, 1, QStringLiteral("地    址"), contacts_.address, 2);
    form->place(4, 0, QStringLiteral("备    注"), contacts_.remark, 3);
    form->finish(RecordFrame::HintPlace::OwnLine, makeTopBar(), grid());

    connect(grid(), &DataGrid::rowDoubleClicked, this, &EmployeeWindow::showLedger);
}

// Every row the statement gives: the employee lists have no row limit.
void EmployeeWindow::listAll(const ListStatement& statement)
{
    // The lambda borrows `statement` by reference and is good only while this call runs. Row
    // numbers from the stream are grid rows; toModelRow() turns each into the model's own row
    // before it is written.
    showList([&] {
        streamGrid(*grid(), session_.database(), statement, [this](int row, const RecordCursor& employee) {
            model_->writeEmployee(grid()->toModelRow(row), employee);
        });
    });
}

void EmployeeWindow::listChosen()
{
    // Item 1 lists the women (性别 0), item 2 the men (性别 1).
    const int item = displayFilter()->currentIndex();
    // Both "全部" (item 0) and an empty choice (-1) end as -1, which sets no gender; item 2 becomes
    // 1.
    listAll(EmployeeStatements::list(item == 1 || item == 2 ? item - 1 : -1));
}

void EmployeeWindow::search(const QString& value)
{
    using Field = EmployeeStatements::SearchField;
    // Follows the order of the search items given to makeSearchBar(): position 3 is 手机 there and
    // Mobile here. A change to one list needs the same change in the other.
    static constexpr Field kFields[] = {Field::Number, Field::Name,  Field::Age,
                                        Field::Mobile, Field::Phone, Field::Email};
    // Clamping keeps the index inside the table: with nothing chosen, -1 becomes 0 and the search
    // goes by number.
    const Field field = kFields[std::clamp(searchBar()->field(), 0, 5)];
    listAll(EmployeeStatements::search(field, containsPattern(value)));
}

bool EmployeeWindow::showRecord(qint64 key)
{
    // The form is filled from the stored employee, not from the grid's texts. If none is found,
    // the boxes keep what they held and the caller gets false.
    const std::optional<EmployeeRecord> employee = statements_.employee(QString::number(key));
    if (!employee)
        return false;
    // A choice beyond its list (a title since deleted) selects nothing.
    const auto select = [](QComboBox* combo, int index) {
        // With five titles the valid positions are 0 to 4, so a stored 5 gives -1, as does a
        // stored -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    number_->setText(EmployeeListModel::kCodePrefix + employee->number);
    contacts_.show(*employee);
    select(gender_, employee->gender);
    age_->setText(employee->age);
    select(jobTitle_, employee->jobTitle);
    select(education_, employee->education);
    idCard_->setText(employee->idCard);
    return true;
}

// A new employee has no gender until one is chosen, although the form opens on "男".
void EmployeeWindow::clearForm(Clearing)
{
    // Each kind of clearing is treated alike here, and the number box is left untouched.
    contacts_.clear();
    age_->clear();
    idCard_->clear();
    // A box left at -1 is passed on as -1 by typedEmployee().
    for (QComboBox* choice : {education_, jobTitle_, gender_})
        choice->setCurrentIndex(-1);
}

QString EmployeeWindow::nextNumber() { return statements_.nextNumber(); }

// The number comes from the caller because number_ shows it with the code prefix. addRecord()
// passes a new number, changeRecord() the key of the record being changed.
EmployeeRecord EmployeeWindow::typedEmployee(const QString& number) const
{
    EmployeeRecord employee;
    employee.number = number;
    // An employee's name is stored as typed, spaces and all.
    contacts_.read(employee);
    employee.age = age_->text();
    employee.gender = gender_->currentIndex();
    employee.jobTitle = jobTitle_->currentIndex();
    employee.education = education_->currentIndex();
    employee.idCard = idCard_->text();
    return employee;
}

RecordWindow::Outcome EmployeeWindow::addRecord() { return outcomeOf(statements_.add(typedEmployee(newNumber()))); }

RecordWindow::Outcome EmployeeWindow::changeRecord(qint64 key)
{
    return outcomeOf(statements_.update(typedEmployee(QString::number(key))));
}

// The employee's ledger entries and jobs keep the name they were booked under.
RecordWindow::Outcome EmployeeWindow::removeRecord(qint64 key)
{
    return outcomeOf(statements_.remove(QString::number(key)));
}

void EmployeeWindow::showLedger()
{
    // The row is checked first, so a double-click with no employee under it ends before the ledger
    // right is asked for.
    if (!grid()->hasCurrentDataRow() || session_.refusesRight(kLedgerFlag, this))
        return;
    // Takes the name from the grid row, so a name edited in the form but not yet stored does not
    // affect which entries are shown.
    const QString name = model_->name(grid()->toModelRow(grid()->currentShopRow()));
    session_.openLedger(this, ListRequest::runStatement(EmployeeStatements::ledgerOf(name)));
}

} // namespace qinghe
