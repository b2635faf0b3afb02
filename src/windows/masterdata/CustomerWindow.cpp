/*
 * Supplies the customer side of a record window: the form, the list, the searches and the database
 * statements, which the base class calls through the overrides. Listed customers pass through the
 * row writer into the model; a single one passes from its record into the boxes, and typedCustomer
 * takes the way back for adding and changing. Several lists of choices are tied together by
 * position alone, so their order must be kept.
 */
#include "masterdata/CustomerWindow.h"

#include "data/TextForms.h"
#include "masterdata/CustomerListModel.h"
#include "masterdata/PersonRules.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/RecordFrame.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace qinghe {

namespace {

constexpr int kCustomersFlag = 9; // 客户管理

} // namespace

// The model is created for the base class and then fetched back from its grid. The cast holds
// because this constructor is what put a CustomerListModel there.
CustomerWindow::CustomerWindow(Session& session, Use use, QWidget* parent)
    : RecordWindow(session, new CustomerListModel, QStringLiteral("客户表格"), parent), session_(session), use_(use),
      statements_(session.database()), model_(static_cast<CustomerListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("CustomerWindow"));
    setWindowTitle(QStringLiteral("客户管理"));
    resize(630, 522);
    // The name is checked before anything else, even while only browsing.
    setFlow({.checksBeforeState = true});
    setMessages(recordMessages(QStringLiteral("客户资料")));
    // Must come before require, since contacts_.name is null until the boxes are made.
    buildControls();
    pickOnlyWithoutRight(kCustomersFlag);
    require(contacts_.name, QStringLiteral("请输入姓名！"));

    using Column = CustomerListModel::Column;
    grid()->setColumns(CustomerListModel::headers(), {60, 60, 40, -1, -1, -1, -1, -1});
    grid()->setTypicalTexts({{Column::Code, QStringLiteral("KH-10000")},
                             {Column::Name, typical::personName},
                             {Column::Phone, typical::phone},
                             {Column::Mobile, typical::mobile},
                             {Column::Email, QStringLiteral("wangjg@163.com")},
                             {Column::Address, QStringLiteral("城西路128号3单元")}});
    relist();
}

void CustomerWindow::buildControls()
{
    // listChosen turns the position of an item into a gender by subtracting 1, so these items keep
    // their order.
    makeDisplayFilter(QStringLiteral("组合框_客户显示"),
                      {QStringLiteral("全部"), QStringLiteral("性别为\"女\""), QStringLiteral("性别为\"男\"")});
    // The search fields stand in the same order as kFields in search; change both together.
    makeSearchBar({QStringLiteral("组_客户查找"), QStringLiteral("编_客户查找"), QStringLiteral("按_客户查找"),
                   QStringLiteral("客户_页数")},
                  {QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("电话"),
                   QStringLiteral("电子邮件")});
    grid()->setMinimumSize(400, 160);

    RecordFrame* form = makeFrame();
    // The boxes are created in Tab order, which is why the gender box is made between the name and
    // the numbers.
    number_ = makeNumberBox(QStringLiteral("编_客户编号"), CustomerListModel::kCodePrefix, form);
    contacts_.makeName(form);
    // Only its two items: a typed "男性" would leave the last chosen gender stored.
    gender_ = named(new QComboBox(form), QStringLiteral("组_性别"));
    // The position is the stored value: 0 for 女, 1 for 男. showRecord and typedCustomer use it
    // without converting.
    setListItems(gender_, {QStringLiteral("女"), QStringLiteral("男")});
    contacts_.makeNumbers(form);
    contacts_.makeAddress(form);

    form->place(0, 0, QStringLiteral("客户编号"), number_);
    form->place(0, 1, QStringLiteral("姓    名"), contacts_.name);
    form->place(0, 2, QStringLiteral("性别"), gender_);
    form->place(1, 0, QStringLiteral("联系电话"), contacts_.phone);
    form->place(1, 1, QStringLiteral("手机"), contacts_.mobile);
    form->place(1, 2, QStringLiteral("电子邮件"), contacts_.email);
    form->place(2, 0, QStringLiteral("地    址"), contacts_.address, 3);
    form->place(3, 0, QStringLiteral("备    注"), contacts_.remark, 3);
    form->finish(RecordFrame::HintPlace::OwnLine, makeTopBar(), grid());

    connect(grid(), &DataGrid::rowDoubleClicked, this, &CustomerWindow::pickCustomer);
}

// Rows arrive in the grid's numbering and are converted to the model's. The function holds this
// window's pointer, so it must not outlive the window.
RowWriter CustomerWindow::writer()
{
    return [this](int row, const RecordCursor& customer) { model_->writeCustomer(grid()->toModelRow(row), customer); };
}

// The filter's position less 1 is the gender asked for, so item 0 (全部) passes -1, which matches
// neither stored gender and asks for everyone.
void CustomerWindow::listChosen()
{
    // Item 1 lists the women (性别 0), item 2 the men (性别 1).
    PageLoad page = statements_.firstPage(displayFilter()->currentIndex() - 1);
    searchBar()->countLabel()->setText(page.countLabel());
    // The refill's result is kept in the session's database object, not in this window.
    showList([&] { session_.database().pageRowCount = refillGrid(*grid(), page.rows, writer(), 100); });
}

void CustomerWindow::search(const QString& value)
{
    using Field = CustomerStatements::SearchField;
    static constexpr Field kFields[] = {Field::Number, Field::Name, Field::Mobile, Field::Phone, Field::Email};
    // The clamp keeps the index inside the table: -1, for no choice, searches by number, and
    // anything above 4 by e-mail.
    const Field field = kFields[std::clamp(searchBar()->field(), 0, 4)];
    // A number as typed begins the numbers it finds; after "KH-" it stands anywhere in them.
    const QString pattern =
        field == Field::Number ? customerNumberPattern(searchBar()->textBox()->text()) : containsPattern(value);
    listFound(CustomerStatements::search(field, pattern), writer());
}

// Returns false, with the form untouched, when no customer has this number.
bool CustomerWindow::showRecord(qint64 key)
{
    const std::optional<CustomerRecord> customer = statements_.customer(QString::number(key));
    if (!customer)
        return false;
    number_->setText(CustomerListModel::kCodePrefix + customer->number);
    contacts_.show(*customer);
    // A stored gender other than 0 or 1 shows as no choice, and typedCustomer then reads it back
    // as -1.
    gender_->setCurrentIndex(customer->gender == 0 || customer->gender == 1 ? customer->gender : -1);
    return true;
}

void CustomerWindow::clearForm(Clearing clearing)
{
    contacts_.clear();
    // The gender keeps its choice from one new customer to the next.
    if (clearing == Clearing::NoRecord)
        gender_->setCurrentIndex(-1);
}

QString CustomerWindow::nextNumber() { return statements_.nextNumber(); }

// The number comes from the caller, not from the number box: a new one when adding, the record's
// key when changing. The trimming has to follow contacts_.read, which overwrites the name with the
// text as typed.
CustomerRecord CustomerWindow::typedCustomer(const QString& number) const
{
    CustomerRecord customer;
    customer.number = number;
    contacts_.read(customer);
    // A customer's name is stored without the spaces around it.
    customer.name = customer.name.trimmed();
    customer.gender = gender_->currentIndex();
    return customer;
}

RecordWindow::Outcome CustomerWindow::addRecord() { return outcomeOf(statements_.add(typedCustomer(newNumber()))); }

RecordWindow::Outcome CustomerWindow::changeRecord(qint64 key)
{
    return outcomeOf(statements_.update(typedCustomer(QString::number(key))));
}

// Jobs that name the customer keep their own copy of the contact data.
RecordWindow::Outcome CustomerWindow::removeRecord(qint64 key)
{
    return outcomeOf(statements_.remove(QString::number(key)));
}

void CustomerWindow::pickCustomer()
{
    // Opened from the main window a double-click does nothing.
    if (use_ != Use::Pick || !grid()->hasCurrentDataRow())
        return;
    // Taken from the list row, not from the form, so changes typed into the boxes but not saved
    // are not handed over.
    const CustomerListModel::Contact picked = model_->contact(grid()->toModelRow(grid()->currentShopRow()));
    // Sent before accept, so a directly connected receiver has the data by the time the dialog
    // closes.
    Q_EMIT customerPicked(picked.name, picked.phone, picked.mobile, picked.email, picked.address);
    accept();
}

} // namespace qinghe
