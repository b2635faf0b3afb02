// Drives the employees window on a temporary installation and checks what reaches the shop database,
// and the ledger it opens on a double-click.
#include "data/NameLists.h"
#include "data/ShopDatabase.h"
#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "masterdata/EmployeeWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The tests compare this with the whole text of 标签_操作 after 新建, so the two must agree to the
// character, brackets and punctuation included.
const QString kAddingHint = QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。");

// One row for 员工管理. Title and education are positions counted from 0 in their lists: title 1 is
// the second title stored, education 5 is 无. Gender is 1 for 男 and 0 for 女. -1 means nothing
// chosen. These are QVariant rather than int so that a test can also store a null.
struct Employee {
    int number;
    QString name;
    QVariant gender = 1;
    QVariant jobTitle = -1;
    QVariant education = -1;
    QString age = {};
};

} // namespace

// Each test stores its rows through the database of a fresh program, then opens the window and
// works it by clicks and typing. It checks the grid, the form, the prompts and the stored rows
// against each other. Rows go in before open(), and the widget helpers need a window, so they can
// be used only after it. The whole set runs once for each row that initTestCase_data registers.
class EmployeesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    std::unique_ptr<Program> program_;
    // Handed to openTestProgram in init() and not deleted by this class. The tests keep the
    // pointer to queue answers and to read which prompts came up.
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<EmployeeWindow> window_;

    ShopDatabase& db() { return program_->database(); }

    void add(const Employee& e)
    {
        // The SQL names age third while Employee holds it last, so the bound list follows the SQL
        // and not the struct. A failing QVERIFY marks the test as failed but returns only from
        // this helper; the calling test runs on.
        QVERIFY(db().write(QStringLiteral("insert into 员工管理 (员工编号, 姓名, 年龄, 性别, 职务, 学历) "
                                          "values (?, ?, ?, ?, ?, ?)"),
                           {e.number, e.name, e.age, e.gender, e.jobTitle, e.education}));
    }
    // Stored in this order; the unique index on the title orders them the other way round, and so
    // does the engine here for every select that names no order, as it is free to.
    void addJobTitles()
    {
        // 技术员 becomes position 0 and 店长 position 1, and these positions are what an employee's 职务
        // holds.
        QVERIFY(db().write(QStringLiteral("insert into 职务 (职务) values ('技术员'), ('店长')")));
        // With this, a title list read without an order of its own comes out as 店长, 技术员, and an
        // employee with title 1 would show the wrong one.
        QVERIFY(TestDatabase::reverseUnorderedReads(db(), QStringLiteral("职务")));
    }
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return db().query(sql, values).readFirstColumn();
    }
    // toInt() gives 0 for text that is no number, so an empty result also counts as 0.
    int employeeCount() { return scalar(QStringLiteral("select count(*) from 员工管理")).toInt(); }

    EmployeeWindow* open()
    {
        window_ = std::make_unique<EmployeeWindow>(*program_, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    // Widgets are looked up by object name at each call and never cached, so a renamed widget in
    // the window breaks the tests that use it.
    DataGrid* grid() { return child<DataGrid>(window_.get(), QStringLiteral("员工表格")); }
    QLineEdit* line(const char* name) { return child<QLineEdit>(window_.get(), QString::fromUtf8(name)); }
    QComboBox* combo(const char* name) { return child<QComboBox>(window_.get(), QString::fromUtf8(name)); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    QString labelText(const char* name) { return child<QLabel>(window_.get(), QString::fromUtf8(name))->text(); }
    // shopRow counts employees from 1, as the grid's text() and row() do, while clickCell counts
    // from 0: selectRow(2) clicks index 1.
    bool selectRow(int shopRow) { return clickCell(grid(), shopRow - 1, 1); }
    QString shownState() { return shownEditingState(window_.get()); }
    QStringList column(int column)
    {
        // Row 0 holds no employee but is included in rowCount(): with three employees rowCount()
        // is 4 and rows 1 to 3 are read.
        QStringList texts;
        for (int row = 1; row < grid()->rowCount(); ++row)
            texts << grid()->text(row, column);
        return texts;
    }

private Q_SLOTS:
    // Qt Test reads rows added here as global data and repeats each test function for each of
    // them.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        // A new object for each run, so texts() starts empty and no queued answer is left over
        // from the test before.
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
    }

    void cleanup()
    {
        // The window holds on to the program and the program was opened on the installation, so
        // they go in the reverse of the order in which they were made.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void jobTitlesInTableOrder()
    {
        addJobTitles();
        QCOMPARE(nameList(db(), NameList::JobTitles), QStringList({QStringLiteral("技术员"), QStringLiteral("店长")}));
        // Deleting one keeps the others in the order they were stored.
        QVERIFY(db().write(QStringLiteral("insert into 职务 (职务) values ('学徒')")));
        // Removing the title stored first moves 店长 from position 1 to 0, with 学徒, stored last,
        // still after it.
        QVERIFY(db().write(QStringLiteral("delete from 职务 where 职务='技术员'")));
        QCOMPARE(nameList(db(), NameList::JobTitles), QStringList({QStringLiteral("店长"), QStringLiteral("学徒")}));
    }

    void listShowsEveryEmployeeByNumber()
    {
        addJobTitles();
        // One transaction around the 125 inserts spares a commit for each of them.
        QVERIFY(db().beginTransaction());
        // Stored from 130 down to 6, with 1 to 5 added last, so neither storage order nor its
        // reverse gives the expected list. Sorting the codes as text fails too, since YG-99 would
        // then come last instead of YG-130.
        for (int number = 130; number >= 6; --number)
            add({number, QStringLiteral("员工%1").arg(number)});
        QVERIFY(db().commitTransaction());
        // The values after the name are gender, title, education and age. These five rows cover
        // valid positions, -1, positions past the end of a list (title 2, education 6) and nulls.
        add({1, QStringLiteral("何志明"), 1, -1, 0, "42"});
        add({2, QStringLiteral("林婷"), 0, 1, 5, "27"});
        add({3, QStringLiteral("郑小军"), -1, 2, 6});
        add({4, QStringLiteral("钱多多"), QVariant(), QVariant(), QVariant()});
        add({5, QStringLiteral("马国栋"), 1, 0, 1});
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("员工管理"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(grid()->dataRowCount(), 130);
        QCOMPARE(grid()->text(130, 0), QStringLiteral("YG-130"));
        // Columns count from 0: code, name, age, gender, title at 4, education at 8, 身份证 at 9 and
        // 备注 at 11. Title -1 shows as an empty cell, while education 0 shows as 本科.
        QCOMPARE(grid()->row(1), QStringList({"YG-1", QStringLiteral("何志明"), "42", QStringLiteral("男"), "", "", "",
                                              "", QStringLiteral("本科"), "", "", ""}));
        // 职务 1 is the second title as stored; a title beyond the list, or none, shows nothing.
        QCOMPARE(column(4).mid(0, 5), QStringList({"", QStringLiteral("店长"), "", "", QStringLiteral("技术员")}));
        // The stored values are 0, 5, 6, null and 1. Both 6, which is past the list, and null give
        // an empty cell.
        QCOMPARE(column(8).mid(0, 5),
                 QStringList({QStringLiteral("本科"), QStringLiteral("无"), "", "", QStringLiteral("专科")}));
        // Stored as 1, 0, -1, null and 1; only 1 and 0 have a text.
        QCOMPARE(column(3).mid(0, 5),
                 QStringList({QStringLiteral("男"), QStringLiteral("女"), "", "", QStringLiteral("男")}));

        QStringList titles;
        // The item order matters as much as the texts, because the index of the chosen item is
        // what gets stored as 职务.
        for (int i = 0; i < combo("组_职务")->count(); ++i)
            titles << combo("组_职务")->itemText(i);
        QCOMPARE(titles, QStringList({QStringLiteral("技术员"), QStringLiteral("店长")}));
        // Nothing is selected yet: title and education start empty, but gender starts on 男. The
        // test for a new employee relies on that difference.
        QCOMPARE(combo("组_职务")->currentIndex(), -1);
        QCOMPARE(combo("组_学历")->currentIndex(), -1);
        QCOMPARE(combo("组_性别")->currentText(), QStringLiteral("男"));
        QCOMPARE(combo("组合框_员工显示")->currentText(), QStringLiteral("全部"));
        QCOMPARE(combo("组_员工查找")->currentText(), QStringLiteral("员工编号"));

        selectRow(2);
        QCOMPARE(line("编_员工编号")->text(), QStringLiteral("YG-2"));
        QCOMPARE(combo("组_职务")->currentText(), QStringLiteral("店长"));
        QCOMPARE(combo("组_学历")->currentText(), QStringLiteral("无"));
        QCOMPARE(combo("组_性别")->currentText(), QStringLiteral("女"));
        QCOMPARE(line("编_年龄")->text(), QStringLiteral("27"));
        // Row 2 has just filled all three boxes, so this shows that values without a matching item
        // (title 2, education 6, gender -1) clear a box instead of leaving the former choice.
        selectRow(3);
        QCOMPARE(combo("组_职务")->currentIndex(), -1);
        QCOMPARE(combo("组_学历")->currentIndex(), -1);
        QCOMPARE(combo("组_性别")->currentIndex(), -1);
    }

    void displayFilters()
    {
        add({1, QStringLiteral("何志明"), 1});
        add({2, QStringLiteral("林婷"), 0});
        // Gender -1 belongs to neither filter, so this employee appears only under 全部.
        add({3, QStringLiteral("郑小军"), -1});
        open();
        pick(combo("组合框_员工显示"), QStringLiteral("性别为\"女\""));
        QCOMPARE(column(0), QStringList({"YG-2"}));
        pick(combo("组合框_员工显示"), QStringLiteral("性别为\"男\""));
        QCOMPARE(column(0), QStringList({"YG-1"}));
        pick(combo("组合框_员工显示"), QStringLiteral("全部"));
        QCOMPARE(column(0), QStringList({"YG-1", "YG-2", "YG-3"}));
        // No wages are recorded: the two wage items are shown but cannot be chosen.
        auto* items = qobject_cast<QStandardItemModel*>(combo("组合框_员工显示")->model());
        QVERIFY(items);
        QCOMPARE(items->rowCount(), 5);
        // Item positions count from 0, so these are the last two of the five.
        for (int item : {3, 4}) {
            QVERIFY(!items->item(item)->isEnabled());
            QVERIFY(!items->item(item)->toolTip().isEmpty());
        }
        QCOMPARE(items->item(3)->text(), QStringLiteral("已结算工资"));
        QCOMPARE(items->item(4)->text(), QStringLiteral("未结算工资"));
    }

    void newEmployeeKeepsWhatWasTyped()
    {
        addJobTitles();
        add({7, QStringLiteral("何志明"), 1, 0, 0});
        open();
        // Browsing, 保存 does nothing, even with an empty name.
        click(button("按钮_保存"));
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(employeeCount(), 1);

        // Selecting an employee first fills the form, so the empty fields checked after 新建 prove
        // that it was cleared.
        selectRow(1);
        click(button("按钮_新建"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(labelText("标签_操作"), kAddingHint);
        QCOMPARE(shownState(), QStringLiteral("adding"));
        // The only employee has number 7, so the next is 8. A number taken from the count of
        // employees would be 2.
        QCOMPARE(line("编_员工编号")->text(), QStringLiteral("YG-8"));
        // No gender, title or education until chosen, although the form opened on "男".
        QCOMPARE(combo("组_性别")->currentIndex(), -1);
        QCOMPARE(combo("组_职务")->currentIndex(), -1);
        QCOMPARE(combo("组_学历")->currentIndex(), -1);
        QCOMPARE(line("编_姓名")->text(), QString());

        // A name of spaces only is refused like an empty one, yet spaces around a real name are
        // stored as typed, as the next save shows.
        typeInto(line("编_姓名"), QStringLiteral("   "));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请输入姓名！")}));
        QCOMPARE(QApplication::focusWidget(), line("编_姓名"));
        QCOMPARE(employeeCount(), 1);

        prompts_->clear();
        typeInto(line("编_姓名"), QStringLiteral(" 王五 "));
        // The field keeps three characters, so 1234 ends up as 123 in the table and in the grid.
        typeInto(line("编_年龄"), QStringLiteral("1234"));
        pick(combo("组_职务"), QStringLiteral("店长"));
        pick(combo("组_学历"), QStringLiteral("无"));
        typeInto(line("编_身份证"), QStringLiteral("330106198001011234"));
        typeInto(line("编_备注"), QStringLiteral("学徒"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("员工资料添加成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        RecordCursor stored = db().query(QStringLiteral("select * from 员工管理 where 员工编号=8"));
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.readString(QStringLiteral("姓名")), QStringLiteral(" 王五 "));
        QCOMPARE(stored.readString(QStringLiteral("年龄")), QStringLiteral("123"));
        // Gender was never picked, so -1 is stored and not the 男 the form opened on. Title and
        // education hold positions: 店长 is 1, 无 is 5.
        QCOMPARE(stored.readInteger(QStringLiteral("性别")), -1);
        QCOMPARE(stored.readInteger(QStringLiteral("职务")), 1);
        QCOMPARE(stored.readInteger(QStringLiteral("学历")), 5);
        QCOMPARE(stored.readString(QStringLiteral("身份证")), QStringLiteral("330106198001011234"));
        QCOMPARE(stored.readString(QStringLiteral("备注")), QStringLiteral("学徒"));

        // Still adding with the next number and an empty form; the list shows the new employee.
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(line("编_员工编号")->text(), QStringLiteral("YG-9"));
        QCOMPARE(line("编_姓名")->text(), QString());
        QCOMPARE(combo("组_职务")->currentIndex(), -1);
        QCOMPARE(grid()->row(2),
                 QStringList({"YG-8", QStringLiteral(" 王五 "), "123", "", QStringLiteral("店长"), "", "", "",
                              QStringLiteral("无"), QStringLiteral("330106198001011234"), "", QStringLiteral("学徒")}));

        // A failed insert keeps what was typed and stays adding; a number another counter took
        // meanwhile gives way to the next free one.
        typeInto(line("编_姓名"), QStringLiteral("赵六"));
        // Makes the coming save fail. The failure is used up by it, since the direct insert below
        // and the second save both succeed.
        db().failExecuteAfter(0);
        prompts_->clear();
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("员工资料添加失败！")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(employeeCount(), 2);
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(line("编_员工编号")->text(), QStringLiteral("YG-9"));
        QCOMPARE(line("编_姓名")->text(), QStringLiteral("赵六"));
        // Takes the very number the form still shows. The second save must therefore use 10 and
        // leave the row with 9 alone, which brings the count to 4: numbers 7, 8, 9 and 10.
        QVERIFY(db().write(QStringLiteral("insert into 员工管理 (员工编号, 姓名) values (9, '钱七')")));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts().last(), QStringLiteral("员工资料添加成功！"));
        QCOMPARE(employeeCount(), 4);
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 员工管理 where 员工编号=9")), QStringLiteral("钱七"));
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 员工管理 where 员工编号=10")), QStringLiteral("赵六"));
    }

    void changeAndItsFailures()
    {
        addJobTitles();
        add({1, QStringLiteral("何志明"), 1, 0, 0});
        add({2, QStringLiteral("林婷"), 0, 1, 1});
        open();
        selectRow(2);
        click(button("按钮_修改"));
        QCOMPARE(shownState(), QStringLiteral("changing"));
        // Moves the title from position 1 to 0, while gender is left alone and must still be 0
        // after the save.
        pick(combo("组_职务"), QStringLiteral("技术员"));
        typeInto(line("编_姓名"), QStringLiteral("林婷 "));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("员工资料修改成功！")}));
        QCOMPARE(scalar(QStringLiteral("select 职务 from 员工管理 where 员工编号=2")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 员工管理 where 员工编号=2")), QStringLiteral("林婷 "));
        QCOMPARE(scalar(QStringLiteral("select 性别 from 员工管理 where 员工编号=2")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select 职务 from 员工管理 where 员工编号=1")), QStringLiteral("0"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(grid()->text(2, 4), QStringLiteral("技术员"));

        // 修改 during an add: the shown number YG-3 is no employee's, so nothing is stored.
        prompts_->clear();
        selectRow(1);
        click(button("按钮_新建"));
        typeInto(line("编_姓名"), QStringLiteral("王五"));
        click(button("按钮_修改"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("员工资料修改失败！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(employeeCount(), 2);
        // A failed change ends in browsing, unlike a failed add, which stays in adding with the
        // typed text.
        QCOMPARE(shownState(), QStringLiteral("browsing"));

        // A failed update leaves the employee as stored.
        prompts_->clear();
        selectRow(2);
        click(button("按钮_修改"));
        typeInto(line("编_年龄"), QStringLiteral("50"));
        db().failExecuteAfter(0);
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("员工资料修改失败！")}));
        // This employee was added without an age. QString compares null and empty as equal, so
        // either form in the database passes; 50 would not.
        QCOMPARE(scalar(QStringLiteral("select 年龄 from 员工管理 where 员工编号=2")), QString());
    }

    void deleteKeepsTheLedger()
    {
        add({1, QStringLiteral("何志明")});
        add({2, QStringLiteral("林婷")});
        QVERIFY(db().write(QStringLiteral("insert into 日常收支 (单据编号, 员工) values ('a', '林婷')")));
        open();
        // No row has been selected since the window opened, so an error comes up instead of the
        // question.
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请选择一条要删除的记录")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        prompts_->clear();
        selectRow(2);
        // The refusal serves the first question only. The second click finds nothing queued and is
        // taken as a yes, so the list of prompts holds the question twice and the success message
        // once.
        prompts_->queueAnswer(false);
        click(button("按钮_删除"));
        QCOMPARE(employeeCount(), 2);
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(),
                 QStringList({QStringLiteral("你确定要删除YG-2这条数据吗？"),
                              QStringLiteral("你确定要删除YG-2这条数据吗？"), QStringLiteral("员工资料删除成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        QCOMPARE(db().query(QStringLiteral("select 员工编号 from 员工管理")).columnTexts(QStringLiteral("员工编号")),
                 QStringList{"1"});
        QCOMPARE(column(0), QStringList({"YG-1"}));
        // The ledger row holds the employee's name as text, and deleting the employee must leave
        // it as it was.
        QCOMPARE(scalar(QStringLiteral("select 员工 from 日常收支")), QStringLiteral("林婷"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // Expected by number, although search() stores them as 30, 3, 13 and 8. The digit 3 may
        // stand anywhere in the number, so 13 and 30 match and 8 does not.
        const QStringList threes{"YG-3", "YG-13", "YG-30"};
        QTest::newRow("YG-3") << "员工编号"
                              << "YG-3" << threes;
        QTest::newRow("yg-3") << "员工编号"
                              << "yg-3" << threes;
        // Full-width letters, hyphen and digit must find the same employees as the plain YG-3.
        QTest::newRow("full-width") << "员工编号" << QStringLiteral("ＹＧ－３") << threes;
        QTest::newRow("3 alone") << "员工编号"
                                 << "3" << threes;
        QTest::newRow("name") << "姓名" << QStringLiteral("小") << QStringList{"YG-13"};
        // Age is matched as text too: 2 is found in 42 (YG-3) and 27 (YG-30), but not in 19 or 35.
        QTest::newRow("age") << "年龄"
                             << "2" << QStringList{"YG-3", "YG-30"};
        QTest::newRow("nothing") << "姓名" << QStringLiteral("钱") << QStringList{};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        add({30, QStringLiteral("林婷"), 0, -1, -1, "27"});
        add({3, QStringLiteral("何志明"), 1, -1, -1, "42"});
        add({13, QStringLiteral("郑小军"), 1, -1, -1, "19"});
        add({8, QStringLiteral("马国栋"), 1, -1, -1, "35"});
        open();
        pick(combo("组_员工查找"), field);
        typeInto(line("编_员工查找"), typed);
        click(button("按_员工查找"));
        QCOMPARE(column(0), codes);
        // Holds for the row without a match as well: an empty result leaves an empty list and
        // raises no message.
        QCOMPARE(prompts_->texts(), QStringList());
    }

    void emptySearchIsRefused()
    {
        add({1, QStringLiteral("何志明")});
        open();
        click(button("按_员工查找"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("搜索条件不能为空！")}));
        QCOMPARE(QApplication::focusWidget(), line("编_员工查找"));
        // The refused search must not empty the list.
        QCOMPARE(grid()->dataRowCount(), 1);
    }

    void doubleClickListsThatEmployeesLedger()
    {
        add({1, QStringLiteral("张师傅")});
        // Differs from the first employee only by the leading space, so a comparison that trims
        // names would mix up their two ledgers.
        add({2, QStringLiteral(" 张师傅")});
        // Each entry has type 1 and amount 10, which the ledger's title counts as 开支. A failing
        // QVERIFY here returns from the lambda, not from the test.
        const auto entry = [this](const char* voucher, const char* employee) {
            QVERIFY(db().write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 员工) "
                                              "values (?, '2012-03-17 00:00:00', 1, '无', 10, ?)"),
                               {QString::fromUtf8(voucher), QString::fromUtf8(employee)}));
        };
        entry("a", "张师傅");
        entry("b", " 张师傅");
        entry("c", "李师傅");
        entry("d", "张师傅");
        open();
        // Entries of 2012: the ledger's own list (this month's) would show none of them.
        QString title;
        QStringList listed;
        ModalDriver driver;
        // Set up before the double-click because the ledger opens as a modal dialog during it. The
        // handler reads what it needs and then closes the dialog, so that the test can go on.
        driver.whenModal(QStringLiteral("LedgerWindow"), [&](QWidget* ledger) {
            title = ledger->windowTitle();
            auto* rows = child<DataGrid>(ledger, QStringLiteral("高级表格1"));
            // Without a grid the loop is skipped and the comparison of the listed vouchers fails,
            // instead of a null pointer being used.
            for (int r = 1; rows && r < rows->rowCount(); ++r)
                listed << rows->text(r, 0);
            static_cast<QDialog*>(ledger)->reject();
        });
        // Rows count from 0 here, so this is the first employee.
        QVERIFY(doubleClickCell(grid(), 0, 2));
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QCOMPARE(listed, QStringList({"a", "d"}));
        // Entries a and d make 2 × 10 = 20 of 开支 against 0 of income, hence -20. The totals cover
        // the listed entries only: with all four, 开支 would be 40.
        QCOMPARE(title, QStringLiteral("日常收支  收入合计:0元 开支合计:20元 纯利润:-20"));

        // Both handlers append to the same list; without this the second check would see a, d and
        // b.
        listed.clear();
        driver.whenModal(QStringLiteral("LedgerWindow"), [&](QWidget* ledger) {
            auto* rows = child<DataGrid>(ledger, QStringLiteral("高级表格1"));
            for (int r = 1; rows && r < rows->rowCount(); ++r)
                listed << rows->text(r, 0);
            static_cast<QDialog*>(ledger)->reject();
        });
        QVERIFY(doubleClickCell(grid(), 1, 2));
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QCOMPARE(listed, QStringList({"b"}));
    }
};

// Creates a QApplication, which the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(EmployeesTest)
#include "tst_employees.moc"
