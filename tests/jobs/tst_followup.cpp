// The customer follow-up: opened from the balloon of a completed job, recorded and changed in
// FollowUpWindow, shown green on the board at once; scheme flag 7 greys the balloon's links.
#include "jobs/RepairFixture.h"
#include "kit/ModalDriver.h"

#include <QPlainTextEdit>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// What the follow-up window showed when it opened.
struct Shown {
    QString title;
    QString person, result, channel, remark;
    QStringList people, results, channels;
};

// Copies everything into plain strings, because the window is closed by the time the tests
// compare. Should one of the four fields not be found, only the title is filled in, and the
// comparisons fail on empty values instead of a null pointer being read.
Shown readWindow(QWidget* window)
{
    Shown shown;
    shown.title = window->windowTitle();
    auto* person = child<QComboBox>(window, QStringLiteral("组_回访人"));
    auto* result = child<QComboBox>(window, QStringLiteral("组_回访结果"));
    auto* channel = child<QComboBox>(window, QStringLiteral("组_回访形式"));
    auto* remark = child<QPlainTextEdit>(window, QStringLiteral("编_备注"));
    if (!person || !result || !channel || !remark)
        return shown;
    shown.person = person->currentText();
    shown.result = result->currentText();
    shown.channel = channel->currentText();
    shown.remark = remark->toPlainText();
    for (int i = 0; i < person->count(); ++i)
        shown.people << person->itemText(i);
    for (int i = 0; i < result->count(); ++i)
        shown.results << result->itemText(i);
    for (int i = 0; i < channel->count(); ++i)
        shown.channels << channel->itemText(i);
    return shown;
}

// A shop with employees in table order and three completed jobs, 2 with a record; the board lists
// completed jobs.
struct FollowUpShop : RepairShop {
    FollowUpShop()
    {
        // The number is the count of rows already there plus one, so in an empty table 张工 gets 1,
        // 小王 2 and 李师傅 3. bothLinksOpenTheSelectedJob expects the window's list of people in this
        // same order.
        for (const char* name : {"张工", "小王", "李师傅"})
            QVERIFY(db().write(QStringLiteral("insert into 员工管理 (员工编号,姓名) values (?,?)"),
                               {count(QStringLiteral("员工管理")) + 1, QString::fromUtf8(name)}));
        addJob(Job(1, 4));
        // Job 2 differs from its neighbours by the 电话 given here, the channel that the window
        // shows when it opens on 修改. Jobs 1 and 3 must stay without a record, as the tests start
        // from their empty fields.
        addJob(Job(2, 4, QStringLiteral("周九"), QStringLiteral("李师傅"), QStringLiteral("电话")));
        addJob(Job(3, 4));
        open();
        QVERIFY(click(box(QStringLiteral("选以完工"))));
    }

    QLabel* balloon() { return label(QStringLiteral("气球提示框2")); }
    // Selects the job and follows the balloon's link, with `action` run on the window that opens.
    void followLink(qint64 job, const QString& event, const ModalDriver::Action& action)
    {
        QVERIFY(select(job));
        QVERIFY(balloon()->isVisible());
        ModalDriver driver;
        // The driver is armed before the link is activated, since the window opens from within
        // that signal. The action has to end by closing the window itself, as those in this file
        // do with close() or Esc.
        driver.whenModal(QStringLiteral("FollowUpWindow"), action);
        Q_EMIT balloon()->linkActivated(event);
        QVERIFY2(driver.done(), qPrintable(driver.report()));
    }
    // The order is channel, person, result, note, which is not the order of the fields in Shown.
    // Expected lists have to follow it: {"邮件", "张工", "一般", ""}.
    QStringList stored(qint64 job)
    {
        const RecordCursor row =
            db().query(QStringLiteral("select 回访形式,回访人,回访结果,备注 from 维修业务 where 业务编号=?"), {job});
        return {row.readText(0), row.readText(1), row.readText(2), row.readText(3)};
    }
    // One cell of another colour among columns 0 to 13 makes this false, so a row painted only in
    // part does not count. The last check keeps a row number of 0 or below from passing as a job's
    // row.
    bool rowIsGreen(qint64 job)
    {
        const int row = boardRow(job);
        for (int column = 0; column < 14; ++column)
            if (board()->background(row, column) != QColor(0x00, 0xFF, 0x00))
                return false;
        return row > 0;
    }
};

} // namespace

class FollowUpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These are global data rows, so every test function runs once for each engine row, and init()
    // prepares the engine before each run. The five rows of incompleteRecordIsRefused multiply
    // with them: two engines would give ten runs.
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void bothLinksOpenTheSelectedJob();
    void saveTurnsTheRowGreenAtOnce();
    void incompleteRecordIsRefused_data();
    void incompleteRecordIsRefused();
    void failedSaveSaysSo();
    void schemeWithoutFollowUpGreysTheLinks();
};

void FollowUpTest::bothLinksOpenTheSelectedJob()
{
    FollowUpShop shop;
    Shown empty;
    shop.followLink(1, QStringLiteral("回访"), [&](QWidget* window) {
        // Read before anything is picked, as the expectations on `empty` are about the untouched
        // window.
        empty = readWindow(window);
        // What it saves is the record of the job selected.
        pick(child<QComboBox>(window, QStringLiteral("组_回访人")), QStringLiteral("张工"));
        pick(child<QComboBox>(window, QStringLiteral("组_回访结果")), QStringLiteral("一般"));
        pick(child<QComboBox>(window, QStringLiteral("组_回访形式")), QStringLiteral("邮件"));
        click(child<QPushButton>(window, QStringLiteral("按钮1")));
        window->close();
    });
    // The save goes through without a note, so 备注 may stay empty, while incompleteRecordIsRefused
    // shows that the other three may not. Job 3 is read as well to prove that the update reached
    // the selected job alone.
    QCOMPARE(shop.stored(1), QStringList({"邮件", "张工", "一般", ""}));
    QCOMPARE(shop.stored(3), QStringList({"", "", "", ""}));
    QCOMPARE(empty.title, QStringLiteral("客户回访"));
    // A job without a record: four empty fields, the design-time 电话 included.
    QCOMPARE(QStringList({empty.person, empty.result, empty.channel, empty.remark}), QStringList({"", "", "", ""}));
    QCOMPARE(empty.people, QStringList({"张工", "小王", "李师傅"}));
    QCOMPARE(empty.results, QStringList({"一般", "满意", "很满意", "不满意"}));
    QCOMPARE(empty.channels, QStringList({"电话", "邮件", "上门"}));

    Shown recorded;
    shop.followLink(2, QStringLiteral("修改"), [&](QWidget* window) {
        recorded = readWindow(window);
        window->close();
    });
    QCOMPARE(QStringList({recorded.person, recorded.result, recorded.channel, recorded.remark}),
             QStringList({"小王", "满意", "电话", "按时"}));
}

void FollowUpTest::saveTurnsTheRowGreenAtOnce()
{
    FollowUpShop shop;
    QVERIFY(!shop.rowIsGreen(1));
    // The action only gathers values and the checks follow after followLink. A failing QVERIFY
    // inside the lambda would return from the lambda alone and skip the step that closes the
    // window.
    bool greenWhileOpen = false;
    bool stillOpen = false;
    QStringList afterFirstSave;
    shop.followLink(1, QStringLiteral("回访"), [&](QWidget* window) {
        pick(child<QComboBox>(window, QStringLiteral("组_回访人")), QStringLiteral("小王"));
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访结果")), QStringLiteral("很满意"));
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访形式")), QStringLiteral("上门"));
        typeInto(child<QPlainTextEdit>(window, QStringLiteral("编_备注")), QStringLiteral("空调已正常"));
        click(child<QPushButton>(window, QStringLiteral("按钮1")));
        // Taken while the window is still open, so a board repainted only on closing would fail
        // here. The stored record is copied now too, because the second save overwrites it.
        greenWhileOpen = shop.rowIsGreen(1);
        stillOpen = window->isVisible();
        afterFirstSave = shop.stored(1);
        // Changed and saved again with Enter in the note; Esc then closes without saving.
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访结果")), QStringLiteral("满意"));
        // The result goes from 很满意 (button) to 满意 (Enter) to 不满意 (dropped by Esc), so 满意 must be
        // what stays stored. Enter must not add a line break to the note either: it is expected
        // back as 空调已正常.
        QTest::keyClick(child<QPlainTextEdit>(window, QStringLiteral("编_备注")), Qt::Key_Return);
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访结果")), QStringLiteral("不满意"));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // No prompt at all is expected: neither after a successful save nor when Esc drops the unsaved
    // 不满意.
    QVERIFY(shop.prompts->records().isEmpty());
    QVERIFY(greenWhileOpen);
    QVERIFY(stillOpen);
    QCOMPARE(afterFirstSave, QStringList({"上门", "小王", "很满意", "空调已正常"}));
    QCOMPARE(shop.stored(1), QStringList({"上门", "小王", "满意", "空调已正常"}));
    QVERIFY(shop.rowIsGreen(1));
    QVERIFY(!shop.rowIsGreen(3));

    // The next selection shows the record and offers to change it.
    QVERIFY(shop.select(3));
    QVERIFY(shop.select(1));
    QVERIFY(shop.balloon()->text().contains(QStringLiteral("回访结果：满意")));
    QVERIFY(shop.balloon()->text().contains(QStringLiteral(">修改回访</span></a>")));
}

void FollowUpTest::incompleteRecordIsRefused_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("channel");
    QTest::newRow("only the note") << ""
                                   << ""
                                   << "";
    QTest::newRow("no person") << ""
                               << "满意"
                               << "电话";
    QTest::newRow("no result") << "小王"
                               << ""
                               << "电话";
    QTest::newRow("no channel") << "小王"
                                << "满意"
                                << "";
    // The second value is a full-width space (U+3000), which a Chinese input method easily
    // produces. Comparing with the empty string, or stripping ASCII blanks only, would let this
    // row through.
    QTest::newRow("blanks only") << "  "
                                 << "　"
                                 << " ";
}

void FollowUpTest::incompleteRecordIsRefused()
{
    QFETCH(QString, person);
    QFETCH(QString, result);
    QFETCH(QString, channel);
    FollowUpShop shop;
    shop.followLink(3, QStringLiteral("回访"), [&](QWidget* window) {
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访人")), person);
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访结果")), result);
        typeInto(child<QComboBox>(window, QStringLiteral("组_回访形式")), channel);
        // The note is filled in for each row, so the refusal cannot come from a window left wholly
        // empty. The single expected text also means that closing afterwards asks nothing more.
        typeInto(child<QPlainTextEdit>(window, QStringLiteral("编_备注")), QStringLiteral("打过电话"));
        click(child<QPushButton>(window, QStringLiteral("按钮1")));
        window->close();
    });
    QCOMPARE(shop.prompts->texts(), QStringList{"请填写回访记录！"});
    QCOMPARE(shop.stored(3), QStringList({"", "", "", ""}));
    QVERIFY(!shop.rowIsGreen(3));
}

void FollowUpTest::failedSaveSaysSo()
{
    FollowUpShop shop;
    shop.followLink(3, QStringLiteral("回访"), [&](QWidget* window) {
        pick(child<QComboBox>(window, QStringLiteral("组_回访人")), QStringLiteral("张工"));
        pick(child<QComboBox>(window, QStringLiteral("组_回访结果")), QStringLiteral("一般"));
        pick(child<QComboBox>(window, QStringLiteral("组_回访形式")), QStringLiteral("邮件"));
        // Armed only now, after the job was selected and the window opened and filled in, so that
        // the failure meets the save and not one of the steps before it.
        shop.db().failExecuteAfter(0);
        click(child<QPushButton>(window, QStringLiteral("按钮1")));
        window->close();
    });
    QCOMPARE(shop.prompts->texts(), QStringList{"出错了~！"});
    // The row may turn green only for a record that was really stored, not for the click on the
    // button.
    QVERIFY(!shop.rowIsGreen(3));
}

void FollowUpTest::schemeWithoutFollowUpGreysTheLinks()
{
    FollowUpShop shop;
    // Set to true, the flag takes the follow-up away. It is changed after the board has opened, so
    // it has to be heeded when a selection fills the balloon. The wording must stay, 回访用户 for job
    // 1 without a record and 修改回访 for job 2 with one, but with no link around it.
    shop.program->permissionFlags[7] = true;
    for (qint64 job : {1, 2}) {
        QVERIFY(shop.select(job));
        const QString text = shop.balloon()->text();
        QVERIFY2(!text.contains(QStringLiteral("<a ")), qPrintable(text));
        QVERIFY(text.contains(job == 1 ? QStringLiteral("回访用户") : QStringLiteral("修改回访")));
    }
    // Nor does the window open should the link be activated all the same.
    ModalDriver driver;
    // No window is announced to this driver, so one that opens counts as unexpected, and the 300
    // ms leave time for a late one. Job 2 is still selected from the loop, which fits the 修改 link.
    driver.setUnexpectedGraceMs(300);
    Q_EMIT shop.balloon()->linkActivated(QStringLiteral("修改"));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

QTEST_MAIN(FollowUpTest)
#include "tst_followup.moc"
