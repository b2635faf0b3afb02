// Drives the parts stock window and its restock dialog on a temporary installation and checks
// what reaches the shop database.
#include "data/TextForms.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "masterdata/PartStockWindow.h"
#include "reminders/ReminderCounts.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Scripted prompts that also note whether a transaction was still open when each message came.
class WatchingPrompts : public ScriptedPrompts {
public:
    // The database is held by reference, not owned. The tests pass program_'s own database, and
    // program_ also takes ownership of this object.
    explicit WatchingPrompts(ShopDatabase& db) : db_(db) {}
    // Notes the text first and then hands the message on, so ScriptedPrompts still records it for
    // texts() and last(). A message shown between begin and commit would keep the transaction open
    // while the user reads it, and that is what the note catches.
    void inform(QWidget* parent, const QString& text, const QString& title, Icon icon) override
    {
        if (db_.inTransaction())
            shownInTransaction << text;
        ScriptedPrompts::inform(parent, text, title, icon);
    }
    // Stays empty in a good run. cleanup() compares it with an empty list, so every test checks
    // this rule without a line of its own.
    QStringList shownInTransaction;

private:
    ShopDatabase& db_;
};

// The texts the label 标签_操作 must show while adding and while changing. Once a change has ended
// without saving, the label must be empty again.
const QString kAddingHint = QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。");
const QString kChangingHint = QStringLiteral("您正在【修改】记录！修改完成点击【保存】即可。");

} // namespace

// Each test gets a new installation, program, prompts and modal driver from init(). It seeds rows
// with direct SQL, opens the window, works its widgets by object name, and then compares the grid,
// the prompts and the stored rows.
class PartStockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Declared after inst_ and before window_. Members are destroyed in reverse order, so the
    // window goes before the program and the program before its installation, the same order
    // cleanup() follows.
    std::unique_ptr<Program> program_;
    // A second pointer to an object that program_ owns after init(). It must not be used once
    // program_ has been reset.
    WatchingPrompts* prompts_ = nullptr;
    // Created with the test object as parent, but deleted by hand in cleanup() so that each test
    // starts with a new one.
    ModalDriver* driver_ = nullptr;
    std::unique_ptr<PartStockWindow> window_;

    // Valid only between init() and cleanup(), because the database belongs to program_.
    ShopDatabase& db() { return program_->database(); }

    // Writes the row straight into 配件管理, past the window, so no expense is booked in 日常收支 and the
    // name and model tables stay as they are. The stored operator is 李四 for each part. A failing
    // QVERIFY here returns from this helper only; the calling test is marked failed but goes on.
    void addPart(int number, const QString& name, const QString& model, int alarm, int quantity, double purchase,
                 double sale = 0, const QString& supplier = QString())
    {
        QVERIFY(db().write(QStringLiteral("insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价, "
                                          "进货商, 操作员) values (?, ?, ?, ?, ?, ?, ?, ?, '李四')"),
                           {number, name, model, alarm, quantity, purchase, sale, supplier}));
    }
    // The employee number is fixed at 1, so a test calls this once. The name then appears in the
    // operator boxes of the stock window and of the restock dialog.
    void addEmployee(const QString& name)
    {
        QVERIFY(db().write(QStringLiteral("insert into 员工管理 (员工编号, 姓名) values (1, ?)"), {name}));
    }
    // Returns the first column as text, so counts and quantities are compared with strings such as
    // "1".
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return db().query(sql, values).readFirstColumn();
    }

    // Replaces any window opened before and keeps ownership in window_. Rows that the first list
    // should show, and the showPurchasePrice setting, have to be in place before this call. The
    // default request gives the normal list; an alarm request gives the short parts.
    PartStockWindow* open(const ListRequest& request = {})
    {
        window_ = std::make_unique<PartStockWindow>(*program_, request, nullptr, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    // This and the next four helpers search inside window_, so open() must have run. Tests that
    // get their window from a modal handler search the widget they are handed instead.
    DataGrid* grid() { return child<DataGrid>(window_.get(), QStringLiteral("配件表格")); }
    QLineEdit* line(const char* name) { return child<QLineEdit>(window_.get(), QString::fromUtf8(name)); }
    QComboBox* combo(const char* name) { return child<QComboBox>(window_.get(), QString::fromUtf8(name)); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    QString labelText(const char* name) { return child<QLabel>(window_.get(), QString::fromUtf8(name))->text(); }
    // shopRow counts from 1 because row 0 of the grid is the header, while clickCell counts data
    // rows from 0. So selectRow(2) clicks cell row 1, the second part.
    bool selectRow(int shopRow, int column = 0) { return clickCell(grid(), shopRow - 1, column); }
    QString shownState() { return shownEditingState(window_.get()); }

    // Types a whole part into the boxes; an empty text leaves that box empty.
    void typePart(const QString& name, const QString& model, const QString& quantity, const QString& sale,
                  const QString& purchase, const QString& alarm, const QString& operatorName)
    {
        // Sale price comes before purchase price here, the reverse of addPart. The texts "3",
        // "20", "12.5", "2" therefore mean quantity 3, sale 20, purchase 12.5 and alarm level 2.
        const std::pair<QWidget*, QString> boxes[] = {{combo("组_名称"), name},          {combo("组_型号"), model},
                                                      {line("编_数量"), quantity},       {line("编_销售价"), sale},
                                                      {line("编_进货价"), purchase},     {line("编_警戒线"), alarm},
                                                      {combo("组_操作员"), operatorName}};
        // Text from an earlier call has to be replaced, not added to, since
        // requiredFieldsInOrder() fills the same boxes again for each case.
        for (const auto& [box, text] : boxes)
            typeInto(box, text);
    }

    // Finds the action by its visible text and returns null when the window has none with that
    // text. restock() checks for this before it triggers the action.
    QAction* restockAction()
    {
        for (QAction* action : window_->findChildren<QAction*>())
            if (action->text() == QStringLiteral("续货"))
                return action;
        return nullptr;
    }

private Q_SLOTS:
    // Rows added in initTestCase_data are global in Qt Test: each test function runs once per
    // engine row, and search() runs once for each pairing of an engine row with one of its own
    // rows.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        // Checked before the program is given the directory, so a setup problem is reported with
        // its own text instead of as a later database failure.
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
        program_ = std::make_unique<Program>(inst_->dir());
        QVERIFY(program_->shop().openStores());
        QVERIFY(program_->shop().openDatabase());
        prompts_ = new WatchingPrompts(program_->database());
        // Ownership passes to program_ here, while prompts_ keeps pointing at the same object so
        // the tests can read the messages. It is done before any window is opened, so no message
        // can reach other prompts.
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));
        // The normal setting for the tests. Those about a hidden purchase price switch it off
        // again before they call open().
        program_->showPurchasePrice = true;
        driver_ = new ModalDriver(this);
    }

    // The order matters. The window was built on *program_ and goes first, the driver reports
    // whether the expected dialogs came before it is deleted, and prompts_ is read before
    // program_.reset() destroys it.
    void cleanup()
    {
        window_.reset();
        QVERIFY2(driver_->done(), qPrintable(driver_->report()));
        delete driver_;
        QCOMPARE(prompts_->shownInTransaction, QStringList());
        program_.reset();
        inst_.reset();
    }

    void emptyStock()
    {
        open();
        // With no parts the total box is empty, not "0".
        QCOMPARE(line("合计")->text(), QString());
        QCOMPARE(labelText("配件_页数"), QStringLiteral("共有0条数据"));
        // The one row is the header, since rowCount() includes it and dataRowCount() does not.
        QCOMPARE(grid()->rowCount(), 1);
        // Grid columns count from 0. As the row check for PJ-13 in the next test shows, they are
        // code, name, model, alarm level, quantity, purchase price, sale price, supplier, subtotal
        // and operator, so 8 is quantity times purchase price.
        QCOMPARE(grid()->headerText(8), QStringLiteral("小计"));
        QCOMPARE(combo("组合框_配件显示")->currentText(), QStringLiteral("全部"));
        QCOMPARE(combo("组_配件查找")->currentText(), QStringLiteral("配件编号"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("配件管理"));
    }

    void normalListShowsFirstHundredAndTotalsAll()
    {
        // Inserted from the highest number down, so the order on screen is the statement's.
        double total = 0;
        // All 230 inserts share one transaction, which is committed before the window opens.
        QVERIFY(db().beginTransaction());
        for (int number = 230; number >= 1; --number) {
            addPart(number, QStringLiteral("电阻%1").arg(number), QStringLiteral("R%1").arg(number), 1, number % 7,
                    1.25, 2.5);
            // The numbers 1 to 224 make 32 full cycles of 0 to 6, or 672 pieces, and 225 to 230
            // add 21. That is 693 pieces at 1.25, so 866.25. Multiples of 1.25 of this size are
            // exact in a double, so the text comparison below is not upset by rounding.
            total += (number % 7) * 1.25;
        }
        QVERIFY(db().commitTransaction());
        open();
        QCOMPARE(labelText("配件_页数"), QStringLiteral("共有230条数据"));
        // The total covers all 230 parts although only the first 100 are listed.
        QCOMPARE(line("合计")->text(), numberText(total));
        QCOMPARE(grid()->dataRowCount(), 100);
        QCOMPARE(grid()->text(1, 0), QStringLiteral("PJ-1"));
        QCOMPARE(grid()->text(100, 0), QStringLiteral("PJ-100"));
        // Row of PJ-13: 13 % 7 = 6 pieces at 1.25.
        QCOMPARE(grid()->row(13), QStringList({"PJ-13", QStringLiteral("电阻13"), "R13", "1", "6", "1.25", "2.5", "",
                                               "7.5", QStringLiteral("李四")}));
        // Prices are shown as money but the cells keep the plain number.
        QCOMPARE(grid()->displayText(13, 5), QStringLiteral("￥1.25"));
        // The display text is padded to two decimals, while the cell itself holds "2.5". Code that
        // calculates from a cell must read text(), not displayText().
        QCOMPARE(grid()->displayText(13, 6), QStringLiteral("￥2.50"));
    }

    void purchasePriceHiddenYetRequired()
    {
        program_->showPurchasePrice = false;
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), QStringLiteral("100uF"), 2, 3, 4);
        open();
        // Hiding the price takes away column 5 and the label 标签10 only. The subtotal column and
        // the input box stay visible, and the hidden cell still holds its value.
        QVERIFY(grid()->isColumnHidden(5));
        QVERIFY(!grid()->isColumnHidden(8));
        QVERIFY(child<QLabel>(window_.get(), QStringLiteral("标签10"))->isHidden());
        QVERIFY(line("编_进货价")->isVisible());
        // 3 pieces at 4 give 12, so the total is still worked out from the hidden price.
        QCOMPARE(line("合计")->text(), QStringLiteral("12"));
        QCOMPARE(grid()->text(1, 5), QStringLiteral("4"));

        // All boxes are filled except the purchase price, so only that check can stop the save.
        click(button("按钮_新建"));
        typePart(QStringLiteral("电阻"), "1K", "3", "1", "", "1", QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请输入进货价")}));
        QCOMPARE(QApplication::focusWidget(), line("编_进货价"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("1"));
        QCOMPARE(shownState(), QStringLiteral("adding"));
    }

    void requiredFieldsInOrder()
    {
        addEmployee(QStringLiteral("张三"));
        open();
        click(button("按钮_新建"));
        // Each row leaves one box empty (or without a number); earlier boxes are filled.
        const struct {
            // In the order the window checks them. The first empty box decides the message: in the
            // third case everything after the name is empty, yet only the model is asked for.
            // Blanks alone do not count as a name, and "-" or "." alone does not count as a
            // number.
            QStringList texts; // name, model, quantity, sale, purchase, alarm, operator
            QString message;
            const char* focus;
        } cases[] = {
            {{"", "1K", "3", "1", "2", "1", "张三"}, "请输入名称！", "组_名称"},
            {{"   ", "1K", "3", "1", "2", "1", "张三"}, "请输入名称！", "组_名称"},
            {{"电阻", "", "", "", "", "", ""}, "请输入型号", "组_型号"},
            {{"电阻", "1K", "", "1", "2", "1", "张三"}, "请输入数量", "编_数量"},
            {{"电阻", "1K", "-", "1", "2", "1", "张三"}, "请输入数量", "编_数量"},
            {{"电阻", "1K", "3", "", "2", "1", "张三"}, "请输入销售价", "编_销售价"},
            {{"电阻", "1K", "3", "1", ".", "1", "张三"}, "请输入进货价", "编_进货价"},
            {{"电阻", "1K", "3", "1", "2", "", "张三"}, "请输入警戒线", "编_警戒线"},
            {{"电阻", "1K", "3", "1", "2", "1", ""}, "请选择操作员", "组_操作员"},
        };
        for (const auto& c : cases) {
            // Without this the messages of earlier cases would still be in texts(), and the
            // comparison with a single message would fail from the second case on.
            prompts_->clear();
            typePart(c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4], c.texts[5], c.texts[6]);
            click(button("按钮_保存"));
            QCOMPARE(prompts_->texts(), QStringList({c.message}));
            QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
            // The 组_ boxes are combo boxes, where the focus may sit on the inner line edit. A
            // focus widget inside the named box is therefore accepted as well.
            QWidget* focus = window_->findChild<QWidget*>(QString::fromUtf8(c.focus));
            QVERIFY2(focus &&
                         (QApplication::focusWidget() == focus || focus->isAncestorOf(QApplication::focusWidget())),
                     c.focus);
        }
        // Nine refused saves must have left neither a part nor an expense behind.
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), QStringLiteral("0"));
        QCOMPARE(shownState(), QStringLiteral("adding"));
    }

    void alarmListBoundary()
    {
        // A part is short only when its quantity is below its level. Parts 2 (4 against 5) and 3
        // (1 against 9) qualify; 4 against 4 and 8 against 0 do not.
        addPart(1, QStringLiteral("保险丝"), "5A", 4, 4, 1);    // at its level: not short
        addPart(2, QStringLiteral("电容"), "100uF", 5, 4, 2.5); // one below: short
        addPart(3, QStringLiteral("电阻"), "1K", 9, 1, 0.5);
        addPart(4, QStringLiteral("开关"), "K1", 0, 8, 3);
        // Gives the name table an entry, so the empty name box checked below shows that the alarm
        // list did not load it, not that there was nothing to load.
        QVERIFY(db().write(QStringLiteral("insert into 配件 (名称) values ('电容')")));
        open(ListRequest::alarmList(reminderList(Reminder::LowStock, QDate::currentDate())));
        QCOMPARE(grid()->dataRowCount(), 2);
        QCOMPARE(grid()->text(1, 0), QStringLiteral("PJ-2"));
        QCOMPARE(grid()->text(2, 0), QStringLiteral("PJ-3"));
        // 4 pieces at 2.5. The operator column next to it stays blank in this list, although 李四 is
        // stored with the part.
        QCOMPARE(grid()->text(1, 8), QStringLiteral("10"));
        QCOMPARE(grid()->text(1, 9), QString());
        // The total of the listed parts only; the lists and the count label are left alone.
        QCOMPARE(line("合计")->text(), QStringLiteral("10.5"));
        QCOMPARE(labelText("配件_页数"), QString());
        QCOMPARE(combo("组_名称")->count(), 0);

        // Choosing "全部" brings the normal list.
        pick(combo("组合框_配件显示"), QStringLiteral("全部"));
        QCOMPARE(grid()->dataRowCount(), 4);
        QCOMPARE(labelText("配件_页数"), QStringLiteral("共有4条数据"));
        // 4 × 1 + 4 × 2.5 + 1 × 0.5 + 8 × 3 = 38.5, now over all four parts.
        QCOMPARE(line("合计")->text(), QStringLiteral("38.5"));
    }

    void openedFromRepairWindowShowsNormalList()
    {
        // Part 1 is at its level and part 2 is below it. An alarm list would show one row and the
        // normal list shows two, so the row count tells which one was opened.
        addPart(1, QStringLiteral("保险丝"), "5A", 4, 4, 1);
        addPart(2, QStringLiteral("电容"), "100uF", 5, 4, 2.5);
        QVERIFY(db().write(QStringLiteral("insert into 维修业务 (业务编号, 接修日期, 客户名称, 维修人员, 维修状态) "
                                          "values (1, ?, '张三', '李师傅', 0)"),
                           {QDateTime::currentDateTime()}));
        // The board lists the waiting jobs, as a reminder opens it; its 导入配件 opens the stock.
        int rows = -1;
        // Filled by the second handler through a reference, so it has to live until
        // waitUntilIdle() has returned.
        QString countLabel;
        // Both handlers are set before the repair window opens. This one selects the waiting job,
        // presses the button that opens the stock window, and then closes the repair window.
        driver_->whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            clickCell(child<DataGrid>(repair, QStringLiteral("检修表格")), 0, 0);
            click(child<QPushButton>(repair, QStringLiteral("超级按钮2")));
            static_cast<QDialog*>(repair)->reject();
        });
        // Searches the widget it is given, because window_ is not set in this test and grid()
        // would have nothing to look in.
        driver_->whenModal(QStringLiteral("PartStockWindow"), [&](QWidget* stock) {
            rows = stock->findChild<DataGrid*>(QStringLiteral("配件表格"))->dataRowCount();
            countLabel = stock->findChild<QLabel*>(QStringLiteral("配件_页数"))->text();
            static_cast<QDialog*>(stock)->reject();
        });
        // The repair window is opened with an alarm request of its own. That request must not
        // carry over to the stock window opened from it.
        program_->openRepairWindow(nullptr,
                                   ListRequest::alarmList(reminderList(Reminder::Waiting, QDate::currentDate())));
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(rows, 2);
        QCOMPARE(countLabel, QStringLiteral("共有2条数据"));
    }

    void addRefusesDuplicatesAndBooksThePurchase()
    {
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        open();
        click(button("按钮_新建"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(labelText("标签_操作"), kAddingHint);
        // The next number is one above the highest stored, here 1 + 1.
        QCOMPARE(line("编_配件编号")->text(), QStringLiteral("PJ-2"));

        // Only the name and model match the stored part; prices and level differ. The pair alone
        // makes it a duplicate, and the refusal keeps the typed text and the adding state.
        typePart(QStringLiteral("电容"), "100uF", "3", "20", "12.5", "2", QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("数据重复！")}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("1"));
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(combo("组_名称")->currentText(), QStringLiteral("电容"));

        prompts_->clear();
        // Changing the model alone is enough, so a name may occur more than once as long as its
        // model differs.
        typeInto(combo("组_型号"), "220uF");
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料添加成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        RecordCursor part = db().query(QStringLiteral("select * from 配件管理 where 配件编号=2"));
        QCOMPARE(part.rowCount(), 1);
        QCOMPARE(part.readText(QStringLiteral("型号")), QStringLiteral("220uF"));
        QCOMPARE(part.readText(QStringLiteral("数量")), QStringLiteral("3"));
        QCOMPARE(part.readDouble(QStringLiteral("进货价")), 12.5);
        QCOMPARE(part.readDouble(QStringLiteral("销售价")), 20.0);
        QCOMPARE(part.readText(QStringLiteral("警戒线")), QStringLiteral("2"));
        QCOMPARE(part.readText(QStringLiteral("操作员")), QStringLiteral("张三"));
        // Storing a new part also books its purchase as one expense, which the window must write
        // together with the part.
        RecordCursor expense = db().query(QStringLiteral("select * from 日常收支"));
        QCOMPARE(expense.rowCount(), 1);
        // The voucher number is the date literal, a blank and the bare part number, without the
        // "PJ-" shown on screen.
        QCOMPARE(expense.readString(QStringLiteral("单据编号")), dateLiteral(QDate::currentDate()) + " 2");
        QCOMPARE(expense.readString(QStringLiteral("日期")), sqlDate(QDate::currentDate()));
        QCOMPARE(expense.readInteger(QStringLiteral("类型")), 1);
        QCOMPARE(expense.readString(QStringLiteral("客户")), QStringLiteral("无"));
        // 3 pieces at the purchase price of 12.5. The sale price of 20 plays no part.
        QCOMPARE(expense.readDouble(QStringLiteral("金额")), 37.5);
        QCOMPARE(expense.readString(QStringLiteral("收入类型")), QStringLiteral("配件续货"));
        QCOMPARE(expense.readString(QStringLiteral("收入编号")), QStringLiteral("2"));
        QCOMPARE(expense.readString(QStringLiteral("员工")), QStringLiteral("张三"));

        // Still adding, with the next number and empty boxes; the list shows the new part.
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(labelText("标签_操作"), kAddingHint);
        QCOMPARE(line("编_配件编号")->text(), QStringLiteral("PJ-3"));
        QCOMPARE(combo("组_名称")->currentText(), QString());
        QCOMPARE(combo("组_操作员")->currentText(), QString());
        QCOMPARE(line("编_数量")->text(), QString());
        QCOMPARE(grid()->dataRowCount(), 2);
        // The stored part gives 3 × 4 = 12 and the new one 37.5, together 49.5.
        QCOMPARE(line("合计")->text(), QStringLiteral("49.5"));
    }

    void failedExpenseRollsBackTheNewPart()
    {
        addEmployee(QStringLiteral("张三"));
        open();
        click(button("按钮_新建"));
        typePart(QStringLiteral("电阻"), "1K", "3", "1", "2", "1", QStringLiteral("张三"));
        db().failExecuteAfter(1); // the part goes in, its expense fails
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料添加失败！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        // The insert of the part had already succeeded, so a count of 0 shows that it was rolled
        // back with the failed expense.
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), QStringLiteral("0"));
        QVERIFY(!db().inTransaction());
        // What was typed stays, still adding, to be saved again.
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(line("编_配件编号")->text(), QStringLiteral("PJ-1"));
        QCOMPARE(combo("组_名称")->currentText(), QStringLiteral("电阻"));
        QCOMPARE(line("编_进货价")->text(), QStringLiteral("2"));
        prompts_->clear();
        // The failure set above hits once. The same typed text is saved again without touching any
        // box and now goes through, with a single expense.
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料添加成功！")}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), QStringLiteral("1"));
    }

    // Another counter added a part under the number shown: nothing is stored beside it; the new part
    // and its expense go in under the next free number.
    void partNumberTakenMeanwhileGivesWay()
    {
        addEmployee(QStringLiteral("张三"));
        open();
        click(button("按钮_新建"));
        QCOMPARE(line("编_配件编号")->text(), QStringLiteral("PJ-1"));
        typePart(QStringLiteral("电阻"), "1K", "3", "1", "2", "1", QStringLiteral("张三"));
        // Added after the window has already shown PJ-1, so the number in the box is out of date
        // by the time 保存 is pressed.
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料添加成功！")}));
        QCOMPARE(scalar(QStringLiteral("select 名称 from 配件管理 where 配件编号=1")), QStringLiteral("电容"));
        QCOMPARE(scalar(QStringLiteral("select 名称 from 配件管理 where 配件编号=2")), QStringLiteral("电阻"));
        // The expense has to carry the number the part really got, 2, not the 1 that was on
        // screen. Otherwise it would point at the other counter's part.
        QCOMPARE(db().query(QStringLiteral("select 收入编号 from 日常收支")).columnTexts(QStringLiteral("收入编号")),
                 QStringList{"2"});
    }

    void editingStatesFollowTheRow()
    {
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4, 6, QStringLiteral("华强"));
        addPart(2, QStringLiteral("电阻"), "1K", 1, 9, 0.5, 1);
        // The choices in the name and model boxes come from the tables 配件 and 型号, not from the
        // stored parts, so they are filled separately.
        QVERIFY(db().write(QStringLiteral("insert into 配件 (名称) values ('电容'), ('电阻')")));
        QVERIFY(db().write(QStringLiteral("insert into 型号 (名称, 型号) values ('电容', '47uF'), ('电容', "
                                          "'100uF'), ('电阻', '1K')")));
        open();
        QCOMPARE(combo("组_名称")->count(), 2);
        QCOMPARE(combo("组_操作员")->count(), 1);

        // 修改 needs a row; nothing happens without one.
        click(button("按钮_修改"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));

        // Selecting a row while adding cancels the add and shows the part.
        click(button("按钮_新建"));
        // Clicks the alarm level column, so the values below must come from the whole row and not
        // from the clicked cell.
        selectRow(1, 3);
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("新建"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(line("编_配件编号")->text(), QStringLiteral("PJ-1"));
        QCOMPARE(combo("组_名称")->currentText(), QStringLiteral("电容"));
        QCOMPARE(line("编_进货价")->text(), QStringLiteral("4"));
        QCOMPARE(combo("组_进货商")->currentText(), QStringLiteral("华强"));

        // Picking a name narrows the model box to the models stored for it: two of the three rows,
        // with 47uF first and 100uF second.
        pick(combo("组_名称"), QStringLiteral("电容"));
        QCOMPARE(combo("组_型号")->count(), 2);
        QCOMPARE(combo("组_型号")->itemText(1), QStringLiteral("100uF"));

        // A change, then another row ends it without saving.
        click(button("按钮_修改"));
        QCOMPARE(labelText("标签_操作"), kChangingHint);
        QCOMPARE(shownState(), QStringLiteral("changing"));
        selectRow(2);
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(labelText("标签_操作"), QString());

        // A change that is stored; the name and model may repeat on a change.
        click(button("按钮_修改"));
        typeInto(line("编_数量"), "12");
        // Part 2 takes the name and model of part 1, which an add would refuse with 数据重复！.
        typeInto(combo("组_名称"), QStringLiteral("电容"));
        typeInto(combo("组_型号"), "100uF");
        typeInto(combo("组_操作员"), QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料修改成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        QCOMPARE(scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=2")), QStringLiteral("12"));
        QCOMPARE(scalar(QStringLiteral("select 名称 from 配件管理 where 配件编号=2")), QStringLiteral("电容"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(grid()->text(2, 4), QStringLiteral("12"));
        // Raising the quantity from 9 to 12 by a change books no expense. In these tests only
        // adding and restocking do.
        QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), QStringLiteral("0"));

        // A change that fails leaves the stored part as it was.
        prompts_->clear();
        selectRow(1);
        click(button("按钮_修改"));
        typeInto(line("编_数量"), "99");
        // With 0 the very next write fails, whereas failExecuteAfter(1) lets one write pass first.
        db().failExecuteAfter(0);
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料修改失败！")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=1")), QStringLiteral("3"));
        // A failed change ends in browsing, unlike a failed add, which stays in adding with its
        // text kept.
        QCOMPARE(shownState(), QStringLiteral("browsing"));

        // 保存 outside a change or an add does nothing.
        prompts_->clear();
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList());
    }

    void changeThatStoresNothingFails()
    {
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        open();
        selectRow(1);
        click(button("按钮_修改"));
        typeInto(line("编_数量"), "12");
        // The part goes while its change is being typed: no row takes the change.
        QVERIFY(db().write(QStringLiteral("delete from 配件管理 where 配件编号=1")));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("配件资料修改失败！")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("0"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
    }

    void deleteAsksFirst()
    {
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        // Number 12 sits in the second row, so the question below shows that the code is taken
        // from the part and not from its row position.
        addPart(12, QStringLiteral("电阻"), "1K", 1, 9, 0.5);
        open();
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请选择一条要删除的记录")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));

        prompts_->clear();
        selectRow(2);
        // Answers the next question with no. The second deletion queues nothing, and its question
        // then counts as answered with yes.
        prompts_->queueAnswer(false);
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("你确定要删除PJ-12这条数据吗？")}));
        QCOMPARE(prompts_->last().title, QString());
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Question);
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("2"));

        prompts_->clear();
        // No row is selected anew: the selection has to survive the refused question.
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(),
                 QStringList({QStringLiteral("你确定要删除PJ-12这条数据吗？"), QStringLiteral("配件资料删除成功！")}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理")), QStringLiteral("1"));
        QCOMPARE(grid()->dataRowCount(), 1);
        QCOMPARE(grid()->text(1, 0), QStringLiteral("PJ-1"));
    }

    void partInUseIsKept()
    {
        // Job 1 is open and lists PJ-2; job 2 was settled with PJ-1 long ago.
        addPart(1, QStringLiteral("皮带"), "B-1", 1, 5, 10);
        addPart(2, QStringLiteral("电机"), "M-1", 1, 5, 40);
        QVERIFY(db().write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态) values (1, 1), (2, 4)")));
        // Each entry is job, part, quantity and deducted flag. PJ-2 is listed by the open job 1
        // and by the settled job 2, PJ-1 only by the settled one.
        QVERIFY(db().write(QStringLiteral("insert into 检修配件 (业务编号, 配件编号, 数量, 扣除) "
                                          "values (1, 2, 2, 0), (2, 1, 1, 1), (2, 2, 1, 0)")));
        open();
        selectRow(2);
        click(button("按钮_删除"));
        // The use check comes after the user has confirmed, so both texts appear in this order.
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("你确定要删除PJ-2这条数据吗？"),
                                                 QStringLiteral("该配件正在维修业务中使用，不能删除！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理 where 配件编号=2")), QStringLiteral("1"));
        QCOMPARE(grid()->dataRowCount(), 2);
        // So the number is not offered to the next new part, and job 1 keeps taking its stock from 电机.
        QCOMPARE(scalar(QStringLiteral("select max(配件编号) from 配件管理")), QStringLiteral("2"));

        // A part that only settled jobs list may go.
        prompts_->clear();
        selectRow(1);
        click(button("按钮_删除"));
        // Only the last message is compared, because the question before it is recorded too.
        QCOMPARE(prompts_->last().text, QStringLiteral("配件资料删除成功！"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 配件管理 where 配件编号=1")), QStringLiteral("0"));
    }

    void search_data()
    {
        // The index chosen in 组_配件查找: 0 searches the code, 1 the name and 2 the model.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // A code search matches the digits anywhere in the number, so 7 finds 7, 17 and 70 but not
        // 8. Case, full-width letters and the "PJ-" prefix make no difference.
        const QStringList sevens{"PJ-7", "PJ-17", "PJ-70"};
        QTest::newRow("PJ-7") << 0 << "PJ-7" << sevens;
        QTest::newRow("pj-7") << 0 << "pj-7" << sevens;
        QTest::newRow("full-width PJ-7") << 0 << QStringLiteral("ＰＪ－７") << sevens;
        QTest::newRow("7 alone") << 0 << "7" << sevens;
        QTest::newRow("name") << 1 << QStringLiteral("容") << QStringList{"PJ-7", "PJ-70"};
        // A lower-case k finds the model "1K", so the model search ignores case too.
        QTest::newRow("model") << 2 << "k" << QStringList{"PJ-17"};
        QTest::newRow("nothing") << 1 << QStringLiteral("开关") << QStringList{};
    }
    void search()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        addPart(7, QStringLiteral("电容"), "100uF", 1, 2, 1);
        addPart(17, QStringLiteral("电阻"), "1K", 1, 2, 1);
        addPart(70, QStringLiteral("电容"), "47uF", 1, 2, 1);
        addPart(8, QStringLiteral("保险丝"), "5A", 1, 2, 1);
        open();
        // Kept from the full list, because a search must leave the total box as it was even when
        // it finds fewer parts or none.
        const QString total = line("合计")->text();
        combo("组_配件查找")->setCurrentIndex(field);
        typeInto(line("编_配件查找"), typed);
        click(button("按_配件查找"));
        QStringList found;
        // Starts at 1 to skip the header; with no hits the loop does not run and found stays
        // empty.
        for (int row = 1; row < grid()->rowCount(); ++row) {
            found << grid()->text(row, 0);
            // Search results leave the subtotal and operator columns blank, unlike the normal
            // list.
            QCOMPARE(grid()->text(row, 8), QString());
            QCOMPARE(grid()->text(row, 9), QString());
        }
        QCOMPARE(found, codes);
        QCOMPARE(labelText("配件_页数"), codes.isEmpty() ? QStringLiteral("没有搜索到相关记录")
                                                         : QStringLiteral("共搜索到%1条记录").arg(codes.size()));
        QCOMPARE(line("合计")->text(), total);
        // Finding nothing is reported in the count label only, not with a message.
        QCOMPARE(prompts_->texts(), QStringList());
    }

    void emptySearchIsRefused()
    {
        addPart(1, QStringLiteral("电容"), "100uF", 1, 2, 1);
        open();
        click(button("按_配件查找"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("搜索条件不能为空！")}));
        QCOMPARE(QApplication::focusWidget(), line("编_配件查找"));
        // The refused search leaves the list that was there before.
        QCOMPARE(grid()->dataRowCount(), 1);
    }

    void restock()
    {
        // The purchase price column is hidden, yet its cell still prices the restock.
        program_->showPurchasePrice = false;
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        addPart(2, QStringLiteral("电阻"), "1K", 1, 10, 12);
        addPart(3, QStringLiteral("开关"), "K1", 1, 1, 3);
        open();
        QVERIFY(selectRow(2));
        QVERIFY(restockAction());

        QString title;
        QStringList afterFive, afterMinusThree;
        int rowAfter = -1;
        // Runs while the restock dialog is open. It also reads the stock window behind it, to show
        // that the row and the quantity box are updated after each restock and not only when the
        // dialog closes.
        driver_->whenModal(QStringLiteral("RestockWindow"), [&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* ok = child<QPushButton>(dialog, QStringLiteral("按钮1"));
            click(ok); // no operator yet
            pick(child<QComboBox>(dialog, QStringLiteral("组_操作员")), QStringLiteral("张三"));
            click(ok); // no quantity yet
            typeInto(child<QLineEdit>(dialog, QStringLiteral("编辑框1")), "-");
            click(ok); // still no quantity
            typeInto(child<QLineEdit>(dialog, QStringLiteral("编辑框1")), "5");
            click(ok);
            afterFive = {line("编_数量")->text(), grid()->text(2, 4)};
            rowAfter = grid()->currentShopRow();
            // The dialog stays open after a success and keeps the operator, so only the quantity
            // is typed again. A negative quantity is accepted and takes stock back: 10 + 5 = 15,
            // then 15 - 3 = 12.
            typeInto(child<QLineEdit>(dialog, QStringLiteral("编辑框1")), "-3");
            click(ok);
            afterMinusThree = {line("编_数量")->text(), grid()->text(2, 4)};
            static_cast<QDialog*>(dialog)->reject();
        });
        restockAction()->trigger();
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(title, QStringLiteral("正在为编号为[PJ-2]续货"));
        QCOMPARE(prompts_->texts(),
                 QStringList({QStringLiteral("操作员不能为空！"), QStringLiteral("续货数量不能为空！"),
                              QStringLiteral("续货数量不能为空！"), QStringLiteral("续货成功！"),
                              QStringLiteral("续货成功！")}));
        QCOMPARE(prompts_->records().at(0).title, QStringLiteral("错误！"));
        QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
        QCOMPARE(afterFive, QStringList({"15", "15"}));
        QCOMPARE(rowAfter, 2);
        QCOMPARE(afterMinusThree, QStringList({"12", "12"}));
        QCOMPARE(scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=2")), QStringLiteral("12"));

        // Two restocks of one part on one day: both vouchers are kept, each with its own amount.
        RecordCursor expense = db().query(QStringLiteral("select * from 日常收支 order by 编号"));
        QCOMPARE(expense.rowCount(), 2);
        // The part number and the day are the same for both restocks, so the voucher number
        // repeats. It cannot serve as a unique key in 日常收支; the rows are told apart by 编号, which
        // the query sorts by.
        const QString voucher = dateLiteral(QDate::currentDate()) + " 2";
        QCOMPARE(expense.readString(QStringLiteral("单据编号")), voucher);
        // 5 pieces at the hidden purchase price of 12. The second row books -3 × 12 = -36.
        QCOMPARE(expense.readDouble(QStringLiteral("金额")), 60.0);
        QCOMPARE(expense.readString(QStringLiteral("收入类型")), QStringLiteral("配件续货"));
        QCOMPARE(expense.readString(QStringLiteral("收入编号")), QStringLiteral("2"));
        QCOMPARE(expense.readString(QStringLiteral("员工")), QStringLiteral("张三"));
        QCOMPARE(expense.readString(QStringLiteral("客户")), QStringLiteral("无"));
        QCOMPARE(expense.readInteger(QStringLiteral("类型")), 1);
        expense.moveNext();
        QCOMPARE(expense.readString(QStringLiteral("单据编号")), voucher);
        QCOMPARE(expense.readDouble(QStringLiteral("金额")), -36.0);
    }

    void restockInTheAlarmListShowsTheNewStock()
    {
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("保险丝"), "5A", 4, 4, 1);
        addPart(2, QStringLiteral("电容"), "100uF", 5, 4, 2.5);
        open(ListRequest::alarmList(reminderList(Reminder::LowStock, QDate::currentDate())));
        QVERIFY(selectRow(1));
        driver_->whenModal(QStringLiteral("RestockWindow"), [&](QWidget* dialog) {
            pick(child<QComboBox>(dialog, QStringLiteral("组_操作员")), QStringLiteral("张三"));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("编辑框1")), "3");
            click(child<QPushButton>(dialog, QStringLiteral("按钮1")));
            static_cast<QDialog*>(dialog)->reject();
        });
        restockAction()->trigger();
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("续货成功！")}));
        QCOMPARE(grid()->text(1, 0), QStringLiteral("PJ-2"));
        // 4 + 3 = 7 pieces, and 7 × 2.5 = 17.5. The part is now above its level of 5, yet its row
        // stays in the open alarm list with the new figures.
        QCOMPARE(grid()->text(1, 4), QStringLiteral("7"));
        QCOMPARE(grid()->text(1, 8), QStringLiteral("17.5"));
    }

    void failedRestockChangesNothing()
    {
        addEmployee(QStringLiteral("张三"));
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        open();
        QVERIFY(selectRow(1));
        driver_->whenModal(QStringLiteral("RestockWindow"), [&](QWidget* dialog) {
            pick(child<QComboBox>(dialog, QStringLiteral("组_操作员")), QStringLiteral("张三"));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("编辑框1")), "5");
            // Set just before the click, so that no earlier write uses up the one that is allowed
            // to pass.
            db().failExecuteAfter(1); // the stock update goes in, its expense fails
            click(child<QPushButton>(dialog, QStringLiteral("按钮1")));
            static_cast<QDialog*>(dialog)->reject();
        });
        restockAction()->trigger();
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("续货失败！")}));
        // Still 3 and not 8: the stock update was rolled back together with the expense.
        QCOMPARE(scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=1")), QStringLiteral("3"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from 日常收支")), QStringLiteral("0"));
        QVERIFY(!db().inTransaction());
    }

    void pickWithoutRepairWindowDoesNothing()
    {
        addPart(1, QStringLiteral("电容"), "100uF", 2, 3, 4);
        open();
        // Cell row 0 is the first part. A double click picks a part for a repair job, and here the
        // window was opened without a repair window to receive it, so nothing may be stored and
        // the window must stay open.
        QVERIFY(doubleClickCell(grid(), 0, 1));
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(scalar(QStringLiteral("select count(*) from 检修配件")), QStringLiteral("0"));
        QVERIFY(window_->isVisible());
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PartStockTest)
#include "tst_partstock.moc"
