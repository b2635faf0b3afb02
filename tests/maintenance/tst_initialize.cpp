// 系统初始化: emptying the checked groups of tables (row counts before and after, the marks, one
// transaction per group), 全选/反选, and the compaction from the window and from the main menu.
#include "data/DataFailure.h"
#include "data/InstallationKeys.h"
#include "data/SqlCipherFile.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "maintenance/ClearingGroups.h"
#include "maintenance/InitializeWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <map>
#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The tables of all eight groups, 17 together: 3 + 1 + 1 + 1 + 1 + 2 + 6 + 2. Counting all of
// them, not just a group's own, is what shows that emptying one group leaves the others alone.
const QStringList kTables{QStringLiteral("维修业务"), QStringLiteral("费用"),     QStringLiteral("检修配件"),
                          QStringLiteral("客户管理"), QStringLiteral("员工管理"), QStringLiteral("配件管理"),
                          QStringLiteral("日常收支"), QStringLiteral("品牌"),     QStringLiteral("外观"),
                          QStringLiteral("附件"),     QStringLiteral("职务"),     QStringLiteral("故障"),
                          QStringLiteral("进货商"),   QStringLiteral("家电"),     QStringLiteral("家电型号"),
                          QStringLiteral("配件"),     QStringLiteral("型号")};

// The boxes in the order the window shows them, with their captions.
const std::pair<const char*, const char*> kBoxes[] = {
    {"业务管理", "业务管理"}, {"客户管理", "客户管理"}, {"员工管理", "员工管理"}, {"配件管理", "配件管理"},
    {"收入管理", "收入管理"}, {"家电", "家电信息"},     {"基础", "基础信息"},     {"配件", "配件信息"}};

const QString kQuestion = QStringLiteral("确定初始化吗？这样做数据将完全清空，只有还原数据才能恢复。");
const QString kBackupAdvice = QStringLiteral("使用此功能前，建议先备份数据库，以免出错后无法挽回！！！");

} // namespace

// Gives each test row a demo shop of its own, with a program and an open InitializeWindow on it.
// The tests press the window's buttons and then compare three things: the row counts in the
// database, the marks on the captions of the boxes, and the prompts recorded on the way. Prompts
// are answered by script, so no question waits for a person.
class InitializeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    std::unique_ptr<Program> program_;
    // Owned by program_, so it is valid only until cleanup() resets the program.
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<InitializeWindow> window_;

    ShopDatabase& db() { return program_->database(); }
    // Means something on the file engine only; the tests that use it skip the server row first.
    QString dbPath() const { return inst_->path(QStringLiteral("data/db.cdb")); }
    // Reads through the program's own connection, so the database has to be open when this is
    // called.
    std::map<QString, qint64> counts()
    {
        std::map<QString, qint64> result;
        for (const QString& table : kTables)
            result[table] = db().query(QStringLiteral("select count(*) from ") + table).value(0).toLongLong();
        return result;
    }
    QCheckBox* box(const QString& name) { return child<QCheckBox>(window_.get(), name); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    QStringList captions()
    {
        QStringList texts;
        for (const auto& [name, caption] : kBoxes)
            texts << box(QString::fromUtf8(name))->text();
        return texts;
    }
    // The captions as they stand with `mark` after each: "√√" gives 业务管理√√ for the first box, and
    // no mark gives the captions of a new window.
    QStringList plainCaptions(const QString& mark = {})
    {
        QStringList texts;
        for (const auto& [name, caption] : kBoxes)
            texts << QString::fromUtf8(caption) + mark;
        return texts;
    }
    // A failed QVERIFY returns from open() alone, not from its caller, so init() calls it as its
    // last step.
    void open()
    {
        window_ = std::make_unique<InitializeWindow>(*program_, nullptr);
        QVERIFY(showActive(window_.get()));
    }

private Q_SLOTS:
    // These rows are global data, so each test below runs once per engine, and a test with rows of
    // its own runs them all on both.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        // Has to come before the installation is made, because TestInstallation(true) takes its
        // engine from currentEngine(), which this sets.
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>(true);
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
        // A table that was empty from the start would make a later count of 0 prove nothing.
        for (const auto& [table, rows] : counts())
            QVERIFY2(rows > 0, qPrintable(table + QStringLiteral(" has no rows in the demo shop")));
        open();
    }

    void cleanup()
    {
        // The order matters: the window was built on a reference to the program, and the program
        // works in the folder and database that the installation removes when it is destroyed.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void looksAsTheShopKnowsIt()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("系统初始化"));
        QVERIFY(window_->width() >= 358 && window_->height() >= 166);
        QCOMPARE(child<QWidget>(window_.get(), QStringLiteral("分组框1"))->property("title").toString(),
                 QStringLiteral("请选择要初始化的数据"));
        QCOMPARE(captions(), plainCaptions());
        QCOMPARE(child<QRadioButton>(window_.get(), QStringLiteral("单选框1"))->text(), QStringLiteral("全选"));
        QCOMPARE(child<QRadioButton>(window_.get(), QStringLiteral("单选框2"))->text(), QStringLiteral("反选"));
        QCOMPARE(button("初始化")->text(), QStringLiteral("开始初始化"));
        QCOMPARE(button("压缩")->text(), QStringLiteral("压缩数据库"));
        QCOMPARE(button("按钮2")->text(), QStringLiteral("关闭(Esc)"));
        QCOMPARE(button("初始化")->toolTip(),
                 QStringLiteral(
                     "<font color=red>注意，此功能将删除您已选中数据库的数据，只有恢复数据才能还原数据。</font>"));
        QCOMPARE(button("压缩")->toolTip(),
                 QStringLiteral("<font color=green>压缩数据库，清理垃圾，为了数据安全，清理前请备份数据。</font>"));
        // The Escape key alone has to close the window, as the caption 关闭(Esc) promises.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
    }

    // Covers the two ways to change nothing: confirming with no box checked, and cancelling with
    // every box checked. Either way the question is asked, and the captions get no mark.
    void nothingCheckedOrCancelledChangesNothing()
    {
        const auto before = counts();
        QVERIFY(click(button("初始化")));
        QCOMPARE(prompts_->records().size(), 1);
        QCOMPARE(prompts_->last().kind, PromptRecord::Kind::Ask);
        QCOMPARE(prompts_->last().text, kQuestion);
        QCOMPARE(prompts_->last().title, QStringLiteral("确定初始化吗？"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Question);
        QCOMPARE(counts(), before);
        QCOMPARE(captions(), plainCaptions());

        QVERIFY(click(child<QRadioButton>(window_.get(), QStringLiteral("单选框1"))));
        // The answer is queued for the next question only. Without a queued answer the scripted
        // prompts confirm, as the emptying tests rely on.
        prompts_->queueAnswer(false);
        QVERIFY(click(button("初始化")));
        QCOMPARE(prompts_->records().size(), 2);
        QCOMPARE(counts(), before);
        QCOMPARE(captions(), plainCaptions());
    }

    // Each row names a box, its caption without a mark, and the full list of tables it may empty.
    // Across the rows every table of kTables appears once.
    void eachGroupEmptiesExactlyItsTables_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("业务管理") << "业务管理"
                                  << "业务管理" << QStringList{"维修业务", "费用", "检修配件"};
        QTest::newRow("客户管理") << "客户管理"
                                  << "客户管理" << QStringList{"客户管理"};
        QTest::newRow("员工管理") << "员工管理"
                                  << "员工管理" << QStringList{"员工管理"};
        QTest::newRow("配件管理") << "配件管理"
                                  << "配件管理" << QStringList{"配件管理"};
        QTest::newRow("收入管理") << "收入管理"
                                  << "收入管理" << QStringList{"日常收支"};
        QTest::newRow("家电") << "家电"
                              << "家电信息" << QStringList{"家电", "家电型号"};
        QTest::newRow("基础") << "基础"
                              << "基础信息" << QStringList{"附件", "故障", "品牌", "外观", "职务", "进货商"};
        QTest::newRow("配件") << "配件"
                              << "配件信息" << QStringList{"配件", "型号"};
    }
    void eachGroupEmptiesExactlyItsTables()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QStringList, tables);
        const auto before = counts();
        // The fetched variable `box` hides the method of the same name, hence this->.
        this->box(box)->setChecked(true);
        QVERIFY(click(button("初始化")));

        // Starts from the counts before and sets only the group's own tables to 0. For 家电 that
        // makes 家电 and 家电型号 zero and requires the other 15 tables to be unchanged.
        auto expected = before;
        for (const QString& table : tables)
            expected[table] = 0;
        QCOMPARE(counts(), expected);
        QCOMPARE(this->box(box)->text(), caption + QStringLiteral("√"));
        QCOMPARE(prompts_->texts(), QStringList{kQuestion});
    }

    // An employee's title is a position in the 职务 list: once the list is emptied no employee may
    // keep one, or the titles entered later would be handed out to the wrong people.
    void emptyingTheTitlesLeavesEmployeesWithoutOne()
    {
        // -1 marks an employee without a title, so this counts those who have one.
        const QString titled = QStringLiteral("select count(*) from 员工管理 where 职务<>-1");
        // At least one titled employee is needed at the start, or the count of 0 below would hold
        // without any work done.
        QVERIFY(db().query(titled).value(0).toLongLong() > 0);
        const qint64 employees = counts()[QStringLiteral("员工管理")];
        box(QStringLiteral("基础"))->setChecked(true);
        QVERIFY(click(button("初始化")));

        QCOMPARE(db().query(titled).value(0).toLongLong(), 0);
        // Only the title may go: the employees belong to another group, whose box is not checked.
        QCOMPARE(counts()[QStringLiteral("员工管理")], employees);
        // The first title entered after the emptying takes position 0. An employee who had kept a
        // 0 from the old list would now be 店长, which the next check rules out.
        QVERIFY(db().write(QStringLiteral("insert into 职务 (职务) values ('店长')")));
        QCOMPARE(db().query(QStringLiteral("select count(*) from 员工管理 where 职务=0")).value(0).toLongLong(), 0);
    }

    void marksAccumulateAndTheRadioButtonsSetEveryBox()
    {
        auto* all = child<QRadioButton>(window_.get(), QStringLiteral("单选框1"));
        auto* none = child<QRadioButton>(window_.get(), QStringLiteral("单选框2"));
        QVERIFY(click(all));
        for (const auto& [name, caption] : kBoxes)
            QVERIFY(box(QString::fromUtf8(name))->isChecked());
        // Runs twice on purpose. The second run finds the tables empty and still succeeds, and its
        // mark is added to the first, giving "√√" and not a single "√".
        QVERIFY(click(button("初始化")));
        QVERIFY(click(button("初始化")));
        QCOMPARE(captions(), plainCaptions(QStringLiteral("√√")));
        for (const auto& [table, rows] : counts())
            QCOMPARE(rows, 0);

        // 反选 unchecks every box, also those that were unchecked before.
        box(QStringLiteral("客户管理"))->setChecked(false);
        QVERIFY(click(none));
        for (const auto& [name, caption] : kBoxes)
            QVERIFY(!box(QString::fromUtf8(name))->isChecked());
        // The radio button is already selected from the click before. Clicking it again must still
        // uncheck the boxes, so the window has to act on the click and not on a change of the
        // button's state.
        box(QStringLiteral("配件"))->setChecked(true);
        QVERIFY(click(none));
        QVERIFY(!box(QStringLiteral("配件"))->isChecked());
        // With no box checked the run adds no third mark and leaves the earlier two in place.
        QVERIFY(click(button("初始化")));
        QCOMPARE(captions(), plainCaptions(QStringLiteral("√√")));
    }

    // A statement that fails inside a group rolls the whole group back and marks it "×"; the
    // groups after it are still emptied.
    void failureLeavesItsGroupWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("failAfter"); // statements that succeed before the one that fails
        QTest::newRow("jobs, first table") << "业务管理"
                                           << "业务管理" << 0;
        QTest::newRow("jobs, last table") << "业务管理"
                                          << "业务管理" << 2;
        QTest::newRow("ledger") << "收入管理"
                                << "收入管理" << 0;
        QTest::newRow("basic lists") << "基础"
                                     << "基础信息" << 4;
        QTest::newRow("basic lists, employees' titles") << "基础"
                                                        << "基础信息" << 6;
        QTest::newRow("part catalogue") << "配件"
                                        << "配件信息" << 1;
    }
    void failureLeavesItsGroupWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, failAfter);
        const auto before = counts();
        this->box(box)->setChecked(true);
        // 家电信息 is emptied after every other group, so it shows the run goes on.
        this->box(QStringLiteral("家电"))->setChecked(true);
        // Set after counts() and right before the click, so the statements it counts are those of
        // the window. It fails one statement and no more, as the group emptied afterwards gets its
        // "√".
        db().failExecuteAfter(failAfter);
        QVERIFY(click(button("初始化")));

        QCOMPARE(this->box(box)->text(), caption + QStringLiteral("×"));
        QCOMPARE(this->box(QStringLiteral("家电"))->text(), QStringLiteral("家电信息√"));
        // The failed group's tables stay in `expected` with their old counts, even where earlier
        // statements had succeeded. In the row with 2, the two tables already emptied must have
        // their rows back.
        auto expected = before;
        expected[QStringLiteral("家电")] = 0;
        expected[QStringLiteral("家电型号")] = 0;
        QCOMPARE(counts(), expected);
        // A transaction left open would take in whatever the program writes next.
        QVERIFY(!db().inTransaction());
    }

    void compactionShrinksAndReopens()
    {
        QINGHE_FILE_ONLY("compaction rewrites the shop's file");
        // Makes the file big: 10000 jobs numbered 1001 to 11000. hex(zeroblob(100)) is 200 zeros,
        // each replaced by 坏, so a fault text takes 600 bytes in UTF-8 and all of them about 6 MB.
        QVERIFY(db().write(QStringLiteral(
            "insert into 维修业务 (业务编号, 报修故障, 维修状态) with recursive n(i) as (select 1 union all "
            "select i + 1 from n where i < 10000) select 1000 + i, replace(hex(zeroblob(100)), '0', '坏'), 0 from n")));
        box(QStringLiteral("业务管理"))->setChecked(true);
        // Deleting the rows leaves their pages in the file as free space, which is what the
        // compaction has to give back.
        QVERIFY(click(button("初始化")));
        // One row that has to survive the compaction; it is counted again at the end.
        QVERIFY(db().write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态) values (1, 0)")));
        // Both sizes are taken with the database closed, so they compare the file in the same
        // state.
        db().close();
        const qint64 sizeBefore = QFileInfo(dbPath()).size();
        QVERIFY(program_->shop().openDatabase());
        // Forgets the question asked by the emptying above, so the counts of prompts below start
        // from zero.
        prompts_->clear();

        // Cancelled: asked, and nothing else happens.
        prompts_->queueAnswer(false);
        QVERIFY(click(button("压缩")));
        QCOMPARE(prompts_->records().size(), 1);
        QCOMPARE(prompts_->last().text, kBackupAdvice);
        QCOMPARE(prompts_->last().title, QStringLiteral("备份"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::None);
        QVERIFY(db().isOpen());

        // No answer is queued this time, so the advice is confirmed and the compaction runs.
        QVERIFY(click(button("压缩")));
        // The advice appears twice, once from the cancelled attempt and once from this one.
        QCOMPARE(prompts_->texts(), (QStringList{kBackupAdvice, kBackupAdvice, QStringLiteral("压缩成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::None);
        QVERIFY(db().isOpen());
        QCOMPARE(db().query(QStringLiteral("select count(*) from 维修业务")).value(0).toLongLong(), 1);
        // Reading alone would not show that the reopened database can still be written.
        QVERIFY(db().write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态) values (2, 0)")));
        db().close();
        // Must be under a quarter of the old size, which leaves room for the empty tables and
        // indexes that remain.
        QVERIFY(QFileInfo(dbPath()).size() * 4 < sizeBefore);
    }

    void compactionRefusedWhileAnotherConnectionIsOpen()
    {
        QINGHE_FILE_ONLY("compaction rewrites the shop's file");
        SqlCipherFile other;
        QVERIFY(other.open(dbPath(), InstallationKeys::load(inst_->dir())->database));
        // BEGIN IMMEDIATE takes SQLite's write lock at once and the delete stays uncommitted, so
        // the file cannot be rewritten. Others may still read, which is why counts() works on the
        // next line.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE; delete from 品牌")));
        const qint64 customers = counts()[QStringLiteral("客户管理")];

        QVERIFY(click(button("压缩")));
        QCOMPARE(prompts_->texts(), (QStringList{kBackupAdvice, QStringLiteral("压缩失败！")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        // A refused compaction must leave the program with an open database and its rows, not with
        // a closed one.
        QVERIFY(db().isOpen());
        QCOMPARE(counts()[QStringLiteral("客户管理")], customers);

        // The delete goes through only now. That the shop's connection then sees 品牌 empty shows it
        // still works on the same file as the other connection.
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        other.close();
        QCOMPARE(counts()[QStringLiteral("品牌")], 0);
    }

    // The reminders of the main window count what is left once the window closes, not what was there.
    void emptyingFromTheMenuRecountsTheReminders()
    {
        // The menu opens an InitializeWindow of its own, so the one from init() goes first.
        window_.reset();
        QPointer<MainWindow> main = new MainWindow(*program_);
        QVERIFY(showActive(main));
        main->countReminders();
        const QStringList counted{QStringLiteral("标_警戒线"), QStringLiteral("标_未完成"), QStringLiteral("标_等待")};
        // Each reminder has to start above zero, or the "0条" expected at the end would prove no
        // recount.
        for (const QString& name : counted)
            QVERIFY2(child<QLabel>(main, name)->text() != QStringLiteral("0条"), qPrintable(name));

        ModalDriver driver;
        // Set up before the trigger, because these steps run on the window that the trigger opens.
        // They need no QVERIFY: click() and child() record a failure themselves.
        driver.whenModal(QStringLiteral("InitializeWindow"), [&](QWidget* window) {
            child<QCheckBox>(window, QStringLiteral("业务管理"))->setChecked(true);
            child<QCheckBox>(window, QStringLiteral("配件管理"))->setChecked(true);
            click(child<QPushButton>(window, QStringLiteral("初始化")));
            // Closing the window is part of the test, as the reminders are counted again after
            // that.
            click(child<QPushButton>(window, QStringLiteral("按钮2")));
        });
        main->findChild<QAction*>(QStringLiteral("系统初始化"))->trigger();
        // done() is checked as well as the waiting: if the window had never opened, its steps
        // would not have run, and report() says so.
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        for (const QString& name : counted)
            QCOMPARE(child<QLabel>(main, name)->text(), QStringLiteral("0条"));
        // This window is still open, so it is deleted here, before cleanup() destroys the program
        // it was built on.
        delete main.data();
    }

    // The menu item opens the window; a database that does not open again after the compaction
    // (here its key no longer matches, which the engine cannot tell from damage) ends the program as
    // at start-up, saying what was found.
    void theMenuOpensItAndALostDatabaseEndsTheProgram()
    {
        QINGHE_FILE_ONLY("the file's key is what no longer matches");
        window_.reset();
        QPointer<MainWindow> main = new MainWindow(*program_); // deletes itself when closed
        QVERIFY(showActive(main));
        // The program already has the database open under the right key. The key saved here is
        // therefore met only when the compaction opens the file again.
        InstallationKeys keys = InstallationKeys::load(inst_->dir()).value();
        keys.database = QStringLiteral("not the key of this shop");
        QVERIFY(keys.save(inst_->dir()));

        ModalDriver driver;
        driver.whenModal(QStringLiteral("InitializeWindow"),
                         [&](QWidget* window) { click(child<QPushButton>(window, QStringLiteral("压缩"))); });
        main->findChild<QAction*>(QStringLiteral("系统初始化"))->trigger();
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));

        // The order counts: the advice first, then the failed compaction, and last the message for
        // a damaged database before the program ends.
        QCOMPARE(prompts_->texts(),
                 (QStringList{kBackupAdvice, QStringLiteral("压缩失败！"), failureMessage(DataFailure::Damaged)}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        // The guarded pointer turns null when the window is deleted. waitFor() keeps the event
        // loop running meanwhile, which a deferred deletion needs.
        QVERIFY(waitFor([&] { return main.isNull(); }));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(InitializeTest)
#include "tst_initialize.moc"
