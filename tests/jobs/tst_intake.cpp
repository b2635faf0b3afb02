// The intake form: registering new jobs and changing the intake data of one, driven through the
// program on a temporary installation, with the database checked afterwards.
#include "data/TextForms.h"
#include "jobs/IntakeForm.h"
#include "jobs/IntakeWindow.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "masterdata/BasicInfoStatements.h"
#include "masterdata/BasicInfoWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Reads the entries in index order, so comparing the result with a QStringList checks order as
// well as content. Text typed into an editable combo box is not an entry and does not appear here.
QStringList itemsOf(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Every edit box and combo box text of the form, by objectName.
QMap<QString, QString> formTexts(QWidget* window)
{
    // Keyed by objectName, so two snapshots can be compared whole and a single changed control
    // shows up as a difference. A name used twice would keep just the text inserted last.
    QMap<QString, QString> texts;
    // Qt puts line edits of its own inside editable combo boxes and date boxes, either unnamed or
    // with a qt_ name. They are skipped because their owners are recorded below, and unnamed ones
    // would share the empty key.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty() && !edit->objectName().startsWith(QStringLiteral("qt_")))
            texts.insert(edit->objectName(), edit->text());
    // currentText rather than the index, so that text typed by hand counts even when it matches no
    // entry of the list.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        texts.insert(combo->objectName(), combo->currentText());
    for (QDateEdit* date : window->findChildren<QDateEdit*>())
        texts.insert(date->objectName(), date->date().toString(Qt::ISODate));
    return texts;
}

// Asks the window for its focus child instead of calling hasFocus on the control, so the answer
// does not depend on the window being active on the desktop. Composite controls may hand the focus
// to an inner widget or take it through a proxy, so a child of the control, or a widget whose
// focus proxy is the control, counts as well.
bool focusIsOn(QWidget* window, QWidget* control)
{
    QWidget* focus = window->focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus) || focus->focusProxy() == control);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each data row;
// the engine rows from initTestCase_data() multiply with a test's own rows. Every run gets a new
// Program and new scripted prompts, while the installation of an engine is kept between tests, so
// init() clears the tables. Tests either go through runIntake(), which opens the window modally
// through the program, or build an IntakeWindow directly, then read the database through db(),
// jobCount() and job().
class IntakeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_[2]; // one shop per engine, made for its first test
    // Declared after inst_ so that it is destroyed first: the program works on the installation's
    // directory and must be gone before that is.
    std::unique_ptr<Program> program_;
    // Not owned: init() hands the object to the program, so the pointer is valid only until
    // cleanup() resets program_.
    ScriptedPrompts* prompts_ = nullptr;

    // The program's own database object, so checks and fixtures use the connection the form works
    // on. The reference does not outlive program_.
    ShopDatabase& db() { return program_->database(); }

    // A failed statement marks the test as failed, but QVERIFY2 returns from this helper only; the
    // calling test goes on to its next line.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        QVERIFY2(db().write(sql, values), qPrintable(db().errorText() + QStringLiteral(": ") + sql));
    }

    // Counts the whole table. Since init() empties it, the number covers just the rows the running
    // test inserted or registered.
    int jobCount() { return db().query(QStringLiteral("select count(*) from 维修业务")).value(0).toInt(); }

    // A stored job by number; the cursor stands on it (empty when there is none).
    RecordCursor job(qint64 number)
    {
        return db().query(QStringLiteral("select * from 维修业务 where 业务编号=?"), {number});
    }

    // Opens the intake window through the program, as the main window or the board does, and runs
    // `action` on it; the window is closed afterwards.
    void runIntake(const IntakeRequest& request, const std::function<void(QWidget*)>& action)
    {
        // The driver has to know its action before the window opens, because the action runs while
        // openIntakeWindow() has not yet returned. That is also why the lambdas may capture locals
        // of the test by reference.
        ModalDriver driver;
        // A failing QCOMPARE or QVERIFY inside `action` returns from that lambda only. The
        // reject() after it still runs, so a failed check does not leave the modal window open and
        // the test hanging.
        driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* window) {
            action(window);
            qobject_cast<QDialog*>(window)->reject();
        });
        program_->openIntakeWindow(nullptr, request);
        // Without this check a window that never appeared would let the test pass with the checks
        // in `action` skipped.
        QVERIFY2(driver.done(), qPrintable(driver.report()));
    }

    // A registration form filled with the three required fields.
    static void fillRequired(QWidget* w, const QString& name, const QString& appliance, const QString& technician)
    {
        // The two combo boxes are typed into, not picked from, so callers can pass blanks or names
        // the lists do not hold. An empty string leaves a field empty, as requiredFieldsInOrder()
        // needs.
        typeInto(child<QLineEdit>(w, QStringLiteral("编_姓名")), name);
        typeInto(child<QComboBox>(w, QStringLiteral("组_机器")), appliance);
        typeInto(child<QComboBox>(w, QStringLiteral("组_技术员")), technician);
    }

private Q_SLOTS:
    // Data of initTestCase is global in Qt Test: each test function is run once per engine row, on
    // top of any rows of its own.
    void initTestCase_data() { addEngineRows(); }

    // Each test starts on the same small shop: two technicians, four appliances and their models.
    void init()
    {
        // Has to come before currentEngine() is asked below, since it takes up the engine row of
        // this run.
        QINGHE_INIT_ENGINE_ROW();
        // A reference into the array, so the installation made below stays there for later tests
        // on the same engine. The engine's value is used as index and must therefore be 0 or 1.
        std::unique_ptr<TestInstallation>& inst = inst_[int(currentEngine())];
        if (!inst)
            inst = std::make_unique<TestInstallation>(false);
        QVERIFY2(inst->isValid(), qPrintable(inst->error()));
        program_ = std::make_unique<Program>(inst->dir());
        QVERIFY(program_->shop().openDatabase());
        // The raw pointer is kept before ownership moves to the program, so tests can read the
        // recorded messages afterwards.
        prompts_ = new ScriptedPrompts;
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));

        // The installation outlives a single test, so rows of the previous one would still be
        // there. 客户管理 is not in this list; the test that counts its rows empties it itself.
        for (const char* table : {"维修业务", "员工管理", "家电", "家电型号", "品牌", "外观", "附件"})
            exec(QStringLiteral("delete from ") + QString::fromUtf8(table));
        exec(QStringLiteral("insert into 员工管理 (员工编号, 姓名) values (1, '张师傅'), (2, '李师傅')"));
        // The doubled quote is SQL escaping; the stored name is Tom's 空调, which
        // modelListFollowsTheAppliance() uses to look up a name containing a quote. 洗衣机 gets no
        // model below and serves as the case with an empty model list.
        exec(QStringLiteral("insert into 家电 (名称) values ('电视机'), ('冰箱'), ('Tom''s 空调'), ('洗衣机')"));
        // TV-2 goes in before TV-1, with another appliance between them, so a list sorted by name
        // would differ from one in stored order.
        exec(QStringLiteral("insert into 家电型号 (名称, 型号) values ('电视机', 'TV-2'), ('冰箱', 'BX-9'), "
                            "('电视机', 'TV-1'), ('Tom''s 空调', 'KT-1')"));
        exec(QStringLiteral("insert into 品牌 (品牌) values ('海星'), ('长河')"));
        exec(QStringLiteral("insert into 外观 (外观) values ('完好'), ('划痕')"));
        exec(QStringLiteral("insert into 附件 (附件) values ('遥控器'), ('电源线')"));
    }

    // Destroys the prompts along with the program; prompts_ dangles from here until the next
    // init().
    void cleanup() { program_.reset(); }

    // A user allowed 业务登记 and nothing else picks a customer and a fault through the intake form's
    // pickers, and can add, change or delete nothing there.
    void pickersWithoutTheirRightsOnlyPick()
    {
        exec(QStringLiteral("delete from 客户管理"));
        exec(QStringLiteral("insert into 客户管理 (客户编号, 姓名, 手机) values (7, '周九', '13900000000')"));
        // The category constant counts from 1 and the list from 0, hence the minus one.
        const WordCategory& faults = wordCategories()[size_t(BasicInfoRequest::kFaultsCategory - 1)];
        BasicInfoStatements(db()).add(faults, QStringLiteral("不开机"));
        // Taken after the test's own fault has been added, so the comparison at the end shows any
        // entry added, changed or removed through the picker.
        const QStringList faultsBefore = BasicInfoStatements(db()).entries(faults);
        // A set flag denies a right: with every flag true except number 5, the intake form is
        // usable while both pickers below are expected to refuse changes.
        program_->permissionFlags.fill(true);
        program_->permissionFlags[5] = false;
        // Besides being disabled, each button must carry a tooltip, so the user can find out why
        // it does not respond. The button's name is the failure message, which tells which one of
        // the list broke the rule.
        const auto onlyPicks = [](QWidget* window, std::initializer_list<const char*> buttons) {
            QVERIFY(child<QLabel>(window, QStringLiteral("标签_只能选择"))->isVisible());
            for (const char* name : buttons) {
                auto* button = child<QPushButton>(window, QString::fromUtf8(name));
                QVERIFY2(!button->isEnabled() && !button->toolTip().isEmpty(), name);
            }
        };
        runIntake(IntakeRequest::newJob(), [&](QWidget* w) {
            // A second driver for the windows opened from inside the intake form. It is used for
            // both pickers in turn, each registered just before the click that opens it.
            ModalDriver picker;
            picker.whenModal(QStringLiteral("CustomerWindow"), [&](QWidget* list) {
                onlyPicks(list, {"按钮_新建", "按钮_修改", "按钮_保存", "按钮_删除"});
                // This handler never rejects the window, so the double-click itself has to choose
                // the customer and end the picker.
                QVERIFY(doubleClickCell(child<DataGrid>(list, QStringLiteral("客户表格")), 0, 1));
            });
            click(child<QPushButton>(w, QStringLiteral("按_客户选择")));
            QVERIFY2(picker.waitUntilIdle() && picker.done(), qPrintable(picker.report()));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_姓名"))->text(), QStringLiteral("周九"));

            picker.whenModal(QStringLiteral("BasicInfoWindow"), [&](QWidget* basic) {
                onlyPicks(basic, {"按钮_增加", "按钮_修改", "按钮_删除"});
                // Enter in the text box adds, where the right allows it; here it is refused.
                auto* text = child<QLineEdit>(basic, QStringLiteral("编_内容"));
                typeInto(text, QStringLiteral("偷偷加的"));
                QTest::keyClick(text, Qt::Key_Return);
                // The entry is looked up by its text because the table may already hold other
                // faults. Grid rows count from 1 here, and toModelRow() turns them into the row
                // number doubleClickCell() expects; the customer above was model row 0.
                auto* entries = child<DataGrid>(basic, QStringLiteral("基本表格1"));
                for (int row = 1; row < entries->rowCount(); ++row)
                    if (entries->text(row, 0) == QStringLiteral("不开机"))
                        QVERIFY(doubleClickCell(entries, entries->toModelRow(row), 0));
            });
            click(child<QPushButton>(w, QStringLiteral("按_故障选择")));
            QVERIFY2(picker.waitUntilIdle() && picker.done(), qPrintable(picker.report()));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("组_故障"))->text(), QStringLiteral("不开机"));
        });
        // Exactly one message: it comes from pressing Enter in the text box. Opening the pickers
        // and choosing from them must not raise any.
        QCOMPARE(prompts_->texts(), QStringList{"您没有【基础信息】权限，在这里只能选择，不能增加、修改或删除。"});
        QCOMPARE(db().query(QStringLiteral("select count(*) from 客户管理")).value(0).toInt(), 1);
        QCOMPARE(BasicInfoStatements(db()).entries(faults), faultsBefore);
    }

    void cleanupTestCase()
    {
        // Runs after the last cleanup(), so no program is using the directories any more when the
        // installations are removed.
        for (auto& inst : inst_)
            inst.reset();
    }

    void timeBoxes_data()
    {
        // Each row is a typed text and the time it should give. A default QTime is invalid and
        // stands for text that must be refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time"); // invalid: no time

        QTest::newRow("short form") << "9:5" << QTime(9, 5);
        QTest::newRow("leading zeros") << "09:05" << QTime(9, 5);
        // Spaces are dropped even between the digits of one number: \" 1 4 : 3 0 \" reads as
        // 14:30.
        QTest::newRow("spaces anywhere") << " 1 4 : 3 0 " << QTime(14, 30);
        QTest::newRow("seconds") << "9:5:30" << QTime(9, 5, 30);
        QTest::newRow("full-width colon") << "9：5" << QTime(9, 5);
        // A blank box is accepted and means 0:00, whereas a lone hour such as \"9\" is refused
        // further down. The two must not be treated alike.
        QTest::newRow("empty is midnight") << "  " << QTime(0, 0);
        QTest::newRow("last minute") << "23:59" << QTime(23, 59);
        // Out-of-range values are refused, not carried over: 24:00 does not become midnight of the
        // next day, nor 9:60 ten o'clock.
        QTest::newRow("hour 24") << "24:00" << QTime();
        QTest::newRow("minute 60") << "9:60" << QTime();
        QTest::newRow("hour only") << "9" << QTime();
        QTest::newRow("words") << "九点" << QTime();
        QTest::newRow("trailing text") << "9:5pm" << QTime();
        QTest::newRow("three digits") << "100:5" << QTime();
        QTest::newRow("four parts") << "1:2:3:4" << QTime();
        QTest::newRow("negative") << "-1:5" << QTime();
    }

    void timeBoxes()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        // Whether there is a result is compared first; a mismatch ends the test there, so the
        // optional is dereferenced only when it holds a time.
        const std::optional<QTime> parsed = parseTimeBox(typed);
        QCOMPARE(parsed.has_value(), time.isValid());
        if (time.isValid())
            QCOMPARE(*parsed, time);
        // The joined value must succeed or fail together with the time alone. For \"9:5\" it is
        // 2024-02-29 09:05:00, for \"9:60\" there is none.
        const std::optional<QDateTime> joined = composeDateTime(QDate(2024, 2, 29), typed);
        QCOMPARE(joined.has_value(), time.isValid());
        if (time.isValid())
            QCOMPARE(*joined, QDateTime(QDate(2024, 2, 29), time));
        // A good time does not make up for an invalid date.
        QVERIFY(!composeDateTime(QDate(), QStringLiteral("9:5")));
    }

    void jobNumbers()
    {
        // The whole text has to be a number: \"4x\" gives nothing rather than 4, and empty text
        // gives nothing rather than 0.
        QCOMPARE(jobNumberOf(QStringLiteral("42")), std::optional<qint64>(42));
        QCOMPARE(jobNumberOf(QString()), std::nullopt);
        QCOMPARE(jobNumberOf(QStringLiteral("4x")), std::nullopt);
    }

    // Name, appliance and technician are enough; the rest is stored as empty text, the dates as shown.
    void registerWithRequiredFieldsOnly()
    {
        // An older job with a larger number: the next number follows the newest job, not the largest.
        exec(QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) values (90, '旧', 4), (41, '新', 0)"));
        // Filled inside the window and used after it has closed, to work out the date and time the
        // stored row must carry.
        QString intakeBox;
        QDate today;
        runIntake(IntakeRequest::newJob(), [&](QWidget* w) {
            auto* number = child<QLineEdit>(w, QStringLiteral("编_业务编号"));
            QCOMPARE(w->windowTitle(), QStringLiteral("维修业务[接机登记]"));
            QCOMPARE(child<QPushButton>(w, QStringLiteral("按钮_登记"))->text(), QStringLiteral("登记"));
            // Job 41 was inserted last, so the next number is 41 + 1 = 42; going by the largest
            // number, 90, would show YW-91.
            QCOMPARE(number->text(), QStringLiteral("YW-42"));
            QVERIFY(number->isReadOnly());
            intakeBox = child<QLineEdit>(w, QStringLiteral("编_1"))->text();
            // Checks the short form without leading zeros: 9:5 and 14:30 match, 09:05 does not.
            // The range is not checked by this pattern.
            QVERIFY2(QRegularExpression(QStringLiteral("^([1-9]?[0-9]):([1-9]?[0-9])$")).match(intakeBox).hasMatch(),
                     qPrintable(intakeBox));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_2"))->text(), intakeBox);
            today = child<QDateEdit>(w, QStringLiteral("日_接修日期"))->date();
            QCOMPARE(today, QDate::currentDate());
            // Nothing is preselected for 接修类型, while 保修类型 starts on 待查. The difference shows up
            // again in the stored row below.
            QCOMPARE(child<QComboBox>(w, QStringLiteral("组_接修类型"))->currentIndex(), -1);
            QCOMPARE(child<QComboBox>(w, QStringLiteral("组_保修类型"))->currentText(), QStringLiteral("待查"));
            // The lists in each table's stored order.
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_技术员"))),
                     QStringList({QStringLiteral("张师傅"), QStringLiteral("李师傅")}));
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_维修品牌"))),
                     QStringList({QStringLiteral("海星"), QStringLiteral("长河")}));
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_外观"))).size(), 2);
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_附件"))).size(), 2);
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_机器"))).size(), 4);

            typeInto(child<QLineEdit>(w, QStringLiteral("编_姓名")), QStringLiteral("王小明"));
            pick(child<QComboBox>(w, QStringLiteral("组_机器")), QStringLiteral("冰箱"));
            pick(child<QComboBox>(w, QStringLiteral("组_技术员")), QStringLiteral("李师傅"));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("登记成功！")});
            QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
            QCOMPARE(prompts_->last().icon, Prompts::Icon::None);

            // Ready for the next job: one number higher, customer and appliance fields empty.
            QCOMPARE(number->text(), QStringLiteral("YW-43"));
            // The fallback \"(missing)\" makes a control that was renamed or removed fail the
            // comparison; otherwise it would read as an empty field. 保修类型 is emptied too and does
            // not return to 待查.
            for (const char* name :
                 {"编_姓名", "编_电话", "编_手机", "编_电子邮件", "编_地址", "组_故障", "编_备注", "编_厂家单号",
                  "组_机器", "组_型号", "组_技术员", "组_维修品牌", "组_外观", "组_附件", "组_保修类型", "组_接修类型"})
                QCOMPARE(formTexts(w).value(QString::fromUtf8(name), QStringLiteral("(missing)")), QString());
            QCOMPARE(child<QComboBox>(w, QStringLiteral("组_接修类型"))->currentIndex(), -1);
            // The intake time is not cleared with the other fields, and the list checked next
            // keeps its entries: clearing concerns the texts alone.
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_1"))->text(), intakeBox);
            QCOMPARE(itemsOf(child<QComboBox>(w, QStringLiteral("组_技术员"))).size(), 2);

            // The second job, registered with the Enter key.
            fillRequired(w, QStringLiteral("赵六"), QStringLiteral("电视机"), QStringLiteral("张师傅"));
            // The key goes to a line edit, not to the button. One more message and one step up in
            // the number show that Enter registered the job exactly once.
            QTest::keyClick(child<QLineEdit>(w, QStringLiteral("编_厂家单号")), Qt::Key_Return);
            QCOMPARE(prompts_->texts().size(), 2);
            QCOMPARE(number->text(), QStringLiteral("YW-44"));
        });

        // The two older jobs, 90 and 41, plus the new ones, 42 and 43.
        QCOMPARE(jobCount(), 4);
        RecordCursor stored = job(42);
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.readString(QStringLiteral("客户名称")), QStringLiteral("王小明"));
        QCOMPARE(stored.readString(QStringLiteral("维修机器")), QStringLiteral("冰箱"));
        QCOMPARE(stored.readString(QStringLiteral("维修人员")), QStringLiteral("李师傅"));
        QCOMPARE(stored.value(QStringLiteral("维修状态")), QVariant(qint64(0)));
        QCOMPARE(stored.readString(QStringLiteral("保修类型")), QStringLiteral("待查"));
        // 接修类型 belongs here because nothing was chosen for it; 保修类型 does not, as its 待查 was
        // stored.
        for (const char* column : {"接修类型", "联系电话", "手机", "电子邮件", "地址", "维修品牌", "维修型号",
                                   "机器外观", "随机附件", "报修故障", "序列号", "厂家单号"}) {
            const QVariant value = stored.value(QString::fromUtf8(column));
            QVERIFY2(value.isValid() && value.toString().isEmpty(), column); // empty text, not NULL
        }
        // The box shows hours and minutes only, so the expected value has zero seconds whatever
        // the clock said. Both date boxes were left on today, and both time boxes held the same
        // text.
        const QTime time = *parseTimeBox(intakeBox);
        QCOMPARE(stored.readString(QStringLiteral("接修日期")), sqlDateTime(QDateTime(today, time)));
        QCOMPARE(stored.readString(QStringLiteral("预约时间")), sqlDateTime(QDateTime(today, time)));
        QCOMPARE(stored.readString(QStringLiteral("购机时间")), sqlDate(today));
        // Columns that intake does not fill stay NULL, in contrast to the form's empty fields
        // above.
        QVERIFY(stored.isNull(QStringLiteral("故障原因")));
        QVERIFY(stored.isNull(QStringLiteral("完成时间")));

        // The second registration went out with the fields cleared by the first.
        RecordCursor second = job(43);
        QCOMPARE(second.readString(QStringLiteral("客户名称")), QStringLiteral("赵六"));
        QCOMPARE(second.readString(QStringLiteral("保修类型")), QString());
    }

    void requiredFieldsInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("appliance");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        // With all three missing, only the message for the name may appear: the checks stop at the
        // first gap.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "请输入姓名"
                                   << "编_姓名";
        // Fields holding nothing but spaces count as empty. This row and the following ones leave
        // a single field blank, so each message is tied to its own field.
        QTest::newRow("name of spaces") << "   "
                                        << "电视机"
                                        << "张师傅"
                                        << "请输入姓名"
                                        << "编_姓名";
        QTest::newRow("no appliance") << "王五"
                                      << " "
                                      << "张师傅"
                                      << "请输入维修机器"
                                      << "组_机器";
        QTest::newRow("no technician") << "王五"
                                       << "电视机"
                                       << "  "
                                       << "请填写技术员"
                                       << "组_技术员";
    }

    void requiredFieldsInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, appliance);
        QFETCH(QString, technician);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        // Built directly and shown without a modal loop, so the checks can run in the test itself
        // and not in a driver's action.
        IntakeWindow w(*program_, IntakeRequest::newJob(), nullptr);
        w.show();
        fillRequired(&w, name, appliance, technician);
        // fillRequired() ends in the technician box, which is also the expected target of the last
        // row. Moving the focus to an unrelated field first means that it can only reach the
        // target through the refused registration.
        child<QLineEdit>(&w, QStringLiteral("编_电话"))->setFocus();
        const auto before = formTexts(&w);
        click(child<QPushButton>(&w, QStringLiteral("按钮_登记")));
        // Compares the complete list of messages, so a second complaint after the first would fail
        // as well.
        QCOMPARE(prompts_->texts(), QStringList{message});
        QVERIFY2(focusIsOn(&w, child<QWidget>(&w, focus)), qPrintable(w.focusWidget()->objectName()));
        QCOMPARE(formTexts(&w), before);
        QCOMPARE(jobCount(), 0);
    }

    // A time box that holds no time, or a database that refuses the row: "登记失败！", nothing stored,
    // nothing on the form changed.
    void failedRegistrationKeepsTheForm_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refuse");

        // The first two rows fail on the time itself: 9点05 has no colon and 25:00 no valid hour.
        // The third types a proper 10:30, so that the database is the one to refuse.
        QTest::newRow("intake time") << "编_1"
                                     << "9点05" << false;
        QTest::newRow("appointment time") << "编_2"
                                          << "25:00" << false;
        QTest::newRow("database refuses") << "编_2"
                                          << "10:30" << true;
    }

    void failedRegistrationKeepsTheForm()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, refuse);

        runIntake(IntakeRequest::newJob(), [&](QWidget* w) {
            fillRequired(w, QStringLiteral("王五"), QStringLiteral("洗衣机"), QStringLiteral("张师傅"));
            typeInto(child<QLineEdit>(w, QStringLiteral("编_电话")), QStringLiteral("0571-1234"));
            typeInto(child<QLineEdit>(w, box), typed);
            // Taken after the bad time has been typed, so the form must keep that text too and not
            // reset it.
            const auto before = formTexts(w);
            // Set as the last step before the click, so the failure meets the registration and not
            // the loading of the form.
            if (refuse)
                db().failExecuteAfter(0);
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("登记失败！")});
            QCOMPARE(formTexts(w), before);
        });
        QCOMPARE(jobCount(), 0);
    }

    // Another counter registered the number shown meanwhile: nothing is stored over it, the job goes
    // in under the next free number without a word about it, and the number after that is shown.
    void numberTakenMeanwhileIsNotRegisteredTwice()
    {
        runIntake(IntakeRequest::newJob(), [&](QWidget* w) {
            auto* number = child<QLineEdit>(w, QStringLiteral("编_业务编号"));
            QCOMPARE(number->text(), QStringLiteral("YW-1"));
            fillRequired(w, QStringLiteral("王五"), QStringLiteral("洗衣机"), QStringLiteral("张师傅"));
            // Inserted behind the form's back while it still shows YW-1.
            exec(QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) values (1, '别处', 0)"));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("登记成功！")});
            // Number 1 is taken, so the job is stored as 2 and the form moves on to 3.
            QCOMPARE(number->text(), QStringLiteral("YW-3"));
        });
        QCOMPARE(jobCount(), 2);
        QCOMPARE(job(1).readString(QStringLiteral("客户名称")), QStringLiteral("别处"));
        QCOMPARE(job(2).readString(QStringLiteral("客户名称")), QStringLiteral("王五"));
    }

    // The board's double-click: the job shown as stored, 9:05 as 9:5, and saved again untouched.
    void modifyKeepsWhatItShows()
    {
        // TV-9 is not among the catalogue's models for 电视机, so the form has to show a stored text
        // its lists do not know. Status 3 and the 故障原因 belong to later stages of a job and must
        // survive a save from this form.
        exec(QStringLiteral(
            "insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, 手机, 电子邮件, "
            "地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, 保修类型, 维修人员, 序列号, 维修状态, "
            "购机时间, 厂家单号, 故障原因) values (7, '上门维修', '2023-04-05 09:05:00', '2023-04-08 14:30:00', "
            "'钱七', '0571-88', '13900001111', 'q@example.cn', '西湖路1号', '长河', '电视机', 'TV-9', '划痕', "
            "'遥控器', '不开机', '保外', '张师傅', 'SN-1', 3, '2021-12-31 00:00:00', 'CJ-5', '电源坏')"));
        // A second job, so that a change reaching more than the requested number would be noticed.
        exec(QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) values (8, '别人', 0)"));
        // 维修人员 is not in this list, so the snapshots do not cover it; the technician is read
        // separately at the end of the test.
        const QString columns =
            QStringLiteral("接修类型, 接修日期, 预约时间, 客户名称, 联系电话, 手机, 电子邮件, 地址, "
                           "维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, 保修类型, "
                           "序列号, 维修状态, 购机时间, 厂家单号, 故障原因");
        // Column names cannot be bound and are put into the text; the number is bound. The values
        // are compared as strings, so a NULL and an empty text look the same in a snapshot.
        const auto snapshot = [&](qint64 number) {
            RecordCursor row =
                db().query(QStringLiteral("select %1 from 维修业务 where 业务编号=?").arg(columns), {number});
            QStringList values;
            for (int c = 0; c < row.columnCount(); ++c)
                values.append(row.value(c).toString());
            return values;
        };
        const QStringList before = snapshot(7);
        const QStringList other = snapshot(8);

        runIntake(IntakeRequest::changeJob(7), [&](QWidget* w) {
            QCOMPARE(child<QPushButton>(w, QStringLiteral("按钮_登记"))->text(), QStringLiteral("修改"));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_业务编号"))->text(), QStringLiteral("YW-7"));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_1"))->text(), QStringLiteral("9:5"));
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_2"))->text(), QStringLiteral("14:30"));
            QCOMPARE(child<QDateEdit>(w, QStringLiteral("日_接修日期"))->date(), QDate(2023, 4, 5));
            QCOMPARE(child<QDateEdit>(w, QStringLiteral("日_预约时间"))->date(), QDate(2023, 4, 8));
            QCOMPARE(child<QDateEdit>(w, QStringLiteral("日_购机时间"))->date(), QDate(2021, 12, 31));
            const auto shown = formTexts(w);
            QCOMPARE(shown.value(QStringLiteral("编_姓名")), QStringLiteral("钱七"));
            // The box named 编_备注 holds the 序列号 of the job.
            QCOMPARE(shown.value(QStringLiteral("编_备注")), QStringLiteral("SN-1"));
            QCOMPARE(shown.value(QStringLiteral("组_故障")), QStringLiteral("不开机"));
            QCOMPARE(shown.value(QStringLiteral("组_接修类型")), QStringLiteral("上门维修"));
            QCOMPARE(shown.value(QStringLiteral("组_型号")), QStringLiteral("TV-9"));
            QCOMPARE(shown.value(QStringLiteral("组_保修类型")), QStringLiteral("保外"));
            QCOMPARE(shown.value(QStringLiteral("编_厂家单号")), QStringLiteral("CJ-5"));
            // Showing the stored appliance does not load its models, nor does passing through its box.
            auto* appliance = child<QComboBox>(w, QStringLiteral("组_机器"));
            appliance->setFocus();
            QTest::keyClick(appliance, Qt::Key_Tab);
            // Makes sure that Tab really left the box; otherwise the two checks after it would say
            // nothing about passing through.
            QVERIFY(!appliance->hasFocus());
            QCOMPARE(child<QComboBox>(w, QStringLiteral("组_型号"))->count(), 0);
            QCOMPARE(child<QComboBox>(w, QStringLiteral("组_型号"))->currentText(), QStringLiteral("TV-9"));

            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("修改成功！")});
            // Saving an untouched form must write back the same values, the shortened 9:5 again as
            // 09:05:00.
            QCOMPARE(snapshot(7), before);

            // The technician may be emptied when changing; the status and the number stay.
            typeInto(child<QComboBox>(w, QStringLiteral("组_技术员")), QString());
            // Spaces are ignored in the time box, giving 10:07, but the address on the next line
            // must keep its own.
            typeInto(child<QLineEdit>(w, QStringLiteral("编_2")), QStringLiteral(" 10 : 7 "));
            typeInto(child<QLineEdit>(w, QStringLiteral("编_地址")), QStringLiteral("  东门 "));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts().last(), QStringLiteral("修改成功！"));

            // Still a name and an appliance are required.
            typeInto(child<QComboBox>(w, QStringLiteral("组_机器")), QStringLiteral(" "));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts().last(), QStringLiteral("请输入维修机器"));
            // The appliance is put back so that the next refusal can only come from the time box,
            // where the text after 9:5 makes the time unreadable.
            typeInto(child<QComboBox>(w, QStringLiteral("组_机器")), QStringLiteral("电视机"));
            typeInto(child<QLineEdit>(w, QStringLiteral("编_1")), QStringLiteral("9:5 分"));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts().last(), QStringLiteral("修改失败！"));
        });

        // The row must show the second save. The two clicks after it were refused and may not have
        // left any trace.
        RecordCursor stored = job(7);
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.readString(QStringLiteral("维修人员")), QString());
        QCOMPARE(stored.readString(QStringLiteral("预约时间")), QStringLiteral("2023-04-08 10:07:00"));
        QCOMPARE(stored.readString(QStringLiteral("接修日期")), QStringLiteral("2023-04-05 09:05:00"));
        QCOMPARE(stored.readString(QStringLiteral("地址")), QStringLiteral("  东门 ")); // as typed
        QCOMPARE(stored.value(QStringLiteral("维修状态")), QVariant(qint64(3)));
        QCOMPARE(stored.readString(QStringLiteral("故障原因")), QStringLiteral("电源坏"));
        QCOMPARE(snapshot(8), other);
        QCOMPARE(jobCount(), 2);
    }

    // A job deleted while its number was handed over: saving says it failed instead of pretending.
    void modifyOfAMissingJobFails()
    {
        // The table is empty, so 55 exists in the request alone; the form still shows that number.
        runIntake(IntakeRequest::changeJob(55), [&](QWidget* w) {
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("编_业务编号"))->text(), QStringLiteral("YW-55"));
            // An empty technician is accepted when changing, so the failure is due to the missing
            // row and not to a required field.
            fillRequired(w, QStringLiteral("王五"), QStringLiteral("电视机"), QString());
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("修改失败！")});
        });
        // A change that finds no row must not turn into a new job.
        QCOMPARE(jobCount(), 0);
    }

    // Opened with no mode: the caption stays as designed and the button does nothing.
    void otherModeDoesNothing()
    {
        // Mode 0 is cast on purpose: it is neither registering nor changing.
        runIntake({IntakeMode(0), 0}, [&](QWidget* w) {
            auto* button = child<QPushButton>(w, QStringLiteral("按钮_登记"));
            QCOMPARE(button->text(), QStringLiteral("登记信息(Ent)"));
            // With the required fields filled, a registration would go through, so the lack of any
            // message or row is down to the mode.
            fillRequired(w, QStringLiteral("王五"), QStringLiteral("电视机"), QStringLiteral("张师傅"));
            click(button);
        });
        QVERIFY(prompts_->texts().isEmpty());
        QCOMPARE(jobCount(), 0);
    }

    // What the customer and fault pickers call writes exactly its controls.
    void pickersWriteTheirControls()
    {
        QVERIFY(!visibleTopLevel(QStringLiteral("IntakeWindow")));
        runIntake(IntakeRequest::newJob(), [&](QWidget* w) {
            auto* open = qobject_cast<IntakeWindow*>(w);
            QVERIFY(open);
            typeInto(child<QLineEdit>(w, QStringLiteral("编_备注")), QStringLiteral("SN-8"));
            typeInto(child<QLineEdit>(w, QStringLiteral("组_故障")), QStringLiteral("自己写的"));
            pick(child<QComboBox>(w, QStringLiteral("组_机器")), QStringLiteral("冰箱"));

            // The snapshot is patched with just the five expected entries. A sixth control written
            // by receiveCustomer(), such as the serial number or the appliance, would break the
            // comparison.
            auto expected = formTexts(w);
            open->receiveCustomer(QStringLiteral("孙八"), QStringLiteral("0571-2"), QStringLiteral("13500000000"),
                                  QStringLiteral("s@example.cn"), QStringLiteral("南山路"));
            expected[QStringLiteral("编_姓名")] = QStringLiteral("孙八");
            expected[QStringLiteral("编_电话")] = QStringLiteral("0571-2");
            expected[QStringLiteral("编_手机")] = QStringLiteral("13500000000");
            expected[QStringLiteral("编_电子邮件")] = QStringLiteral("s@example.cn");
            expected[QStringLiteral("编_地址")] = QStringLiteral("南山路");
            QCOMPARE(formTexts(w), expected);

            // A fault replaces what was typed.
            open->receiveFault(QStringLiteral("不制冷"));
            expected[QStringLiteral("组_故障")] = QStringLiteral("不制冷");
            QCOMPARE(formTexts(w), expected);

            // The fault picker opens the basic information on the faults.
            ModalDriver picker;
            // Starts at 0 so that a handler that never ran cannot pass for the expected 5.
            int category = 0;
            picker.whenModal(QStringLiteral("BasicInfoWindow"), [&category](QWidget* basic) {
                category = child<DataGrid>(basic, QStringLiteral("基本表格"))->currentShopRow();
                qobject_cast<QDialog*>(basic)->reject();
            });
            click(child<QPushButton>(w, QStringLiteral("按_故障选择")));
            QVERIFY2(picker.done(), qPrintable(picker.report()));
            QCOMPARE(category, 5);
            // The customer picker opens the customer list; closed without a pick, the form stays as it was.
            ModalDriver customers;
            customers.whenModal(QStringLiteral("CustomerWindow"),
                                [](QWidget* list) { static_cast<QDialog*>(list)->reject(); });
            click(child<QPushButton>(w, QStringLiteral("按_客户选择")));
            QVERIFY2(customers.done(), qPrintable(customers.report()));
            // Covers both pickers: each was closed without a choice, so neither may have changed a
            // field, the fault included.
            QCOMPARE(formTexts(w), expected);

            // The technician is the last required field still missing; the name came from
            // receiveCustomer().
            pick(child<QComboBox>(w, QStringLiteral("组_技术员")), QStringLiteral("张师傅"));
            click(child<QPushButton>(w, QStringLiteral("按钮_登记")));
        });
        QVERIFY(!visibleTopLevel(QStringLiteral("IntakeWindow")));
        // The table was empty, so the first job registered gets number 1.
        RecordCursor stored = job(1);
        QCOMPARE(stored.readString(QStringLiteral("客户名称")), QStringLiteral("孙八"));
        QCOMPARE(stored.readString(QStringLiteral("手机")), QStringLiteral("13500000000"));
        QCOMPARE(stored.readString(QStringLiteral("报修故障")), QStringLiteral("不制冷"));
        QCOMPARE(stored.readString(QStringLiteral("序列号")), QStringLiteral("SN-8"));
    }

    // Choosing an appliance lists its models, in stored order; the name is bound, quotes and all.
    void modelListFollowsTheAppliance()
    {
        IntakeWindow w(*program_, IntakeRequest::newJob(), nullptr);
        w.show();
        auto* appliance = child<QComboBox>(&w, QStringLiteral("组_机器"));
        auto* model = child<QComboBox>(&w, QStringLiteral("组_型号"));
        QCOMPARE(model->count(), 0);

        pick(appliance, QStringLiteral("电视机"));
        QCOMPARE(itemsOf(model), QStringList({QStringLiteral("TV-2"), QStringLiteral("TV-1")}));
        // Filling the list must not select its first entry; the user has to choose the model.
        QCOMPARE(model->currentText(), QString());
        // Gives the next change of appliance a chosen model to clear: TV-1 must not stay behind
        // under 冰箱.
        pick(model, QStringLiteral("TV-1"));

        pick(appliance, QStringLiteral("冰箱"));
        QCOMPARE(itemsOf(model), QStringList{QStringLiteral("BX-9")});
        QCOMPARE(model->currentText(), QString());

        pick(appliance, QStringLiteral("Tom's 空调"));
        QCOMPARE(itemsOf(model), QStringList{QStringLiteral("KT-1")});

        // An appliance without models has to empty the list, not leave KT-1 from the previous one.
        pick(appliance, QStringLiteral("洗衣机"));
        QCOMPARE(model->count(), 0);

        // A model may be typed that the catalogue does not know.
        typeInto(model, QStringLiteral("XQB-1"));
        // The typed model is kept as text but is not added to the list.
        QCOMPARE(model->currentText(), QStringLiteral("XQB-1"));
        QCOMPARE(model->count(), 0);
    }
};

// Creates the QApplication the windows need and runs the tests. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(IntakeTest)
#include "tst_intake.moc"
