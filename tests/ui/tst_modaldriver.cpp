/*
 * Exercises the driver that answers modal windows for the UI tests, along with the scripted
 * prompts and the small widget helpers. A modal call blocks its caller, so each test queues its
 * steps on the driver first, then makes the call, and the steps run from inside the window's own
 * event loop. Afterwards done() tells whether the steps succeeded, while failures() and report()
 * say what went wrong. Several tests provoke a failure on purpose and check that it is recorded
 * and that the blocked call still returns.
 */
#include "kit/TestKit.h"
#include "ui/MessagePrompts.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qinghe;
using namespace qinghe::testkit;

class TestModalDriver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void informShowsOneOkBox();
    void askAnswersByButton_data();
    void askAnswersByButton();
    void nestedModalsAnsweredInTurn();
    void boxesOneAfterAnotherFromOneAction();
    void missingModalFailsQuickly();
    void wrongWindowIsReportedAndClosed();
    void unexpectedModalIsClosed();
    void scriptedPromptsRecordAndAnswer();
    void widgetHelpers();
};

void TestModalDriver::informShowsOneOkBox()
{
    MessagePrompts boxes;
    Prompts& prompts = boxes; // the defaults (title "信息：") live on the interface
    ModalDriver driver;
    MessageRecord box;
    driver.whenMessage(QMessageBox::Ok, &box);
    prompts.inform(nullptr, QStringLiteral("搜索条件不能为空！"));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(box.objectName, QStringLiteral("MessageBox"));
    QCOMPARE(box.text, QStringLiteral("搜索条件不能为空！"));
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonTexts, QStringList({QStringLiteral("确定")}));
    // Every box the driver met is recorded, so a size of 1 shows that a single inform() opened a
    // single box.
    QCOMPARE(driver.messages().size(), 1);

    // A title and icon of its own are shown as given.
    driver.whenMessage(QMessageBox::Ok, &box);
    // The same driver and record are used again: a step can be queued after earlier ones have
    // finished, and the record is overwritten with the new box.
    prompts.inform(nullptr, QStringLiteral("客户资料删除失败！"), QStringLiteral("错误"), Prompts::Icon::Error);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(box.title, QStringLiteral("错误"));
    QCOMPARE(box.icon, QMessageBox::Critical);
}

void TestModalDriver::askAnswersByButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("ok") << int(QMessageBox::Ok) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
}

void TestModalDriver::askAnswersByButton()
{
    QFETCH(int, button);
    QFETCH(bool, answer);
    MessagePrompts boxes;
    Prompts& prompts = boxes; // the defaults (title "信息：") live on the interface
    ModalDriver driver;
    MessageRecord box;
    driver.whenMessage(QMessageBox::StandardButton(button), &box);
    // The data row's button is pressed by the step while ask() blocks: Ok must come back as true,
    // Cancel as false. The box itself is the same for both rows, so the checks on icon and buttons
    // below don't depend on the row.
    QCOMPARE(prompts.ask(nullptr, QStringLiteral("你确定要删除【1】这条记录吗？")), answer);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.buttonTexts.size(), 2);
    QVERIFY(box.buttonTexts.contains(QStringLiteral("取消")));
    QCOMPARE(int(box.clicked), button);
}

void TestModalDriver::nestedModalsAnsweredInTurn()
{
    // A dialog whose button shows a message box from inside the dialog's own exec().
    MessagePrompts boxes;
    Prompts& prompts = boxes; // the defaults (title "信息：") live on the interface
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("RestockWindow"));
    auto* save = new QPushButton(QStringLiteral("确定(Ent)"), &dialog);
    save->setObjectName(QStringLiteral("按钮1"));
    connect(save, &QPushButton::clicked, &dialog, [&] {
        prompts.inform(&dialog, QStringLiteral("续货成功"));
        dialog.accept();
    });

    ModalDriver driver;
    MessageRecord box;
    // The click in this step does not return until the inner message box is closed, because
    // inform() runs inside the clicked handler. The driver therefore has to start the second step
    // while the first is still on the stack; if it waited for the first to finish, both would
    // hang.
    driver.whenModal(QStringLiteral("RestockWindow"),
                     [](QWidget* window) { click(child<QPushButton>(window, QStringLiteral("按钮1"))); });
    driver.whenMessage(QMessageBox::Ok, &box);
    // Accepted proves the whole chain ran: the click opened the box, the second step closed it,
    // and only then did the handler reach accept().
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(box.text, QStringLiteral("续货成功"));
}

// An action that shows two boxes in turn leaves its own window the active modal between them; the step
// for the second box must wait for that box, not take the window whose action is still running.
void TestModalDriver::boxesOneAfterAnotherFromOneAction()
{
    MessagePrompts boxes;
    Prompts& prompts = boxes;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("SchemeEditWindow"));

    ModalDriver driver;
    MessageRecord first, second;
    driver.whenModal(QStringLiteral("SchemeEditWindow"), [&](QWidget* window) {
        prompts.inform(window, QStringLiteral("增加成功！"));
        // The driver looks twice while only the dialog is up, as a loaded machine may let it.
        const int polls = driver.polls();
        // qWaitFor() keeps the event loop turning, which gives the driver its chance to look
        // again. If polls() was 7 before, the wait ends at 9, and in all that time the queued
        // message step must stay unused.
        QVERIFY(QTest::qWaitFor([&] { return driver.polls() >= polls + 2; }));
        prompts.inform(window, QStringLiteral("该名称已被使用！"));
        // The cast relies on the step having matched the window name, which is that of the QDialog
        // above. reject() comes last, as it is what lets exec() return.
        static_cast<QDialog*>(window)->reject();
    });
    driver.whenMessage(QMessageBox::Ok, &first);
    driver.whenMessage(QMessageBox::Ok, &second);
    dialog.exec();
    QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
    QCOMPARE(first.text, QStringLiteral("增加成功！"));
    QCOMPARE(second.text, QStringLiteral("该名称已被使用！"));
}

void TestModalDriver::missingModalFailsQuickly()
{
    ModalDriver driver;
    // No window is ever opened here, so this step can only run into its limit of 100 ms. The
    // message step behind it must be dropped too, not given a wait of its own.
    driver.whenModal([](QWidget*) {}, 100);
    driver.whenMessage();
    QElapsedTimer timer;
    timer.start();
    // True here means only that no steps are left, not that they succeeded; done() below reports
    // the failure. The 2000 ms bound lies under the 3000 ms allowed, so giving up early is told
    // apart from waiting to the end.
    QVERIFY(driver.waitUntilIdle(3000));
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!driver.done());
    QCOMPARE(driver.pendingSteps(), 0);
    QVERIFY(driver.failures().first().contains(QStringLiteral("within 100 ms")));
}

void TestModalDriver::wrongWindowIsReportedAndClosed()
{
    MessagePrompts boxes;
    Prompts& prompts = boxes; // the defaults (title "信息：") live on the interface
    ModalDriver driver;
    // The QFAIL makes the test fail if the driver runs the action on a window with another name.
    // As no step answers the box, inform() can return only because the driver closes it.
    driver.whenModal(QStringLiteral("SettlementWindow"), [](QWidget*) { QFAIL("must not run"); });
    prompts.inform(nullptr, QStringLiteral("出错了"));
    QVERIFY(!driver.done());
    QVERIFY(driver.failures().first().contains(QStringLiteral("SettlementWindow")));
    // The failure has to name both sides: the window that was expected and the text of the one
    // that came instead.
    QVERIFY(driver.failures().first().contains(QStringLiteral("出错了")));
    // Asking a box for a button it lacks is a failure too, and the box still closes.
    ModalDriver second;
    // inform() offers only Ok, so there is no Cancel to press. A fresh driver starts with an empty
    // failure list, which makes the count of 1 belong to this box alone.
    second.whenMessage(QMessageBox::Cancel);
    prompts.inform(nullptr, QStringLiteral("只有确定"));
    QCOMPARE(second.failures().size(), 1);
}

void TestModalDriver::unexpectedModalIsClosed()
{
    MessagePrompts boxes;
    Prompts& prompts = boxes; // the defaults (title "信息：") live on the interface
    ModalDriver driver;
    // With no step queued, the box is unexpected. It gets 50 ms before the driver closes it and
    // records a failure with its text; the 3000 ms bound below leaves ample room for a slow
    // machine.
    driver.setUnexpectedGraceMs(50);
    QElapsedTimer timer;
    timer.start();
    prompts.inform(nullptr, QStringLiteral("没人回答"));
    QVERIFY(timer.elapsed() < 3000);
    QCOMPARE(driver.failures().size(), 1);
    QVERIFY(driver.failures().first().contains(QStringLiteral("没人回答")));
}

void TestModalDriver::scriptedPromptsRecordAndAnswer()
{
    ScriptedPrompts prompts;
    // C++ picks default arguments by the static type, so the calls go through the interface to get
    // its default title. The queues and records are reached through the ScriptedPrompts object
    // itself.
    Prompts& asPrompts = prompts;
    asPrompts.inform(nullptr, QStringLiteral("添加成功"));
    prompts.queueAnswer(false);
    QCOMPARE(asPrompts.ask(nullptr, QStringLiteral("确定删除？"), QStringLiteral("删除提示")), false);
    QCOMPARE(asPrompts.ask(nullptr, QStringLiteral("再问一次？")), true); // queue empty: OK
    // No file is queued yet, so this call acts like a cancelled dialog and returns an empty
    // string. The same holds for files as for answers: whatever is to be returned must be queued
    // before the call.
    QCOMPARE(asPrompts.openFile(nullptr, QStringLiteral("打开"), QStringLiteral("/tmp"),
                                QStringLiteral("备份文件(*.bfd)|*.bfd")),
             QString());
    prompts.queueFile(QStringLiteral("/tmp/BACK.bfd"));
    QCOMPARE(asPrompts.saveFile(nullptr, QStringLiteral("保存"), QString(), QString()),
             QStringLiteral("/tmp/BACK.bfd"));

    // Three texts but five records: the file dialogs are recorded without adding a text. The
    // records follow call order, so 0 is the inform, 1 and 2 are the questions, 3 is openFile and
    // 4 is saveFile.
    QCOMPARE(prompts.texts(), QStringList({"添加成功", "确定删除？", "再问一次？"}));
    const QList<PromptRecord>& records = prompts.records();
    QCOMPARE(records.size(), 5);
    QCOMPARE(records.at(0).title, QStringLiteral("信息："));
    QCOMPARE(records.at(0).icon, Prompts::Icon::None);
    QCOMPARE(records.at(1).kind, PromptRecord::Kind::Ask);
    QCOMPARE(records.at(1).title, QStringLiteral("删除提示"));
    QCOMPARE(records.at(1).icon, Prompts::Icon::Question);
    QCOMPARE(records.at(3).kind, PromptRecord::Kind::OpenFile);
    QCOMPARE(records.at(3).filter, QStringLiteral("备份文件(*.bfd)|*.bfd"));
    QCOMPARE(prompts.last().kind, PromptRecord::Kind::SaveFile);
}

void TestModalDriver::widgetHelpers()
{
    QWidget window;
    window.setObjectName(QStringLiteral("CustomerWindow"));
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("编_姓名"));
    edit->setMaxLength(4);
    edit->setText(QStringLiteral("旧名字"));
    auto* button = new QPushButton(QStringLiteral("保存"), &window);
    button->setObjectName(QStringLiteral("按钮_保存"));
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();

    QCOMPARE(topLevel(QStringLiteral("CustomerWindow")), &window);
    QCOMPARE(topLevel(QStringLiteral("NoSuchWindow")), nullptr);
    // Typing must replace the old text. If the three old characters stayed, the limit of 4 would
    // leave room for just one new one; instead the first four of the five typed characters are
    // expected.
    QVERIFY(typeInto(child<QLineEdit>(&window, QStringLiteral("编_姓名")), QStringLiteral("张三丰先生")));
    QCOMPARE(edit->text(), QStringLiteral("张三丰先")); // typed like a person: the length limit holds
    QVERIFY(click(child<QPushButton>(&window, QStringLiteral("按钮_保存"))));
    QCOMPARE(clicks, 1);
    int late = 0;
    QTimer::singleShot(50, [&] { late = 1; });
    // waitFor() must run the event loop while it waits, or the 50 ms timer could never fire. The
    // next check covers the other outcome, a condition that never holds.
    QVERIFY(waitFor([&] { return late == 1; }, 2000));
    QVERIFY(!waitFor([] { return false; }, 50));

    // A person cannot click a disabled button: the helper records that as a test failure.
    button->setEnabled(false);
    // Qt Test also fails a test when an announced message does not appear, so this line demands
    // the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disabled")));
    // This applies to the next check made, which is the one inside click(). If the helper recorded
    // nothing, it would fall on the QVERIFY below, whose unexpected pass counts as a failure.
    // Continue lets the remaining checks run.
    QEXPECT_FAIL("", "clicking a disabled button is reported", Continue);
    const bool clicked = click(button);
    QVERIFY(!clicked);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TestModalDriver)
#include "tst_modaldriver.moc"
