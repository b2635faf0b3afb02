// Drives the customers window on a temporary installation and checks what reaches the shop database;
// also the pick into the intake form and the main window's two staff buttons.
#include "data/ShopDatabase.h"
#include "jobs/IntakeRequest.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "masterdata/CustomerWindow.h"
#include "masterdata/PersonRules.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Both hints are compared in full with the label 标签_操作, which is empty while the window is
// browsing.
const QString kAddingHint = QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。");
const QString kChangingHint = QStringLiteral("您正在【修改】记录！修改完成点击【保存】即可。");

// Every edit box text of a window, by objectName.
QMap<QString, QString> boxTexts(QWidget* window)
{
    QMap<QString, QString> texts;
    // Leaves out boxes without a name and Qt's own inner ones, such as the qt_spinbox_lineedit of
    // a spin box, because the map needs a name of the form's own as its key.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty() && !edit->objectName().startsWith(QStringLiteral("qt_")))
            texts.insert(edit->objectName(), edit->text());
    // Combo boxes go into the same map by their shown text, so one comparison of two maps covers
    // both kinds of box. A name that occurs twice would keep only the last text.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        texts.insert(combo->objectName(), combo->currentText());
    return texts;
}

} // namespace

// Each test gets a fresh installation and program from init(). Most open the window through open()
// and press its own buttons, then read the table by SQL, so that what is shown and what is stored
// are checked apart. Rows written with addCustomer() do not pass through the window.
class CustomersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Has to outlive window_, which holds a reference to it; the members are declared in that
    // order.
    std::unique_ptr<Program> program_;
    // Made in init() and passed to openTestProgram(), and not deleted in this class. After
    // program_ has been reset it must not be used.
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<CustomerWindow> window_;

    ShopDatabase& db() { return program_->database(); }

    // Writes straight to the table, which also lets a test play another counter that stores a
    // customer behind the open window. Gender is 0 for 女 and 1 for 男; the window itself stores -1
    // when none was chosen.
    void addCustomer(int number, const QString& name, const QVariant& gender = 0, const QString& phone = QString(),
                     const QString& mobile = QString(), const QString& email = QString(),
                     const QString& address = QString(), const QString& remark = QString())
    {
        // If the insert fails, QVERIFY returns from this helper only; the test is marked as failed
        // but goes on.
        QVERIFY(db().write(QStringLiteral("insert into 客户管理 (客户编号, 姓名, 性别, 电话, 手机, 电子邮件, 地址, "
                                          "备注) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {number, name, gender, phone, mobile, email, address, remark}));
    }
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return db().query(sql, values).readFirstColumn();
    }
    // toInt() makes 0 of text that is no number, so a query that gives nothing reads as no
    // customers.
    int customerCount() { return scalar(QStringLiteral("select count(*) from 客户管理")).toInt(); }

    // Opens the window for managing customers, not for a pick. Called again after a reset it gives
    // a new window on the same database, which reopenedWindowStartsBrowsing() relies on.
    CustomerWindow* open()
    {
        window_ = std::make_unique<CustomerWindow>(*program_, CustomerWindow::Use::Manage, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    DataGrid* grid() { return child<DataGrid>(window_.get(), QStringLiteral("客户表格")); }
    QLineEdit* line(const char* name) { return child<QLineEdit>(window_.get(), QString::fromUtf8(name)); }
    QComboBox* combo(const char* name) { return child<QComboBox>(window_.get(), QString::fromUtf8(name)); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    QString labelText(const char* name) { return child<QLabel>(window_.get(), QString::fromUtf8(name))->text(); }
    // Rows are counted from 1 here, as the grid shows them, while clickCell() counts data rows
    // from 0: selectRow(2) clicks row 1 of the model, in the name column.
    bool selectRow(int shopRow) { return clickCell(grid(), shopRow - 1, 1); }
    QString shownState() { return shownEditingState(window_.get()); }
    // Starts at row 1, where the data begins, and gives an empty list when no customer is shown.
    QStringList column(int column)
    {
        QStringList texts;
        for (int row = 1; row < grid()->rowCount(); ++row)
            texts << grid()->text(row, column);
        return texts;
    }

private Q_SLOTS:
    // Qt Test repeats all tests for each row added here, so expectations must not depend on a
    // single engine.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        // Without a program the other helpers would have nothing to work on. A failure here keeps
        // Qt Test from running the test function.
        QVERIFY(program_);
    }

    void cleanup()
    {
        // The window goes before the program it refers to, and the program before the installation
        // it runs on.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void numberPattern_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        // The % is SQL's sign for any run of characters, so 1% finds 1, 10 and 111 but not 21.
        QTest::newRow("digits begin the number") << "1"
                                                 << "1%";
        QTest::newRow("full-width digits") << QStringLiteral("１５") << "15%";
        // With the prefix typed, the digits may stand anywhere: %1% finds 21 as well. The prefix
        // itself is dropped from the pattern because the table holds bare numbers.
        QTest::newRow("prefix: anywhere") << "KH-1"
                                          << "%1%";
        QTest::newRow("prefix in any case and width") << QStringLiteral("ｋｈ－１") << "%1%";
        // Only KH- is taken off. The text stays whole and is treated like any other start of a
        // number.
        QTest::newRow("another prefix is no prefix") << "YG-1"
                                                     << "YG-1%";
    }
    void numberPattern()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QCOMPARE(customerNumberPattern(typed), pattern);
    }

    void listShowsFirstHundredByNumber()
    {
        // Stored from the highest number down, so the list's order is the number's, not the table's.
        QVERIFY(db().beginTransaction());
        // Odd numbers become 男 and even ones 女, which gives 75 of each for the filter below. One
        // transaction around the 150 inserts spares a commit for each.
        for (int number = 150; number >= 1; --number)
            addCustomer(number, QStringLiteral("客户%1").arg(number), number % 2);
        QVERIFY(db().commitTransaction());
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("客户管理"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        // The label counts all customers that match, while the grid stops at 100 rows.
        QCOMPARE(labelText("客户_页数"), QStringLiteral("共有150条数据"));
        QCOMPARE(grid()->dataRowCount(), 100);
        QCOMPARE(grid()->text(1, 0), QStringLiteral("KH-1"));
        QCOMPARE(grid()->text(100, 0), QStringLiteral("KH-100"));
        QCOMPARE(grid()->row(2),
                 QStringList({"KH-2", QStringLiteral("客户2"), QStringLiteral("女"), "", "", "", "", ""}));
        QCOMPARE(grid()->text(3, 2), QStringLiteral("男"));
        QCOMPARE(combo("组合框_客户显示")->currentText(), QStringLiteral("全部"));
        QCOMPARE(combo("组_客户查找")->currentText(), QStringLiteral("客户编号"));
        QCOMPARE(button("按钮_关闭")->text(), QStringLiteral("关闭(Esc)"));

        pick(combo("组合框_客户显示"), QStringLiteral("性别为\"男\""));
        // The 75 odd numbers fit under the limit of 100, so label and grid agree here. The last
        // row is 2 × 75 - 1 = 149.
        QCOMPARE(labelText("客户_页数"), QStringLiteral("共有75条数据"));
        QCOMPARE(grid()->dataRowCount(), 75);
        QCOMPARE(grid()->text(1, 0), QStringLiteral("KH-1"));
        QCOMPARE(grid()->text(75, 0), QStringLiteral("KH-149"));
    }

    void customerWithoutGender()
    {
        addCustomer(1, QStringLiteral("李梅"), 0);
        addCustomer(2, QStringLiteral("王强"), 1);
        open();
        // The box takes only its two items: nothing typed can stand for a gender.
        QVERIFY(!combo("组_性别")->isEditable());
        // No row is selected yet, so the box shows no gender, rather than its first item.
        QCOMPARE(combo("组_性别")->currentIndex(), -1);
        click(button("按钮_新建"));
        typeInto(line("编_姓名"), QStringLiteral("赵六"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料添加成功！")}));
        // With 1 and 2 taken the new customer gets 3. The missing choice, index -1, is what
        // reaches the table.
        QCOMPARE(scalar(QStringLiteral("select 性别 from 客户管理 where 客户编号=3")), QStringLiteral("-1"));

        QCOMPARE(column(2), QStringList({QStringLiteral("女"), QStringLiteral("男"), QString()}));
        selectRow(2);
        QCOMPARE(combo("组_性别")->currentText(), QStringLiteral("男"));
        selectRow(3);
        QCOMPARE(line("编_姓名")->text(), QStringLiteral("赵六"));
        // Row 2 has just set the box to 男. Coming to a customer without gender must clear it
        // again, or a later save would store the gender of the row before.
        QCOMPARE(combo("组_性别")->currentIndex(), -1);

        // The customer with -1 must appear under neither filter: only KH-1 is 女 and only KH-2 is
        // 男.
        pick(combo("组合框_客户显示"), QStringLiteral("性别为\"女\""));
        QCOMPARE(column(0), QStringList({"KH-1"}));
        pick(combo("组合框_客户显示"), QStringLiteral("性别为\"男\""));
        QCOMPARE(column(0), QStringList({"KH-2"}));
        QCOMPARE(labelText("客户_页数"), QStringLiteral("共有1条数据"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // The stored numbers that begin with 1, sorted as numbers. Sorted as text, 100 and 111
        // would come before 15.
        const QStringList ones{"KH-1", "KH-10", "KH-15", "KH-100", "KH-111"};
        // One more than the list above: 21 contains a 1 but does not begin with it, so it shows
        // which of the two patterns was used.
        const QStringList anyOne{"KH-1", "KH-10", "KH-15", "KH-21", "KH-100", "KH-111"};
        QTest::newRow("1 begins the number") << "客户编号"
                                             << "1" << ones;
        QTest::newRow("full-width 1") << "客户编号" << QStringLiteral("１") << ones;
        QTest::newRow("full-width 15") << "客户编号" << QStringLiteral("１５") << QStringList{"KH-15"};
        QTest::newRow("KH-1 anywhere") << "客户编号"
                                       << "KH-1" << anyOne;
        QTest::newRow("kh-1 anywhere") << "客户编号"
                                       << "kh-1" << anyOne;
        QTest::newRow("full-width KH-1") << "客户编号" << QStringLiteral("ＫＨ－１") << anyOne;
        QTest::newRow("name") << "姓名" << QStringLiteral("王") << QStringList{"KH-10", "KH-111"};
        // 0005 is the end of 13900000005. Fields other than the number are searched anywhere in
        // their text, whatever the prefix rule says.
        QTest::newRow("mobile") << "手机"
                                << "0005" << QStringList{"KH-15"};
        QTest::newRow("phone") << "电话"
                               << "88" << QStringList{"KH-2"};
        QTest::newRow("e-mail") << "电子邮件"
                                << "@qq" << QStringList{"KH-21"};
        // None of the stored numbers begins with 9, which leads to the label for an empty result.
        QTest::newRow("nothing") << "客户编号"
                                 << "9" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        // 111 is stored first on purpose. The expected lists begin with the lowest number, so a
        // result in table order would fail.
        addCustomer(111, QStringLiteral("王五"));
        addCustomer(1, QStringLiteral("张三"));
        addCustomer(2, QStringLiteral("李四"), 1, "0571-88886666");
        addCustomer(10, QStringLiteral("王二"));
        addCustomer(15, QStringLiteral("赵六"), 1, QString(), "13900000005");
        addCustomer(21, QStringLiteral("孙七"), 0, QString(), QString(), "s7@qq.com");
        addCustomer(100, QStringLiteral("周八"));
        open();
        pick(combo("组_客户查找"), field);
        typeInto(line("编_客户查找"), typed);
        click(button("按_客户查找"));
        QCOMPARE(column(0), codes);
        // An empty result has a wording of its own instead of a count of 0. No message box comes
        // up in either case, as the last check shows.
        QCOMPARE(labelText("客户_页数"), codes.isEmpty() ? QStringLiteral("没有搜索到相关记录")
                                                         : QStringLiteral("共搜索到%1条记录").arg(codes.size()));
        QCOMPARE(prompts_->texts(), QStringList());
    }

    void emptySearchIsRefused()
    {
        addCustomer(1, QStringLiteral("张三"));
        open();
        click(button("按_客户查找"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("搜索条件不能为空！")}));
        QCOMPARE(QApplication::focusWidget(), line("编_客户查找"));
        // The refused search leaves the list as it was, with its one customer.
        QCOMPARE(grid()->dataRowCount(), 1);
    }

    void addChecksTheNameAndKeepsAdding()
    {
        open();
        // The name is checked before the mode: even browsing, an empty name is named.
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请输入姓名！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
        QCOMPARE(QApplication::focusWidget(), line("编_姓名"));
        // Browsing with a name saves nothing and says nothing.
        prompts_->clear();
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(customerCount(), 0);

        click(button("按钮_新建"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(labelText("标签_操作"), kAddingHint);
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-1"));
        // Starting the add clears the name typed while browsing, so it cannot slip into the new
        // customer.
        QCOMPARE(line("编_姓名")->text(), QString());

        // Blanks alone count as no name, since the name is trimmed before it is checked.
        typeInto(line("编_姓名"), QStringLiteral("   "));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请输入姓名！")}));
        QCOMPARE(customerCount(), 0);

        prompts_->clear();
        // Only the outer blanks go: the table must hold 张 三 with the blank in the middle.
        typeInto(line("编_姓名"), QStringLiteral("  张 三  "));
        pick(combo("组_性别"), QStringLiteral("男"));
        typeInto(line("编_电话"), QStringLiteral("0571-88886666"));
        // The letter is dropped and the digits close up, so 139a0000 is stored as 1390000.
        typeInto(line("编_手机"), QStringLiteral("139a0000"));
        typeInto(line("编_电子邮件"), QStringLiteral("z3@163.com"));
        // The address, unlike the name, keeps its outer blanks.
        typeInto(line("编_地址"), QStringLiteral(" 城西路1号 "));
        typeInto(line("编_备注"), QStringLiteral("老客户"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料添加成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        RecordCursor stored = db().query(QStringLiteral("select * from 客户管理"));
        QCOMPARE(stored.rowCount(), 1);
        // The table holds the bare number 1; KH- is added only for display.
        QCOMPARE(stored.readText(QStringLiteral("客户编号")), QStringLiteral("1"));
        QCOMPARE(stored.readString(QStringLiteral("姓名")), QStringLiteral("张 三"));
        QCOMPARE(stored.readInteger(QStringLiteral("性别")), 1);
        QCOMPARE(stored.readString(QStringLiteral("电话")), QStringLiteral("0571-88886666"));
        QCOMPARE(stored.readString(QStringLiteral("手机")), QStringLiteral("1390000"));
        QCOMPARE(stored.readString(QStringLiteral("电子邮件")), QStringLiteral("z3@163.com"));
        QCOMPARE(stored.readString(QStringLiteral("地址")), QStringLiteral(" 城西路1号 "));
        QCOMPARE(stored.readString(QStringLiteral("备注")), QStringLiteral("老客户"));

        // Still adding, with the next number; the gender keeps its choice.
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("取消"));
        QCOMPARE(labelText("标签_操作"), kAddingHint);
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-2"));
        QCOMPARE(line("编_姓名")->text(), QString());
        QCOMPARE(line("编_地址")->text(), QString());
        QCOMPARE(combo("组_性别")->currentText(), QStringLiteral("男"));
        // The saved customer is in the list at once, although the window is already waiting for
        // the next one.
        QCOMPARE(column(0), QStringList({"KH-1"}));
        QCOMPARE(labelText("客户_页数"), QStringLiteral("共有1条数据"));

        // 取消 ends the add.
        click(button("按钮_新建"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("新建"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(labelText("标签_操作"), QString());
        // The number KH-2 that was on offer disappears as well, so nothing is left on the form
        // that looks like a customer.
        QCOMPARE(line("编_客户编号")->text(), QString());
    }

    void failedAddKeepsWhatWasTyped()
    {
        open();
        click(button("按钮_新建"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-1"));
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        typeInto(line("编_手机"), QStringLiteral("13900000001"));
        // Makes the next write fail, and only that one: the second save further down goes through
        // without any reset.
        db().failExecuteAfter(0);
        // Counted after the failure is set up. Reading does not use it up, since it is the save
        // that then fails.
        const int before = customerCount();
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料添加失败！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(customerCount(), before);
        // Still adding, with the typed customer on screen to save again, under a number still free.
        QCOMPARE(shownState(), QStringLiteral("adding"));
        // The failed insert used up no number, so KH-1 is still on offer.
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-1"));
        QCOMPARE(line("编_姓名")->text(), QStringLiteral("张三"));
        QCOMPARE(line("编_手机")->text(), QStringLiteral("13900000001"));
        prompts_->clear();
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料添加成功！")}));
        QCOMPARE(customerCount(), before + 1);
    }

    // Another counter stored a customer under the number shown: this one goes in under the next free
    // number, as if nothing had happened, and the one stored there stays as it was.
    void takenNumberGivesWayToTheNext()
    {
        open();
        click(button("按钮_新建"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-1"));
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        typeInto(line("编_手机"), QStringLiteral("13900000001"));
        // Stored behind the back of the window, which goes on showing KH-1 as free.
        addCustomer(1, QStringLiteral("别处"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料添加成功！")}));
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 客户管理 where 客户编号=1")), QStringLiteral("别处"));
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 客户管理 where 客户编号=2")), QStringLiteral("张三"));
        // 张三 went in as 2, so the form moves on to 3 and not to the 2 that would have followed the
        // number it showed.
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-3"));
    }

    void changeGoesToTheShownCustomer()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "111");
        addCustomer(2, QStringLiteral("李四"), 1, "222");
        open();
        // 修改 needs a row.
        click(button("按钮_修改"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));

        // Selecting a row while adding ends the add and shows the customer.
        click(button("按钮_新建"));
        selectRow(1);
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("新建"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-1"));
        QCOMPARE(line("编_电话")->text(), QStringLiteral("111"));

        // Another row keeps the change going (only the hint goes); the save changes that customer.
        click(button("按钮_修改"));
        QCOMPARE(labelText("标签_操作"), kChangingHint);
        QCOMPARE(shownState(), QStringLiteral("changing"));
        // The change began on customer 1 but the save goes by the number now on the form, which is
        // 2. The query on customer 1 further down shows that it was left alone.
        selectRow(2);
        QCOMPARE(labelText("标签_操作"), QString());
        QCOMPARE(line("编_姓名")->text(), QStringLiteral("李四"));
        typeInto(line("编_电话"), QStringLiteral("0571-2"));
        // A change trims the name as an add does; the query below finds 李四 without blanks.
        typeInto(line("编_姓名"), QStringLiteral(" 李四 "));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料修改成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        QCOMPARE(scalar(QStringLiteral("select 电话 from 客户管理 where 客户编号=2")), QStringLiteral("0571-2"));
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 客户管理 where 客户编号=2")), QStringLiteral("李四"));
        QCOMPARE(scalar(QStringLiteral("select 性别 from 客户管理 where 客户编号=2")), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("select 电话 from 客户管理 where 客户编号=1")), QStringLiteral("111"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        // The grid was loaded again after the save; column 3 holds the phone number.
        QCOMPARE(grid()->text(2, 3), QStringLiteral("0571-2"));

        // A failed update says so and leaves the customer as stored.
        prompts_->clear();
        selectRow(1);
        click(button("按钮_修改"));
        typeInto(line("编_电话"), QStringLiteral("999"));
        db().failExecuteAfter(0);
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料修改失败！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(scalar(QStringLiteral("select 电话 from 客户管理 where 客户编号=1")), QStringLiteral("111"));
        // Here a failed change differs from a failed add, which stays in adding: the window goes
        // back to browsing and the hint goes away.
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(labelText("标签_操作"), QString());
    }

    // A round of Tab from the last box (through the search bar, the grid and the buttons) never picks
    // a row: what is being typed stays, while adding and while changing alike.
    void tabRoundKeepsWhatIsTyped()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "111");
        addCustomer(2, QStringLiteral("李四"), 1, "222");
        open();
        // Starts at the last box and presses Tab until the focus is back there. The limit of 30
        // ends the loop if the focus never returns.
        const auto tabRound = [this] {
            line("编_备注")->setFocus();
            bool visitedGrid = false;
            for (int press = 0; press < 30; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visitedGrid = visitedGrid || QApplication::focusWidget() == grid();
                if (QApplication::focusWidget() == line("编_备注"))
                    break;
            }
            // If the round missed the grid, the checks after it would prove nothing about passing
            // over its rows. A failure here leaves the lambda only, though the test is marked as
            // failed.
            QVERIFY(visitedGrid);
        };
        click(button("按钮_新建"));
        typeInto(line("编_姓名"), QStringLiteral("王五"));
        tabRound();
        QCOMPARE(shownState(), QStringLiteral("adding"));
        QCOMPARE(line("编_姓名")->text(), QStringLiteral("王五"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-3"));
        // The grid had the focus during the round and still has no current row, so no customer
        // took the place of the one being typed.
        QVERIFY(!grid()->hasCurrentDataRow());

        // In adding mode this same button is 取消. It ends the add, so that the second half starts
        // from browsing.
        click(button("按钮_新建"));
        selectRow(2);
        click(button("按钮_修改"));
        typeInto(line("编_电话"), QStringLiteral("0571-9"));
        tabRound();
        QCOMPARE(shownState(), QStringLiteral("changing"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-2"));
        QCOMPARE(line("编_电话")->text(), QStringLiteral("0571-9"));
        QCOMPARE(grid()->currentShopRow(), 2);
    }

    // After a save, a filter or a search the form shows the row of its customer, or nothing; 修改 and
    // 保存 then act on what is shown.
    void afterAReloadTheFormShowsItsRowOrNothing()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "0571-11112222");
        addCustomer(2, QStringLiteral("李四"), 1, "222");
        open();
        selectRow(1);
        click(button("按钮_修改"));
        typeInto(line("编_电话"), QStringLiteral("0571-33334444"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("客户资料修改成功！")});
        QCOMPARE(grid()->currentShopRow(), 1);
        // No row is clicked again after the save: the reload has kept row 1 current, which is what
        // 修改 needs.
        click(button("按钮_修改"));
        QCOMPARE(shownState(), QStringLiteral("changing"));
        typeInto(line("编_电话"), QStringLiteral("0571-55556666"));
        click(button("按钮_保存"));
        QCOMPARE(scalar(QStringLiteral("select 电话 from 客户管理 where 客户编号=1")), QStringLiteral("0571-55556666"));

        // A filter without the customer empties the form and ends the change.
        click(button("按钮_修改"));
        // Customer 1 is 女, so this list holds only customer 2.
        QVERIFY(pick(combo("组合框_客户显示"), QStringLiteral("性别为\"男\"")));
        QCOMPARE(line("编_客户编号")->text(), QString());
        QCOMPARE(line("编_电话")->text(), QString());
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QVERIFY(!grid()->hasCurrentDataRow());

        // A search that lists the customer being changed keeps what was typed, on its row.
        selectRow(1);
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-2"));
        click(button("按钮_修改"));
        typeInto(line("编_电话"), QStringLiteral("0571-7"));
        // 李 matches the name 李四, so the customer being changed is in the result and the change may
        // go on.
        typeInto(line("编_客户查找"), QStringLiteral("李"));
        QVERIFY(pick(combo("组_客户查找"), QStringLiteral("姓名")));
        click(button("按_客户查找"));
        QCOMPARE(grid()->currentShopRow(), grid()->findShopRow(0, QStringLiteral("KH-2")));
        // Needed beside the comparison above, which by itself would not tell a found row from two
        // equal answers for no row.
        QVERIFY(grid()->hasCurrentDataRow());
        QCOMPARE(line("编_电话")->text(), QStringLiteral("0571-7"));
        // The save shows that the change survived the search as a mode as well, not just as text
        // on the form.
        click(button("按钮_保存"));
        QCOMPARE(scalar(QStringLiteral("select 电话 from 客户管理 where 客户编号=2")), QStringLiteral("0571-7"));
    }

    void changeOfANumberNotStoredFails()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "111");
        addCustomer(2, QStringLiteral("李四"), 1, "222");
        open();
        // Customer 1 is selected first, so that a save going by the former row instead of the
        // shown number would hit it. Its name is checked at the end.
        selectRow(1);
        // 修改 during an add: the form shows the new number KH-3, which no customer has.
        click(button("按钮_新建"));
        typeInto(line("编_姓名"), QStringLiteral("王五"));
        click(button("按钮_修改"));
        QCOMPARE(shownState(), QStringLiteral("changing"));
        QCOMPARE(line("编_客户编号")->text(), QStringLiteral("KH-3"));
        // An update for number 3 finds no row to change. That has to be reported as a failure and
        // must not turn into an insert, hence the count of 2.
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("客户资料修改失败！")}));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(customerCount(), 2);
        QCOMPARE(scalar(QStringLiteral("select 姓名 from 客户管理 where 客户编号=1")), QStringLiteral("张三"));
        QCOMPARE(shownState(), QStringLiteral("browsing"));
    }

    void reopenedWindowStartsBrowsing()
    {
        open();
        click(button("按钮_新建"));
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        // The window is destroyed in the middle of an add, without 取消. Nothing of that mode may
        // live on in the program, which stays open.
        window_.reset();

        open();
        QCOMPARE(shownState(), QStringLiteral("browsing"));
        QCOMPARE(button("按钮_新建")->text(), QStringLiteral("新建"));
        // Saving with a name typed tells the modes apart: in adding it would store 张三, in browsing
        // it does nothing.
        typeInto(line("编_姓名"), QStringLiteral("张三"));
        click(button("按钮_保存"));
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(customerCount(), 0);
    }

    void deleteAsksFirst()
    {
        addCustomer(1, QStringLiteral("张三"));
        // Number 12 stands in row 2, so the question below can name KH-12 only if it takes the
        // code from the row and not its position.
        addCustomer(12, QStringLiteral("李四"));
        // The job knows its customer by name, not by number, so it can outlast the customer's row.
        QVERIFY(db().write(QStringLiteral("insert into 维修业务 (业务编号, 客户名称) values (1, '李四')")));
        open();
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("请选择一条要删除的记录")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);

        prompts_->clear();
        selectRow(2);
        // Answers the next question with no. Nothing is queued for the delete after it, which then
        // goes ahead.
        prompts_->queueAnswer(false);
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({QStringLiteral("你确定要删除KH-12这条数据吗？")}));
        QCOMPARE(prompts_->last().title, QString());
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Question);
        QCOMPARE(customerCount(), 2);

        prompts_->clear();
        // The row is not selected again: after a refusal it stays current, and the same customer
        // is asked about.
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(),
                 QStringList({QStringLiteral("你确定要删除KH-12这条数据吗？"), QStringLiteral("客户资料删除成功！")}));
        QCOMPARE(prompts_->last().title, QStringLiteral("成功"));
        QCOMPARE(db().query(QStringLiteral("select 客户编号 from 客户管理")).columnTexts(QStringLiteral("客户编号")),
                 QStringList{"1"});
        QCOMPARE(column(0), QStringList({"KH-1"}));
        // The job keeps its own copy of the customer.
        QCOMPARE(scalar(QStringLiteral("select 客户名称 from 维修业务")), QStringLiteral("李四"));

        prompts_->clear();
        // Set up before the row is chosen, so selecting must not write to the database; the
        // failure is meant for the delete.
        db().failExecuteAfter(0);
        selectRow(1);
        click(button("按钮_删除"));
        QCOMPARE(prompts_->last().text, QStringLiteral("客户资料删除失败！"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(customerCount(), 1);
        // After a failed delete the customer must remain in the grid as well as in the table.
        QCOMPARE(column(0), QStringList({"KH-1"}));
    }

    void pickFillsTheOpenIntakeForm()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "111", "13900000001", "z3@163.com", QStringLiteral("东路1号"));
        // This customer has a remark of its own, which the pick must leave behind.
        addCustomer(2, QStringLiteral("李四"), 1, "0571-2", "13900000002", "l4@qq.com", QStringLiteral("西路2号"),
                    QStringLiteral("不要带走"));
        QMap<QString, QString> before, after;
        bool customersClosed = false;
        ModalDriver driver;
        driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* intake) {
            // Two texts are entered before the pick: the name, which has to be replaced, and the
            // remark SN-8, which has to stay.
            typeInto(child<QLineEdit>(intake, QStringLiteral("编_姓名")), QStringLiteral("旧名字"));
            typeInto(child<QLineEdit>(intake, QStringLiteral("编_备注")), QStringLiteral("SN-8"));
            before = boxTexts(intake);
            // The customers window opens and closes within this click, while the handler below is
            // served. The boxes can therefore be read again on the next line.
            click(child<QPushButton>(intake, QStringLiteral("按_客户选择")));
            after = boxTexts(intake);
            // If the intake form is the active modal window again, the double click has closed the
            // customers window by itself.
            customersClosed = QApplication::activeModalWidget() == intake;
            // Closes the intake form so that openIntakeWindow() can return to the test.
            static_cast<QDialog*>(intake)->reject();
        });
        driver.whenModal(QStringLiteral("CustomerWindow"), [&](QWidget* customers) {
            // Row 1 counts from 0 and is the second customer, 李四. Taking the second one shows that
            // the clicked row counts, not simply the first in the list.
            doubleClickCell(child<DataGrid>(customers, QStringLiteral("客户表格")), 1, 0);
        });
        // Both handlers must be in place before this call, because the windows are served from
        // within it.
        program_->openIntakeWindow(nullptr, IntakeRequest::newJob());
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QVERIFY(customersClosed);

        // Starts from the boxes as they were before the pick and replaces five of them. Comparing
        // the whole map also catches a change to a box that is not named here, such as the remark.
        QMap<QString, QString> expected = before;
        expected[QStringLiteral("编_姓名")] = QStringLiteral("李四");
        expected[QStringLiteral("编_电话")] = QStringLiteral("0571-2");
        expected[QStringLiteral("编_手机")] = QStringLiteral("13900000002");
        expected[QStringLiteral("编_电子邮件")] = QStringLiteral("l4@qq.com");
        expected[QStringLiteral("编_地址")] = QStringLiteral("西路2号");
        QCOMPARE(after, expected);
        QCOMPARE(prompts_->texts(), QStringList());
    }

    void doubleClickWithoutIntakeFormDoesNothing()
    {
        addCustomer(1, QStringLiteral("张三"), 0, "111");
        open();
        // Row 0 is the only customer, and the window was opened for managing, so there is no form
        // to fill.
        QVERIFY(doubleClickCell(grid(), 0, 1));
        // Gives the event loop a moment, so that a close that was only queued would show in the
        // checks below.
        QTest::qWait(50);
        QVERIFY(window_->isVisible());
        // An accepted dialog would give 1, so the double click has not been taken as a choice
        // either.
        QCOMPARE(window_->result(), 0);
        QCOMPARE(prompts_->texts(), QStringList());
    }

    // The main window's two staff buttons open their windows, and Esc closes each.
    void mainWindowOpensCustomersAndEmployees()
    {
        // The program from init() has to be gone before a second one starts on the same directory.
        // The new one is started by its own start() and gets no scripted prompts.
        program_.reset();
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        QVERIFY(program_->start());
        QWidget* login = nullptr;
        // The condition stores the window as it looks for it. The pointer is null until the window
        // exists, and isVisible() is then not reached.
        QVERIFY(waitFor([&] { return (login = topLevel(QStringLiteral("LoginWindow"))) && login->isVisible(); }));
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), TestInstallation::kAdminPassword);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        QWidget* main = nullptr;
        QVERIFY(waitFor([&] { return (main = topLevel(QStringLiteral("MainWindow"))) && main->isVisible(); }));

        QStringList opened;
        ModalDriver driver;
        const auto escape = [&](QWidget* window) {
            // The title is read before Esc is sent, while the window is sure to be there. The list
            // also records the order in which the two windows came.
            opened << window->windowTitle();
            QTest::keyClick(window, Qt::Key_Escape);
        };
        driver.whenModal(QStringLiteral("CustomerWindow"), escape);
        click(child<QPushButton>(main, QStringLiteral("按钮_客户管理")));
        // Each handler is registered just before the click that opens its window; the first window
        // is closed before the second button is pressed.
        driver.whenModal(QStringLiteral("EmployeeWindow"), escape);
        click(child<QPushButton>(main, QStringLiteral("按钮_员工管理")));
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QCOMPARE(opened, QStringList({QStringLiteral("客户管理"), QStringLiteral("员工管理")}));

        // The login and main windows do not belong to window_, so cleanup() would not remove them.
        // They go here, while the program they work with still exists.
        deleteTopLevelWindows();
    }
};

// Supplies main() with an application object for the widgets. The .moc include must follow the
// class because its Q_OBJECT stands in a .cpp.
QTEST_MAIN(CustomersTest)
#include "tst_customers.moc"
