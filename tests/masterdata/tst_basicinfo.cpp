// The basic information window: the seven word lists, their add, rename and delete against the shop
// database, the fault and cause picks into the intake form and the job detail, and the job titles
// that employees hold by position.
#include "jobs/IntakeWindow.h"
#include "jobs/RepairFixture.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "masterdata/BasicInfoWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <utility>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Each list is stored in an order that its unique index would not give, so a list read in the
// index's order shows up.
const char* const kWords[] = {
    "insert into 品牌 (品牌) values ('长河'), ('海星'), ('Alpha')",
    "insert into 外观 (外观) values ('有划痕'), ('完好')",
    "insert into 附件 (附件) values ('遥控器'), ('电源线')",
    "insert into 职务 (职务) values ('店长'), ('技术员'), ('学徒')",
    "insert into 故障 (类型, 名称) values ('故障', '不开机'), ('原因', '电容鼓包'), ('故障', '不制冷'), "
    "('原因', '保险丝断'), ('故障', '电容鼓包')",
    "insert into 进货商 (进货商) values ('华南电子'), ('东方配件')",
};

// What each category lists on opening, row 1 to 7.
const QStringList kListed[] = {
    {"长河", "海星", "Alpha"},        {"有划痕", "完好"},       {"遥控器", "电源线"},     {"店长", "技术员", "学徒"},
    {"不开机", "不制冷", "电容鼓包"}, {"电容鼓包", "保险丝断"}, {"华南电子", "东方配件"},
};

// Shop rows are numbered from 1 and rowCount() takes in row 0 as well, so the loop starts at 1.
// With the three brands rowCount() has to be 4 and rows 1 to 3 are read. An empty list gives an
// empty QStringList.
QStringList gridColumn(const DataGrid* grid, int column = 0)
{
    QStringList texts;
    for (int row = 1; row < grid->rowCount(); ++row)
        texts << grid->text(row, column);
    return texts;
}

// The shop row showing this text in column 0; 0 when none does.
int rowWith(const DataGrid* grid, const QString& text)
{
    // The first match wins. 0 can stand for "not found" because the search starts at row 1.
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->text(row, 0) == text)
            return row;
    return 0;
}

// The tests count in shop rows while clickCell() takes the grid's model rows, so every click goes
// through toModelRow().
bool chooseRow(DataGrid* grid, int shopRow) { return clickCell(grid, grid->toModelRow(shopRow)); }
// False when no row shows the text, without clicking anywhere. The test bodies put this in
// QVERIFY; the modal handlers drop the result, and a miss shows in the values compared afterwards.
bool chooseText(DataGrid* grid, const QString& text)
{
    const int row = rowWith(grid, text);
    return row > 0 && chooseRow(grid, row);
}
bool doubleClickText(DataGrid* grid, const QString& text)
{
    const int row = rowWith(grid, text);
    return row > 0 && doubleClickCell(grid, grid->toModelRow(row));
}

// Runs `work` once the modal window now open has finished handling the event that opened it.
void later(QWidget* context, std::function<void()> work) { QTimer::singleShot(0, context, std::move(work)); }

} // namespace

// Holds one installation, program and window per test run. QtTest calls init() and cleanup()
// around each test function and each of its data rows, so words added or deleted in one run do not
// reach the next. The tests built on RepairShop bring their own program and leave program_ unused.
class BasicInfoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    std::unique_ptr<Program> program_;
    // Created in init() and handed to openTestProgram(); nothing here deletes it. It is kept to
    // read back which messages the windows raised, in order.
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<BasicInfoWindow> window_;

    // Valid only between init() and cleanup(), since it dereferences program_.
    ShopDatabase& db() { return program_->database(); }
    void exec(const QString& sql, const QVariantList& values = {})
    {
        // QVERIFY2 returns from exec() alone. After a failed write the test is marked as failed,
        // but the caller carries on with its next line.
        QVERIFY2(db().write(sql, values), qPrintable(db().errorText() + QStringLiteral(": ") + sql));
    }
    QStringList stored(const QString& sql)
    {
        // Only the first column of the result is returned, so a query that needs more joins it
        // into one expression, as the holders query does. The order is whatever the sql asks for.
        const RecordCursor rows = db().query(sql);
        return rows.columnTexts(rows.columnNames().value(0));
    }
    // Every category's words as stored, in stored order, row 1 to 7.
    QStringList allWords()
    {
        // One comma-joined string per category, so that a single comparison covers all seven
        // lists. Index is category minus 1: index 4 is the faults, "不开机,不制冷,电容鼓包" after init(),
        // and index 5 the causes. The queries must stay in that order, because the tests replace
        // one item by index and expect the others untouched.
        QStringList words;
        for (const char* sql : {"select 品牌 from 品牌", "select 外观 from 外观", "select 附件 from 附件",
                                "select 职务 from 职务", "select 名称 from 故障 where 类型='故障'",
                                "select 名称 from 故障 where 类型='原因'", "select 进货商 from 进货商"})
            words << stored(QString::fromUtf8(sql) + QStringLiteral(" order by rowid")).join(QLatin1Char(','));
        return words;
    }

    BasicInfoWindow* open(int handOff)
    {
        // The window is held in window_, where categories(), entries(), content() and button()
        // look for their widgets, so open() has to come before any of them. The call returns with
        // the window showing, and the test then drives it step by step.
        window_ = std::make_unique<BasicInfoWindow>(*program_, BasicInfoRequest{handOff}, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    DataGrid* categories() { return child<DataGrid>(window_.get(), QStringLiteral("基本表格")); }
    DataGrid* entries() { return child<DataGrid>(window_.get(), QStringLiteral("基本表格1")); }
    QLineEdit* content() { return child<QLineEdit>(window_.get(), QStringLiteral("编_内容")); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }

private Q_SLOTS:
    // Rows added in initTestCase_data() are QtTest's global data: each test function, with each of
    // its own data rows, runs once per global row.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        // The order is fixed: the program is opened on the installation and takes the prompts, so
        // both must exist first.
        inst_ = std::make_unique<TestInstallation>();
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        // A failure here ends init(), and QtTest then skips the test function. Without the check,
        // exec() below would go through a null program_.
        QVERIFY(program_);
        for (const char* sql : kWords)
            exec(QString::fromUtf8(sql));
    }

    void cleanup()
    {
        // Reverse order of creation: the window was built on a reference to the program, and the
        // program was opened on the installation. This also runs after a failed test, when some of
        // the pointers may be null; reset() accepts that.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void opensOnTheCategoryItIsHanded_data()
    {
        QTest::addColumn<int>("handOff");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("header");
        QTest::newRow("brands, from the main window") << 1 << 1 << "机器品牌";
        QTest::newRow("appearances") << 2 << 2 << "机器外观";
        QTest::newRow("accessories") << 3 << 3 << "随机附件";
        // The header over the entries reads 员工职位 while the category row reads 员工职务. For the other
        // categories the two texts agree, so a header cannot be checked against the category name.
        QTest::newRow("job titles") << 4 << 4 << "员工职位";
        QTest::newRow("faults, from the intake form") << 5 << 5 << "机器故障";
        QTest::newRow("causes, from the job detail") << 6 << 6 << "故障原因";
        QTest::newRow("suppliers") << 7 << 7 << "供货商";
        // 0 is outside the rows 1 to 7 and falls back to the first category.
        QTest::newRow("no category handed") << 0 << 1 << "机器品牌";
    }

    void opensOnTheCategoryItIsHanded()
    {
        QFETCH(int, handOff);
        QFETCH(int, row);
        QFETCH(QString, header);
        open(handOff);
        QCOMPARE(window_->windowTitle(), QStringLiteral("基本信息"));
        QCOMPARE(window_->size(), QSize(419, 318));
        QCOMPARE(categories()->headerText(0), QStringLiteral("基本信息"));
        QCOMPARE(gridColumn(categories()),
                 QStringList({"机器品牌", "机器外观", "随机附件", "员工职务", "机器故障", "故障原因", "供货商"}));
        QVERIFY(categories()->isColumnHidden(1));
        QCOMPARE(categories()->currentShopRow(), row);
        QCOMPARE(entries()->headerText(0), header);
        // Also shows that faults and causes are kept apart: they share one table and were inserted
        // alternately, yet row 5 lists just 不开机, 不制冷, 电容鼓包 and row 6 just 电容鼓包, 保险丝断.
        QCOMPARE(gridColumn(entries()), kListed[row - 1]);
        QVERIFY(!entries()->hasCurrentDataRow());
        QCOMPARE(content()->text(), QString());
    }

    // Focus arriving in the list (Tab, or the window's first focus) chooses no entry: 删除 then asks
    // for one and deletes nothing; only an entry shown selected is deleted.
    void focusInTheListChoosesNothing()
    {
        open(1);
        const QStringList before = allWords();
        entries()->setFocus(Qt::TabFocusReason);
        // Focus can arrive after setFocus() has returned, so the checks wait for it.
        QVERIFY(waitFor([this] { return entries()->hasFocus(); }));
        // Both are checked because a Qt item view can have a current cell that is not selected.
        // Such a cell would be deleted by 删除 although the user sees nothing chosen.
        QVERIFY(!entries()->hasCurrentDataRow());
        QVERIFY(entries()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(click(button("按钮_删除")));
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("请选择要删除的数据!")});
        QCOMPARE(allWords(), before);

        QTest::keyClick(entries(), Qt::Key_Down); // the arrow picks a row, and shows it
        QVERIFY(entries()->hasCurrentDataRow());
        QCOMPARE(entries()->selectionModel()->selectedRows().size(), 1);
    }

    void addStoresTheTextOrRefusesIt_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: added
        QTest::newRow("new fault") << 5 << "漏水"
                                   << "";
        // Blanks matter only for deciding whether the box is empty: " 漏电 " is stored with both
        // blanks, while the three blanks further down are refused.
        QTest::newRow("blanks around are kept") << 5 << " 漏电 "
                                                << "";
        // Names need to be unique within their 类型 only. 保险丝断 exists as a cause, and adding it as a
        // fault gives no message.
        QTest::newRow("a cause's text as a fault") << 5 << "保险丝断"
                                                   << "";
        QTest::newRow("duplicate fault") << 5 << "不开机"
                                         << "增加失败!有重名!";
        QTest::newRow("duplicate brand") << 1 << "海星"
                                         << "增加失败!有重名!";
        QTest::newRow("new supplier") << 7 << "西北电器"
                                      << "";
        QTest::newRow("empty") << 2 << ""
                               << "请输入需要增加的信息!";
        QTest::newRow("blanks only") << 3 << "   "
                                     << "请输入需要增加的信息!";
    }

    void addStoresTheTextOrRefusesIt()
    {
        QFETCH(int, category);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QStringList before = allWords();
        open(category);
        typeInto(content(), typed);
        QVERIFY(click(button("按钮_增加")));

        // The expectation starts from the opening list and grows only when no message is due. For
        // 漏水 in category 5, item 4 becomes "不开机,不制冷,电容鼓包,漏水"; for a refused text both lists stay
        // as they were.
        QStringList listed = kListed[category - 1];
        QStringList expected = before;
        if (message.isEmpty()) {
            QCOMPARE(prompts_->texts(), QStringList());
            listed << typed;
            expected[category - 1] = listed.join(QLatin1Char(','));
        } else {
            QCOMPARE(prompts_->texts(), QStringList{message});
            QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
            QCOMPARE(prompts_->last().icon, Prompts::Icon::None);
        }
        // Grid and database are compared separately, so a row that is shown but not stored, or
        // stored but not shown, fails.
        QCOMPARE(gridColumn(entries()), listed);
        QCOMPARE(allWords(), expected);
        // The box keeps the text either way; an empty one gets the focus back.
        QCOMPARE(content()->text(), typed);
        if (typed.trimmed().isEmpty())
            QCOMPARE(QApplication::focusWidget(), content());
    }

    void renameChangesOnlyThatEntryOfItsCategory()
    {
        open(5);
        // The three refusals are provoked in turn: no entry chosen, then an entry chosen with an
        // empty box, then a text that another fault already has. Each leaves one message, and they
        // are compared together below.
        QVERIFY(click(button("按钮_修改")));
        QVERIFY(chooseText(entries(), QStringLiteral("电容鼓包")));
        QCOMPARE(content()->text(), QString()); // only a job title is copied into the box
        QVERIFY(click(button("按钮_修改")));
        typeInto(content(), QStringLiteral("不制冷"));
        QVERIFY(click(button("按钮_修改")));
        QCOMPARE(prompts_->texts(), QStringList({"请选择要修改的数据!", "请输入需要修改的信息!", "修改失败!有重名!"}));
        QCOMPARE(gridColumn(entries()), kListed[4]);

        const QStringList before = allWords();
        // The entry must end up as 电容坏 alone, so typeInto() has to replace what the refused
        // attempt left in the box. The choice made before the refusals is still in force, as no
        // entry is chosen again.
        typeInto(content(), QStringLiteral("电容坏"));
        QVERIFY(click(button("按钮_修改")));
        // Still the three messages from above, so the rename raised none.
        QCOMPARE(prompts_->texts().size(), 3);
        QCOMPARE(gridColumn(entries()), QStringList({"不开机", "不制冷", "电容坏"}));
        // A successful rename leaves no entry chosen. The next rename therefore has to choose its
        // entry first.
        QVERIFY(!entries()->hasCurrentDataRow());
        // The cause of the same text stays, and so does every other list.
        QStringList expected = before;
        // Only item 4, the faults, changes. Item 5 still holds the cause 电容鼓包, which a rename by
        // name without the 类型 would have changed too.
        expected[4] = QStringLiteral("不开机,不制冷,电容坏");
        QCOMPARE(allWords(), expected);
        QCOMPARE(categories()->currentShopRow(), 5);

        // Renamed to the text it has: nothing to refuse.
        QVERIFY(chooseText(entries(), QStringLiteral("不开机")));
        // The duplicate check must leave out the entry being renamed, or 不开机 would collide with
        // itself.
        typeInto(content(), QStringLiteral("不开机"));
        QVERIFY(click(button("按钮_修改")));
        QCOMPARE(prompts_->texts().size(), 3);
        QCOMPARE(allWords(), expected);
    }

    void deleteTakesOnlyThatEntryOfItsCategory()
    {
        open(6);
        QVERIFY(click(button("按钮_删除")));
        QCOMPARE(prompts_->texts(), QStringList{"请选择要删除的数据!"});
        // Taken after the refused delete and before the real one, so the comparison below measures
        // the real one alone.
        const QStringList before = allWords();
        QVERIFY(chooseText(entries(), QStringLiteral("电容鼓包")));
        QVERIFY(click(button("按钮_删除")));
        QCOMPARE(prompts_->texts().size(), 1);
        QCOMPARE(gridColumn(entries()), QStringList{"保险丝断"});
        QStringList expected = before;
        // 电容鼓包 is also a fault. Item 4 of the expectation keeps it, so a delete that ignored the
        // 类型 would fail here.
        expected[5] = QStringLiteral("保险丝断");
        QCOMPARE(allWords(), expected);
        QCOMPARE(categories()->currentShopRow(), 6);
    }

    void deletingTheSecondOfThreeJobTitlesKeepsTheOthersTitles()
    {
        // Titles 店长, 技术员, 学徒 at positions 0, 1, 2.
        exec(QStringLiteral("insert into 员工管理 (员工编号, 姓名, 职务) values (1, '甲', 0), (2, '乙', 1), "
                            "(3, '丙', 2), (4, '丁', -1), (5, '戊', 2), (6, '己', null)"));
        // Gives one text per employee, such as "乙:1". In SQL, joining with null makes the whole
        // result null, so coalesce keeps 己, who has no value, as "己:" and distinct from 丁, who has
        // -1.
        const QString holders =
            QStringLiteral("select 姓名 || ':' || coalesce(cast(职务 as text), '') from 员工管理 order by 员工编号");
        open(4);
        QVERIFY(chooseText(entries(), QStringLiteral("技术员")));
        QCOMPARE(content()->text(), QStringLiteral("技术员")); // a job title is copied into the box

        // A failure after the first change leaves titles and holders as they were.
        db().failExecuteAfter(1);
        // Deleting a title takes more than one write, as the title goes and the holders' positions
        // move. If the first write stayed while a later one failed, employees would point at the
        // wrong titles, so the changes have to succeed or be undone together.
        QVERIFY(click(button("按钮_删除")));
        QCOMPARE(prompts_->texts(), QStringList{"删除失败!"});
        QCOMPARE(gridColumn(entries()), kListed[3]);
        QCOMPARE(stored(holders), QStringList({"甲:0", "乙:1", "丙:2", "丁:-1", "戊:2", "己:"}));

        // The entry is chosen afresh, so the test does not depend on the choice outliving the
        // failed delete. The arranged failure is used up by now, and this attempt goes through.
        QVERIFY(chooseText(entries(), QStringLiteral("技术员")));
        QVERIFY(click(button("按钮_删除")));
        QCOMPARE(prompts_->texts().size(), 1);
        QCOMPARE(gridColumn(entries()), QStringList({"店长", "学徒"}));
        QCOMPARE(stored(QStringLiteral("select 职务 from 职务 order by rowid")), QStringList({"店长", "学徒"}));
        // 丙 and 戊 still read 学徒 in the title list; 乙 has no title now.
        QCOMPARE(stored(holders), QStringList({"甲:0", "乙:-1", "丙:1", "丁:-1", "戊:1", "己:"}));

        // A rename reaches the holders through their position.
        QVERIFY(chooseText(entries(), QStringLiteral("学徒")));
        typeInto(content(), QStringLiteral("助理"));
        QVERIFY(click(button("按钮_修改")));
        QCOMPARE(stored(QStringLiteral("select 职务 from 职务 order by rowid")), QStringList({"店长", "助理"}));
        // The same positions as before the rename: only the text at position 1 changed, so 丙 and 戊
        // now read 助理.
        QCOMPARE(stored(holders), QStringList({"甲:0", "乙:-1", "丙:1", "丁:-1", "戊:1", "己:"}));
    }

    void enterAddsControlEnterRenamesEscapeCloses()
    {
        open(1);
        typeInto(content(), QStringLiteral("新牌"));
        QTest::keyClick(content(), Qt::Key_Return);
        QCOMPARE(gridColumn(entries()), QStringList({"长河", "海星", "Alpha", "新牌"}));

        QVERIFY(chooseText(entries(), QStringLiteral("海星")));
        typeInto(content(), QStringLiteral("星海"));
        // Qt reports the keypad's Enter as Key_Enter with KeypadModifier set. Control must be
        // recognised with that extra modifier present, or the keypad would add instead of rename.
        QTest::keyClick(content(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(gridColumn(entries()), QStringList({"长河", "星海", "Alpha", "新牌"}));

        // With Shift as well it adds.
        QVERIFY(chooseText(entries(), QStringLiteral("长河")));
        typeInto(content(), QStringLiteral("第三"));
        // An entry is chosen beforehand so that a mistaken rename would show: 长河 would turn into
        // 第三 instead of 第三 being appended.
        QTest::keyClick(content(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(gridColumn(entries()), QStringList({"长河", "星海", "Alpha", "新牌", "第三"}));
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("select 品牌 from 品牌 order by rowid")),
                 QStringList({"长河", "星海", "Alpha", "新牌", "第三"}));

        QTest::keyClick(content(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
        // Closing does not destroy the window, which window_ still owns, so its result can be read
        // here.
        QCOMPARE(window_->result(), int(QDialog::Rejected));
    }

    void faultPickFillsTheIntakeForm()
    {
        ModalDriver driver;
        // The handlers fill these while the windows are open, and the checks come after the
        // windows have closed. The starting values differ from the expected ones, so a handler
        // that never ran cannot pass.
        int startRow = 0;
        bool openAfterCausePick = false;
        QString faultAfterCausePick;
        QString faultAfterPick;
        driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* intake) {
            auto* fault = child<QLineEdit>(intake, QStringLiteral("组_故障"));
            // A text typed by hand, found in neither list, shows whether the cause pick wrote into
            // the field.
            typeInto(fault, QStringLiteral("自己写的"));
            // Registered before the click that opens the window. intake and fault are captured by
            // value because the outer handler has returned by the time this one runs; the test's
            // own variables outlive both and can be captured by reference.
            driver.whenModal(QStringLiteral("BasicInfoWindow"), [&, intake, fault](QWidget* basic) {
                auto* categories = child<DataGrid>(basic, QStringLiteral("基本表格"));
                auto* entries = child<DataGrid>(basic, QStringLiteral("基本表格1"));
                startRow = categories->currentShopRow();
                // Only the intake form is beneath: a cause has nowhere to go.
                chooseRow(categories, 6);
                doubleClickText(entries, QStringLiteral("保险丝断"));
                openAfterCausePick = basic->isVisible();
                faultAfterCausePick = fault->text();
                chooseRow(categories, 5);
                doubleClickText(entries, QStringLiteral("不制冷"));
                // The field is read once the double click has been dealt with. Nothing here closes
                // the basic window: a pick that is taken has to do that itself. The intake form is
                // rejected so that no job is saved.
                later(intake, [&, intake, fault] {
                    faultAfterPick = fault->text();
                    static_cast<QDialog*>(intake)->reject();
                });
            });
            // Put off with later() because the click opens another modal window, which should not
            // happen inside this handler.
            later(intake, [intake] { click(child<QPushButton>(intake, QStringLiteral("按_故障选择"))); });
        });
        program_->openIntakeWindow(nullptr, IntakeRequest::newJob());
        // done() is asked as well as waitUntilIdle(), so the test fails with the driver's report
        // if an expected window did not come up.
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(startRow, 5);
        QVERIFY(openAfterCausePick);
        QCOMPARE(faultAfterCausePick, QStringLiteral("自己写的"));
        QCOMPARE(faultAfterPick, QStringLiteral("不制冷"));
    }

    void causePickFillsTheJobDetail()
    {
        // A separate shop with its own database: the words from init() are not in it, so the test
        // inserts the ones it picks.
        RepairShop shop;
        shop.addJob(Job(1, 1));
        QVERIFY(shop.db().write(QStringLiteral("insert into 故障 (类型, 名称) values ('故障', '不转'), "
                                               "('原因', '皮带断'), ('原因', '电机坏')")));
        ModalDriver driver;
        int startRow = 0;
        bool openAfterFaultPick = false;
        QString cause;
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            auto* board = child<DataGrid>(repair, QStringLiteral("检修表格"));
            // A job is chosen first so that the detail belongs to one when the cause arrives.
            chooseText(board, QStringLiteral("YW-1"));
            driver.whenModal(QStringLiteral("BasicInfoWindow"), [&, repair](QWidget* basic) {
                auto* categories = child<DataGrid>(basic, QStringLiteral("基本表格"));
                auto* entries = child<DataGrid>(basic, QStringLiteral("基本表格1"));
                startRow = categories->currentShopRow();
                chooseRow(categories, 5);
                doubleClickText(entries, QStringLiteral("不转"));
                // The reverse of the intake form's case: over the job detail a fault has no taker,
                // so the window must stay open for the cause pick that follows.
                openAfterFaultPick = basic->isVisible();
                chooseRow(categories, 6);
                doubleClickText(entries, QStringLiteral("电机坏"));
                later(repair, [&, repair] {
                    cause = child<QLineEdit>(repair, QStringLiteral("编_故障原因"))->text();
                    repair->close();
                });
            });
            later(repair, [repair] { click(child<QPushButton>(repair, QStringLiteral("超级按钮1"))); });
        });
        shop.program->openRepairWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(startRow, 6);
        QVERIFY(openAfterFaultPick);
        QCOMPARE(cause, QStringLiteral("电机坏"));
    }

    // Board → a job's intake form → 按_故障选择: a cause picked there has no window that asked for it.
    // It must not land in the job detail under the intake form (whose next save would store it).
    void pickGoesOnlyToTheWindowThatAsked()
    {
        RepairShop shop;
        shop.addJob(Job(1, 1));
        QVERIFY(shop.db().write(QStringLiteral("insert into 故障 (类型, 名称) values ('故障', '不转'), "
                                               "('原因', '皮带断'), ('原因', '电机坏')")));
        ModalDriver driver;
        bool openAfterCausePick = false;
        QString faultInIntake;
        // The expected value is an empty text, which a fresh QString would equal even if the
        // handler never ran. This start value rules that out.
        QString causeInDetail = QStringLiteral("(not read)");
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            auto* board = child<DataGrid>(repair, QStringLiteral("检修表格"));
            chooseText(board, QStringLiteral("YW-1"));
            driver.whenModal(QStringLiteral("IntakeWindow"), [&, repair](QWidget* intake) {
                auto* fault = child<QLineEdit>(intake, QStringLiteral("组_故障"));
                // The job's fault text is not assumed: it is noted here and compared after the
                // pick. On a difference the actual text is recorded, so the failure message shows
                // what was written.
                const QString before = fault->text();
                driver.whenModal(QStringLiteral("BasicInfoWindow"), [&, repair, intake, fault, before](QWidget* basic) {
                    auto* categories = child<DataGrid>(basic, QStringLiteral("基本表格"));
                    auto* entries = child<DataGrid>(basic, QStringLiteral("基本表格1"));
                    chooseRow(categories, 6);
                    doubleClickText(entries, QStringLiteral("电机坏"));
                    openAfterCausePick = basic->isVisible();
                    faultInIntake = fault->text() == before ? QStringLiteral("unchanged") : fault->text();
                    causeInDetail = child<QLineEdit>(repair, QStringLiteral("编_故障原因"))->text();
                    // The pick was not taken and left the window open, so it is closed by hand.
                    // The intake form follows once this window's event is finished.
                    static_cast<QDialog*>(basic)->reject();
                    later(intake, [intake] { static_cast<QDialog*>(intake)->reject(); });
                });
                later(intake, [intake] { click(child<QPushButton>(intake, QStringLiteral("按_故障选择"))); });
            });
            later(repair, [repair, board] {
                // The close is queued only when the double click has come back, which keeps the
                // board open beneath the intake form while the pick is tried.
                doubleClickText(board, QStringLiteral("YW-1"));
                later(repair, [repair] { repair->close(); });
            });
        });
        shop.program->openRepairWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle(20000) && driver.done(), qPrintable(driver.report()));
        QVERIFY(openAfterCausePick);
        QCOMPARE(faultInIntake, QStringLiteral("unchanged"));
        QCOMPARE(causeInDetail, QString());
    }

    void mainWindowOpensOnBrandsAndItsWordsReachTheIntakeForm()
    {
        // Built on the fixture's program, so the words from init() are listed and prompts_ records
        // the messages.
        MainWindow main(*program_);
        main.show();
        ModalDriver driver;
        int startRow = 0;
        bool openAfterPicks = false;
        driver.whenModal(QStringLiteral("BasicInfoWindow"), [&](QWidget* basic) {
            auto* categories = child<DataGrid>(basic, QStringLiteral("基本表格"));
            auto* entries = child<DataGrid>(basic, QStringLiteral("基本表格1"));
            startRow = categories->currentShopRow();
            // Nothing is beneath to take a fault or a cause.
            for (const auto& [row, text] : {std::pair{5, "不开机"}, std::pair{6, "保险丝断"}}) {
                chooseRow(categories, row);
                doubleClickText(entries, QString::fromUtf8(text));
            }
            // One check covers both picks: had either closed the window, it would not be visible
            // here.
            openAfterPicks = basic->isVisible();
            chooseRow(categories, 1);
            typeInto(child<QLineEdit>(basic, QStringLiteral("编_内容")), QStringLiteral("新牌"));
            click(child<QPushButton>(basic, QStringLiteral("按钮_增加")));
            click(child<QPushButton>(basic, QStringLiteral("按钮4")));
        });
        QVERIFY(click(main.findChild<QPushButton*>(QStringLiteral("按钮_基础信息"))));
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(startRow, 1);
        QVERIFY(openAfterPicks);
        // Neither the picks without a taker nor the adding of 新牌 raised a message.
        QCOMPARE(prompts_->texts(), QStringList());

        QStringList brands;
        // The same driver is used again for a second window, after the first round has finished.
        // The combo box is read in its own order, which must be the stored order with 新牌 last.
        driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* intake) {
            auto* combo = child<QComboBox>(intake, QStringLiteral("组_维修品牌"));
            for (int i = 0; i < combo->count(); ++i)
                brands << combo->itemText(i);
            static_cast<QDialog*>(intake)->reject();
        });
        QVERIFY(click(main.findChild<QPushButton*>(QStringLiteral("按钮_业务登记"))));
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(brands, QStringList({"长河", "海星", "Alpha", "新牌"}));
        // main lives on the stack, so Qt must not delete it when it closes.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(BasicInfoTest)
#include "tst_basicinfo.moc"
