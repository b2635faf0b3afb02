/*
 * Runs the intake form, which takes in a new repair job or edits the intake data of a stored one.
 * The constructor builds the controls, fills the choice lists and then, by the request's mode,
 * either offers the next free job number or loads the named job. The submit button leads to
 * registerJob() or saveChanges(), and both pass through validate() and readForm() before a
 * JobRecord goes to IntakeStatements. Typed, picked and loaded texts alike set off the lookup of
 * earlier jobs, because that hangs on the boxes' text changes. The number saved under is
 * shownJobNumber_, which showJobNumber() keeps in step with the read-only number box.
 */
#include "jobs/IntakeWindow.h"

#include "ui/Controls.h"

#include "data/NameLists.h"
#include "data/TextForms.h"
#include "jobs/EarlierJobsList.h"
#include "jobs/IntakeForm.h"
#include "jobs/IntakeStatements.h"
#include "masterdata/BasicInfoWindow.h"
#include "masterdata/CustomerWindow.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qinghe {

namespace {

QLineEdit* makeEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* makeSmallButton(QWidget* parent, const QString& name)
{
    auto* button = namedButton(name, QStringLiteral("选择"), parent);
    button->setFixedWidth(40);
    return button;
}

// A one-pixel line between groups of fields.
QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

// A field followed closely by a second widget, read as one field (date and time, name and picker).
QHBoxLayout* pair(QWidget* first, QWidget* second)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(first, 1);
    row->addWidget(second);
    return row;
}

// Shows a text in a combo box, standing on the item that carries it (if any). Leaving the box then
// finds nothing new to choose, so passing through the appliance box does not reload the models.
void showComboText(QComboBox* combo, const QString& text)
{
    // The index goes first, because changing it rewrites the edit text; the other way round the
    // text would be lost. A text that is on no item gives index -1 and is still shown, so a job
    // keeps a brand or technician that has since left the lists.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(text);
}

void setComboItems(QComboBox* combo, const QStringList& items)
{
    // Qt makes the first item current when items go into an empty box, so the empty text is shown
    // afterwards to leave nothing chosen. Items are appended: a caller that wants to replace a
    // list has to clear the box first, as reloadModels() does.
    combo->addItems(items);
    showComboText(combo, QString());
}

} // namespace

// The order matters: the lists must be filled before a job is loaded, so that showComboText() can
// find the job's texts among the items.
IntakeWindow::IntakeWindow(Session& session, IntakeRequest request, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("IntakeWindow"));
    setWindowTitle(QStringLiteral("维修业务[接机登记]"));
    resize(650, 357);
    move(50, 50);
    buildControls();
    fillLists();

    // Any other mode leaves the caption as designed and the button doing nothing.
    if (request.intakeMode == IntakeMode::NewJob) {
        mode_ = Mode::Register;
        startRegistering();
    } else if (request.intakeMode == IntakeMode::ChangeJob) {
        // Set before loadJob(), because filling in phone, mobile and serial number there already
        // runs lookUpEarlierJobs(), which reads the mode to leave the job itself out.
        mode_ = Mode::Modify;
        loadJob(request.handOffNumber);
    }
}

void IntakeWindow::buildControls()
{
    // Display only: the text carries a prefix and is not read back, the number itself is held in
    // shownJobNumber_.
    jobNumber_ = makeEdit(this, QStringLiteral("编_业务编号"));
    jobNumber_->setReadOnly(true);
    jobNumber_->setAlignment(Qt::AlignCenter);
    jobNumber_->setStyleSheet(QStringLiteral("background-color: #80E000;"));

    intakeType_ = editableCombo(QStringLiteral("组_接修类型"), this);
    intakeType_->addItems({QStringLiteral("用户送修"), QStringLiteral("上门接机"), QStringLiteral("上门维修"),
                           QStringLiteral("安装业务")});
    intakeType_->setCurrentIndex(-1);

    intakeDate_ = datePicker(QStringLiteral("日_接修日期"), this);
    intakeTime_ = makeEdit(this, QStringLiteral("编_1"));
    appointmentDate_ = datePicker(QStringLiteral("日_预约时间"), this);
    appointmentTime_ = makeEdit(this, QStringLiteral("编_2"));
    // Plain text boxes that accept anything typed; whether a text is a time comes out in
    // readForm(), when it is joined with its date.
    for (QLineEdit* time : {intakeTime_, appointmentTime_}) {
        time->setFixedWidth(54);
        time->setAlignment(Qt::AlignCenter);
    }

    customerName_ = makeEdit(this, QStringLiteral("编_姓名"));
    customerPick_ = makeSmallButton(this, QStringLiteral("按_客户选择"));
    phone_ = makeEdit(this, QStringLiteral("编_电话"));
    mobile_ = makeEdit(this, QStringLiteral("编_手机"));
    email_ = makeEdit(this, QStringLiteral("编_电子邮件"));
    address_ = makeEdit(this, QStringLiteral("编_地址"));

    brand_ = editableCombo(QStringLiteral("组_维修品牌"), this);
    appliance_ = editableCombo(QStringLiteral("组_机器"), this);
    model_ = editableCombo(QStringLiteral("组_型号"), this);
    appearance_ = editableCombo(QStringLiteral("组_外观"), this);
    accessories_ = editableCombo(QStringLiteral("组_附件"), this);
    fault_ = makeEdit(this, QStringLiteral("组_故障"));
    faultPick_ = makeSmallButton(this, QStringLiteral("按_故障选择"));
    warranty_ = editableCombo(QStringLiteral("组_保修类型"), this);
    warranty_->addItems({QStringLiteral("待查"), QStringLiteral("保内"), QStringLiteral("保外"),
                         QStringLiteral("合同保修"), QStringLiteral("维修保修"), QStringLiteral("无保修")});
    warranty_->setCurrentIndex(0);
    serialNumber_ = makeEdit(this, QStringLiteral("编_备注"));
    purchaseDate_ = datePicker(QStringLiteral("日_购机时间"), this);
    makerOrder_ = makeEdit(this, QStringLiteral("编_厂家单号"));
    technician_ = editableCombo(QStringLiteral("组_技术员"), this);

    submit_ = new QPushButton(QStringLiteral("登记信息(Ent)"), this);
    submit_->setObjectName(QStringLiteral("按钮_登记"));
    submit_->setDefault(true); // Enter registers (or saves), as the caption says
    close_ = new QPushButton(QStringLiteral("关闭(ESC)"), this);
    close_->setObjectName(QStringLiteral("按钮_关闭"));
    // An auto-default button takes Enter for itself while it has the focus; without this line,
    // Enter on the close button would close the window instead of submitting.
    close_->setAutoDefault(false); // Esc closes: QDialog's own key

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int row = 0;
    // The grid has three caption-and-field pairs in six columns: pair p puts its caption in column
    // 2p and its field in 2p + 1. A field spanning n pairs also covers the caption columns between
    // them, hence 2n - 1 columns. The address, pair 1 with span 2, has its caption in column 2 and
    // its box in columns 3 to 5.
    auto field = [&](int r, int pairColumn, const QString& caption, QWidget* widget, int span = 1) {
        grid->addWidget(new QLabel(caption, this), r, pairColumn * 2);
        grid->addWidget(widget, r, pairColumn * 2 + 1, 1, span * 2 - 1);
    };
    auto fieldLayout = [&](int r, int pairColumn, const QString& caption, QLayout* layout, int span = 1) {
        grid->addWidget(new QLabel(caption, this), r, pairColumn * 2);
        grid->addLayout(layout, r, pairColumn * 2 + 1, 1, span * 2 - 1);
    };
    // Takes a grid row of its own and moves `row` on by itself. For the fields, the last one in
    // each row does that with row++, so a field added at the end of a row must take the increment
    // over.
    auto separator = [&] { grid->addWidget(makeSeparator(this), row++, 0, 1, 6); };

    field(row, 0, QStringLiteral("业务编号"), jobNumber_);
    field(row, 1, QStringLiteral("接修类型"), intakeType_);
    field(row++, 2, QStringLiteral("保修类型"), warranty_);
    fieldLayout(row, 0, QStringLiteral("接修日期"), pair(intakeDate_, intakeTime_));
    fieldLayout(row, 1, QStringLiteral("预约时间"), pair(appointmentDate_, appointmentTime_));
    field(row++, 2, QStringLiteral("购机时间"), purchaseDate_);
    separator();
    fieldLayout(row, 0, QStringLiteral("客户名称"), pair(customerName_, customerPick_));
    field(row, 1, QStringLiteral("联系电话"), phone_);
    field(row++, 2, QStringLiteral("手    机"), mobile_);
    field(row, 0, QStringLiteral("电子邮件"), email_);
    field(row++, 1, QStringLiteral("地    址"), address_, 2);
    separator();
    field(row, 0, QStringLiteral("维修品牌"), brand_);
    field(row, 1, QStringLiteral("维修机器"), appliance_);
    field(row++, 2, QStringLiteral("机器型号"), model_);
    field(row, 0, QStringLiteral("机器外观"), appearance_);
    field(row, 1, QStringLiteral("随机附件"), accessories_);
    field(row++, 2, QStringLiteral("维修人员"), technician_);
    fieldLayout(row++, 0, QStringLiteral("报修故障"), pair(fault_, faultPick_), 3);
    field(row, 0, QStringLiteral("序 列 号"), serialNumber_);
    field(row++, 1, QStringLiteral("厂家单号"), makerOrder_);
    separator();
    // The field columns share the spare width; the caption columns stay as narrow as their texts.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    // A returning customer's or appliance's earlier jobs, once phone, mobile or serial number match.
    earlierJobs_ = new EarlierJobsList(session_.database(), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(earlierJobs_);
    buttons->addStretch(1);
    buttons->addWidget(submit_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(submit_, &QPushButton::clicked, this, &IntakeWindow::onSubmit);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(customerPick_, &QPushButton::clicked, this, &IntakeWindow::pickCustomer);
    connect(faultPick_, &QPushButton::clicked, this, &IntakeWindow::pickFault);
    // textChanged also reports texts set by code, which textEdited would not. That is how a picked
    // customer or a loaded job brings up its earlier jobs without a further call.
    for (QLineEdit* typed : {phone_, mobile_, serialNumber_})
        connect(typed, &QLineEdit::textChanged, this, &IntakeWindow::lookUpEarlierJobs);
    connect(earlierJobs_, &EarlierJobsList::jobChosen, this, &IntakeWindow::takeEarlierAppliance);
    // Only a choice from the list reloads the models; text set by loading a job does not.
    connect(appliance_, &QComboBox::activated, this, &IntakeWindow::reloadModels);
}

// While registering, the number shown belongs to no stored job yet, so 0 is passed and there is
// nothing to leave out.
void IntakeWindow::lookUpEarlierJobs()
{
    // The job being changed is not an earlier job of itself.
    earlierJobs_->lookUp({phone_->text(), mobile_->text(), serialNumber_->text(),
                          mode_ == Mode::Modify ? shownJobNumber_.value_or(0) : 0});
}

// Takes over the appliance and nothing else: customer, fault, accessories and warranty stay as
// entered. The model is set as text, with the box's items left as they are. An earlier job without
// a valid purchase date leaves the date on the form alone.
void IntakeWindow::takeEarlierAppliance(const EarlierJob& job)
{
    showComboText(brand_, job.brand);
    showComboText(appliance_, job.appliance);
    showComboText(model_, job.model);
    serialNumber_->setText(job.serialNumber);
    if (job.purchaseDate.isValid())
        purchaseDate_->setDate(job.purchaseDate);
}

// The model box is left out because its list depends on the appliance; reloadModels() fills it
// once one is chosen.
void IntakeWindow::fillLists()
{
    ShopDatabase& db = session_.database();
    setComboItems(brand_, nameList(db, NameList::Brands));
    setComboItems(appliance_, nameList(db, NameList::Appliances));
    setComboItems(appearance_, nameList(db, NameList::Appearances));
    setComboItems(technician_, nameList(db, NameList::Employees));
    setComboItems(accessories_, nameList(db, NameList::Accessories));
}

// Takes the bare number as text: "1024" is shown as YW-1024 and kept as 1024. When the number
// cannot be read, the box shows the prefix alone and shownJobNumber_ is empty, which makes
// readForm() refuse the form.
void IntakeWindow::showJobNumber(const QString& number)
{
    shownJobNumber_ = jobNumberOf(number);
    jobNumber_->setText(QStringLiteral("YW-") + number);
}

// The number is an offer and reserves nothing; registerJob() deals with one that has been taken in
// the meantime. Both time boxes get the same reading of the clock, so they cannot differ by a
// minute.
void IntakeWindow::startRegistering()
{
    submit_->setText(QStringLiteral("登记"));
    showJobNumber(IntakeStatements(session_.database()).nextJobNumber());
    const QString now = timeOfDayText(QTime::currentTime());
    intakeTime_->setText(now);
    appointmentTime_->setText(now);
}

void IntakeWindow::loadJob(qint64 number)
{
    submit_->setText(QStringLiteral("修改"));
    // Shown before the read, so that the window has a number even if no job comes back: readForm()
    // needs one to get as far as the update that then reports the failure.
    showJobNumber(QString::number(number));
    const std::optional<JobRecord> job = IntakeStatements(session_.database()).loadJob(number);
    if (!job) {
        // Gone meanwhile: saving will say it failed. A job that could not be read is not shown
        // empty to be saved over; the failure was said already.
        if (session_.database().failure() != DataFailure::None)
            submit_->setEnabled(false);
        return;
    }
    showJobNumber(QString::number(job->number));
    // A date box cannot be blank, so for a missing stored value it keeps the date it has, and the
    // empty time box is what shows the gap.
    const auto showDateTime = [](const QDateTime& value, QDateEdit* date, QLineEdit* time) {
        if (value.isValid())
            date->setDate(value.date());
        time->setText(value.isValid() ? timeOfDayText(value.time()) : QString());
    };
    showDateTime(job->intakeTime, intakeDate_, intakeTime_);
    showDateTime(job->appointment, appointmentDate_, appointmentTime_);
    customerName_->setText(job->customerName);
    phone_->setText(job->phone);
    mobile_->setText(job->mobile);
    email_->setText(job->email);
    address_->setText(job->address);
    serialNumber_->setText(job->serialNumber);
    fault_->setText(job->fault);
    showComboText(accessories_, job->accessories);
    showComboText(appearance_, job->appearance);
    // The model box has no items at this point, so the model stands in the edit field alone until
    // the user chooses an appliance from the list.
    showComboText(model_, job->model);
    showComboText(appliance_, job->appliance);
    showComboText(technician_, job->technician);
    showComboText(intakeType_, job->intakeType);
    showComboText(brand_, job->brand);
    showComboText(warranty_, job->warranty);
    if (job->purchaseDate.isValid())
        purchaseDate_->setDate(job->purchaseDate);
    makerOrder_->setText(job->makerOrder);
}

// Clearing drops the old items and also the model entered so far, which belonged to the appliance
// chosen before.
void IntakeWindow::reloadModels()
{
    model_->clear();
    setComboItems(model_, nameList(session_.database(), NameList::ApplianceModels, appliance_->currentText()));
}

void IntakeWindow::onSubmit()
{
    if (mode_ == Mode::Register)
        registerJob();
    else if (mode_ == Mode::Modify)
        saveChanges();
}

// A text of blanks counts as empty: three spaces trim to nothing and are refused. The trimming is
// for this check alone, readForm() takes the texts as typed.
bool IntakeWindow::validate(bool technicianRequired)
{
    struct Required {
        QWidget* control;
        QString text;
        QString message;
    };
    const Required checks[] = {
        {customerName_, customerName_->text(), QStringLiteral("请输入姓名")},
        {appliance_, appliance_->currentText(), QStringLiteral("请输入维修机器")},
        {technician_, technician_->currentText(), QStringLiteral("请填写技术员")},
    };
    for (const Required& check : checks) {
        // The technician stands last, so leaving the loop here skips just that check. A new
        // required field has to go above it, or it would go unchecked when a job is changed.
        if (check.control == technician_ && !technicianRequired)
            break;
        if (check.text.trimmed().isEmpty()) {
            session_.prompts().inform(this, check.message);
            check.control->setFocus();
            return false;
        }
    }
    return true;
}

// All three values that can fail are worked out before the first write, so on false the caller's
// record is untouched. `job` must not be null.
bool IntakeWindow::readForm(JobRecord* job) const
{
    const std::optional<qint64> number = shownJobNumber_;
    const std::optional<QDateTime> intake = composeDateTime(intakeDate_->date(), intakeTime_->text());
    const std::optional<QDateTime> appointment = composeDateTime(appointmentDate_->date(), appointmentTime_->text());
    if (!number || !intake || !appointment)
        return false;
    job->number = *number;
    job->intakeType = intakeType_->currentText();
    job->intakeTime = *intake;
    job->appointment = *appointment;
    job->customerName = customerName_->text();
    job->phone = phone_->text();
    job->mobile = mobile_->text();
    job->email = email_->text();
    job->address = address_->text();
    job->brand = brand_->currentText();
    job->appliance = appliance_->currentText();
    job->model = model_->currentText();
    job->appearance = appearance_->currentText();
    job->accessories = accessories_->currentText();
    job->fault = fault_->text();
    job->warranty = warranty_->currentText();
    job->technician = technician_->currentText();
    job->serialNumber = serialNumber_->text();
    job->purchaseDate = purchaseDate_->date();
    job->makerOrder = makerOrder_->text();
    return true;
}

// A failure leaves the entries in the form for another try; success empties it for the next
// customer, and the window stays open.
void IntakeWindow::registerJob()
{
    if (!validate(true))
        return;
    JobRecord job;
    IntakeStatements statements(session_.database(), session_.loginContext.userName);
    if (!readForm(&job)) {
        session_.prompts().inform(this, QStringLiteral("登记失败！"));
        return;
    }
    // A number another counter took since it was shown gives way to the next free one.
    if (statements.registerJob(job).isEmpty()) {
        // If the next number cannot be read either, the old one stays, since an empty number would
        // block the next try in readForm().
        if (const QString next = statements.nextJobNumber(); !next.isEmpty())
            showJobNumber(next);
        session_.prompts().inform(this, QStringLiteral("登记失败！"));
        return;
    }
    // Here the old number is used up, so the next one is shown even if it could not be read. An
    // empty one then stops the following registration in readForm() instead of offering the used
    // number again.
    showJobNumber(statements.nextJobNumber());
    clearAfterRegistering();
    session_.prompts().inform(this, QStringLiteral("登记成功！"));
}

// The dates and times are not touched, so the next job starts with those of the last one. Clearing
// phone, mobile and serial number also runs the lookup again, now without the last customer's
// values.
void IntakeWindow::clearAfterRegistering()
{
    for (QLineEdit* edit : {serialNumber_, address_, mobile_, phone_, customerName_, email_, fault_, makerOrder_})
        edit->clear();
    for (QComboBox* combo :
         {accessories_, appearance_, model_, appliance_, technician_, warranty_, brand_, intakeType_})
        showComboText(combo, QString());
}

// Unlike a registration, a change may be saved without a technician. An unreadable form and a
// failed update give the same message, and the update is not tried unless readForm() has filled
// the whole record.
void IntakeWindow::saveChanges()
{
    if (!validate(false))
        return;
    JobRecord job;
    if (!readForm(&job) || !IntakeStatements(session_.database(), session_.loginContext.userName).updateJob(job)) {
        session_.prompts().inform(this, QStringLiteral("修改失败！"));
        return;
    }
    // Sent after the update has succeeded, so a listener that reads the jobs again finds the new
    // values.
    Q_EMIT jobChanged();
    session_.prompts().inform(this, QStringLiteral("修改成功！"));
}

// Replaces all five fields, also with empty values, so nothing of a customer entered before is
// left mixed in. Setting phone and mobile looks up the picked customer's earlier jobs.
void IntakeWindow::receiveCustomer(const QString& name, const QString& phone, const QString& mobile,
                                   const QString& email, const QString& address)
{
    customerName_->setText(name);
    phone_->setText(phone);
    mobile_->setText(mobile);
    email_->setText(email);
    address_->setText(address);
}

void IntakeWindow::receiveFault(const QString& fault) { fault_->setText(fault); }

// exec() holds this method until the picker closes, so the picker can live on the stack, and its
// connection ends with it. Closed without a pick, it sends nothing and the form stays as it was.
void IntakeWindow::pickCustomer()
{
    // Its double-click hands the customer to receiveCustomer() and closes it.
    CustomerWindow customers(session_, CustomerWindow::Use::Pick, this);
    connect(&customers, &CustomerWindow::customerPicked, this, &IntakeWindow::receiveCustomer);
    customers.exec();
}

// Works like pickCustomer(). The picked entry replaces the whole fault text and is not added to
// it.
void IntakeWindow::pickFault()
{
    BasicInfoWindow faults(session_, BasicInfoRequest::pick(BasicInfoRequest::kFaultsCategory), this);
    connect(&faults, &BasicInfoWindow::entryPicked, this, &IntakeWindow::receiveFault);
    faults.exec();
}

} // namespace qinghe
