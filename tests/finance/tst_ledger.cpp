// The income and expense ledger, driven through the program on a fresh installation.
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "finance/LedgerRules.h"
#include "finance/LedgerStatements.h"
#include "finance/LedgerWindow.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The texts the grid shows for kind 0 and kind 1.
const QString Income = QStringLiteral("收入");
const QString Expense = QStringLiteral("支出");
// These two are stored in 收入类型 and tell where an entry came from; 收入编号 then holds the number of
// the job or part. Entries made by hand have neither.
const QString JobOrigin = QStringLiteral("维修业务");
const QString RestockOrigin = QStringLiteral("配件续货");

// One ledger entry, filled by position, so the order of the fields is part of its use. `kind` is 0
// for income and 1 for expense. Fields left at {} are null strings, which add() stores as NULL.
struct Row {
    QString voucher;
    QDate date;
    int kind;
    QString customer;
    double amount;
    QString origin = {};
    QString number = {};
    QString employee = {};
    QString note = {};
};

// A signed-out program on a fresh installation, with the database open and scripted prompts.
struct Shop {
    // Declared first and so destroyed last: the program works in this directory until it is gone.
    TestInstallation inst;
    std::unique_ptr<Program> program;
    // Owned by the program after setPrompts; this pointer is for reading the recorded prompts and
    // queueing answers, and is valid as long as the program lives.
    ScriptedPrompts* prompts = nullptr;

    Shop()
    {
        program = std::make_unique<Program>(inst.dir());
        prompts = new ScriptedPrompts;
        program->setPrompts(std::unique_ptr<Prompts>(prompts));
    }
    // The order counts, and && stops at the first step that fails. It is separate from the
    // constructor so that a test can check the result with QVERIFY.
    bool open() { return inst.isValid() && program->shop().openStores() && program->shop().openDatabase(); }
    ShopDatabase& db() { return program->database(); }

    // Writes straight to the table, past the window and its checks, which is how tests get shared
    // voucher numbers and unusual kinds. Returns the new row's 编号, or 0 when the insert failed.
    qint64 add(const Row& r)
    {
        // Tells a null string, stored as NULL, from an empty one, stored as an empty text.
        const auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
        if (!db().write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, "
                                       "收入编号, 员工, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {r.voucher, r.date, r.kind, r.customer, r.amount, text(r.origin), text(r.number),
                         text(r.employee), text(r.note)}))
            return 0;
        return db().lastInsertRowId();
    }
    // Counts the whole table, whatever period or kind the window shows.
    qint64 count()
    {
        return db().query(QStringLiteral("select count(*) from 日常收支")).readFirstColumn().toLongLong();
    }
    // Looks up by 编号, since a voucher number can belong to several rows, and reads the database
    // rather than the grid.
    double amountOf(qint64 id)
    {
        return db()
            .query(QStringLiteral("select 金额 from 日常收支 where 编号 = ?"), {id})
            .readDouble(QStringLiteral("金额"));
    }
};

// The ledger as the main window opens it, but shown without a modal loop of its own.
struct Ledger {
    LedgerWindow window;
    explicit Ledger(Program& program) : window(program, ListRequest{}, nullptr)
    {
        window.show();
        // Waits until the window is really on screen, because the tests click into it and check
        // the keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Finds a control by its object name. The names are Chinese literals passed as char*, hence
    // the conversion from UTF-8.
    template <class T = QWidget> T* get(const char* name) { return child<T>(&window, QString::fromUtf8(name)); }
    DataGrid* grid() { return get<DataGrid>("高级表格1"); }
    // Takes QAbstractButton so that it serves the radio buttons of the filters as well as the push
    // buttons.
    bool press(const char* name) { return click(get<QAbstractButton>(name)); }
    // Column `column` of every data row.
    QStringList column(int column)
    {
        // Row 0 of the grid is the header, so the data starts at row 1.
        QStringList texts;
        for (int r = 1; r < grid()->rowCount(); ++r)
            texts << grid()->text(r, column);
        return texts;
    }
    // Shop rows count from 1 because of the header, while clickCell counts data rows from 0:
    // select(2) clicks row 1 there.
    bool select(int shopRow) { return clickCell(grid(), shopRow - 1, 0); }
    bool entryEnabled()
    {
        return get("编辑框_单据编号")->isEnabled() && get("日常日期框")->isEnabled() &&
               get("组合框_客户")->isEnabled() && get("组合框_类型")->isEnabled() && get("编辑框_金额")->isEnabled() &&
               get("编辑框_备注")->isEnabled();
    }
    // Not the same as !entryEnabled(): each of the six controls has to be disabled, so a
    // half-enabled group fails both checks.
    bool entryDisabled()
    {
        return !get("编辑框_单据编号")->isEnabled() && !get("日常日期框")->isEnabled() &&
               !get("组合框_客户")->isEnabled() && !get("组合框_类型")->isEnabled() &&
               !get("编辑框_金额")->isEnabled() && !get("编辑框_备注")->isEnabled();
    }
};

// Takes the amounts as finished texts, so the tests also settle how numbers are written, e.g.
// 120.5 and not 120.50.
QString title(const QString& income, const QString& expense, const QString& net)
{
    return QStringLiteral("日常收支  收入合计:%1元 开支合计:%2元 纯利润:%3").arg(income, expense, net);
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Global data in Qt Test: each test of the class runs once for each engine row, on top of its
    // own rows.
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void offeredVoucherNumber_data();
    void offeredVoucherNumber();
    void titleWithTotals_data();
    void titleWithTotals();

    void monthFilterAndTitleTotals();
    void todayIsOnlyToday();
    void kindFilters_data();
    void kindFilters();
    void expenseInRedAndNegativeProfit();
    void newOffersNumberAndRefusesDuplicate();
    void newEntryChecks_data();
    void newEntryChecks();
    void deleteAsksAndLeavesTitleUntilReload();
    void sharedVoucherNumberActsOnPickedRow();
    void entryModeLastsForTheRun();
    void modifyWithoutShownEntryFails();
    void failedWritesSaySoAndChangeNothing();
    void doubleClickOpensExactlyThatJob();
    void employeeListFromItsRequest();
    void printOpensPreview();
    void customerBoxOffersEveryCustomer();
};

// The number is the date without leading zeros, then "-0", then the count of entries. The 0 is a
// fixed part and no padding: 11 gives -011, 0 gives -00 and 250 gives -0250.
void TestLedger::offeredVoucherNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("offered");
    QTest::newRow("twelfth entry") << QDate(2024, 3, 5) << qint64(11) << QStringLiteral("2024-3-5-011");
    QTest::newRow("first entry") << QDate(2013, 1, 5) << qint64(0) << QStringLiteral("2013-1-5-00");
    QTest::newRow("hundreds") << QDate(2024, 12, 31) << qint64(250) << QStringLiteral("2024-12-31-0250");
}

void TestLedger::offeredVoucherNumber()
{
    QFETCH(QDate, date);
    QFETCH(qint64, count);
    QFETCH(QString, offered);
    // Qualified because the test method of the same name hides the function here.
    QCOMPARE(qinghe::offeredVoucherNumber(date, count), offered);
}

void TestLedger::titleWithTotals_data()
{
    QTest::addColumn<double>("income");
    QTest::addColumn<double>("expense");
    QTest::addColumn<QString>("expected");
    QTest::newRow("profit") << 300.0 << 120.5 << title("300", "120.5", "179.5");
    QTest::newRow("loss") << 10.0 << 60.0 << title("10", "60", "-50");
    QTest::newRow("nothing") << 0.0 << 0.0 << title("0", "0", "0");
    // 0.1 + 0.2 is slightly more than 0.3 as a double, and the title must not show that remainder.
    QTest::newRow("cents add up") << 0.1 + 0.2 << 0.0 << title("0.3", "0", "0.3");
}

void TestLedger::titleWithTotals()
{
    QFETCH(double, income);
    QFETCH(double, expense);
    QFETCH(QString, expected);
    QCOMPARE(ledgerTitle(income, expense), expected);
}

// The four rows share month and year, the year alone, or the month alone with the first two, so a
// filter that forgets the year or the month lists a row too many.
void TestLedger::monthFilterAndTitleTotals()
{
    Shop shop;
    QVERIFY(shop.open());
    shop.add({"2023-3-15-00", QDate(2023, 3, 15), 0, "王", 300});
    shop.add({"2023-3-20-01", QDate(2023, 3, 20), 1, "李", 120.5});
    shop.add({"2023-2-28-02", QDate(2023, 2, 28), 0, "赵", 1000});
    shop.add({"2022-3-15-03", QDate(2022, 3, 15), 0, "钱", 50});

    Ledger ledger(*shop.program);
    // Both are checked at once because period and kind are two separate groups of choices.
    QVERIFY(ledger.get<QRadioButton>("本月")->isChecked());
    QVERIFY(ledger.get<QRadioButton>("全部")->isChecked());
    QCOMPARE(ledger.get<QDateEdit>("日常日期框1")->date(), QDate::currentDate());
    // The window opens on the current month, and the rows date from 2022 and 2023.
    QCOMPARE(ledger.grid()->dataRowCount(), 0);
    QCOMPARE(ledger.window.windowTitle(), title("0", "0", "0"));
    QVERIFY(ledger.entryDisabled());
    QCOMPARE(ledger.window.size(), QSize(602, 472));

    // A new month in the picker counts only from the next click on a period.
    ledger.get<QDateEdit>("日常日期框1")->setDate(QDate(2023, 3, 1));
    QCOMPARE(ledger.grid()->dataRowCount(), 0);
    QVERIFY(ledger.press("本月"));
    // March 2022 stays out: the month filter compares the year too.
    QCOMPARE(ledger.column(0), QStringList({"2023-3-15-00", "2023-3-20-01"}));
    QCOMPARE(ledger.column(1), QStringList({"2023年3月15日", "2023年3月20日"}));
    QCOMPARE(ledger.column(2), QStringList({Income, Expense}));
    QCOMPARE(ledger.column(4), QStringList({"300", "120.5"}));
    QCOMPARE(ledger.window.windowTitle(), title("300", "120.5", "179.5"));

    QVERIFY(ledger.press("今年"));
    // The February entry comes last although its date is the earliest; the list follows the order
    // of entry. Income is now 300 + 1000, and the row of 2022 is still left out.
    QCOMPARE(ledger.column(0), QStringList({"2023-3-15-00", "2023-3-20-01", "2023-2-28-02"}));
    QCOMPARE(ledger.window.windowTitle(), title("1300", "120.5", "1179.5"));

    // Grid columns as the shop knows them: 业务编号 hidden, widths kept or wider where a value needs it.
    DataGrid* grid = ledger.grid();
    QCOMPARE(grid->headerText(8), QStringLiteral("业务编号"));
    // The column keeps its place and stays readable by index; it is merely not shown.
    QVERIFY(grid->isColumnHidden(8));
    QVERIFY(grid->columnWidth(1) >= 90);
    QVERIFY(grid->columnWidth(2) >= 40);
    // A settlement's date with its time shows with its year: the view's own measure fits the column.
    grid->setText(1, 1, QStringLiteral("2023年12月27日23时59分59秒"));
    QVERIFY(grid->columnWidth(1) >= grid->sizeHintForColumn(1));
    QVERIFY(grid->columnWidth(2) >= grid->sizeHintForColumn(2));
}

// The amounts double from row to row, so a wrong total in the title tells which rows slipped in:
// 30, for example, would be today plus last month.
void TestLedger::todayIsOnlyToday()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    shop.add({"today", today, 0, "王", 10});
    // The same day of other months and years (the 31st falls back to the month's last day).
    shop.add({"last month", today.addMonths(-1), 0, "王", 20});
    shop.add({"next month", today.addMonths(1), 0, "王", 40});
    shop.add({"last year", today.addYears(-1), 0, "王", 80});
    shop.add({"yesterday", today.addDays(-1), 0, "王", 160});

    Ledger ledger(*shop.program);
    QVERIFY(ledger.press("今天"));
    QCOMPARE(ledger.column(0), QStringList({"today"}));
    QCOMPARE(ledger.window.windowTitle(), title("10", "0", "10"));
}

// The expected notes are in the order of entry. A filter by kind takes in entries with an origin
// as well, so 收入 lists the job and 支出 the creation and the restock.
void TestLedger::kindFilters_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("全部") << "全部" << QStringList({"manual in", "manual out", "job", "creation", "restock"});
    QTest::newRow("收入") << "收入" << QStringList({"manual in", "job"});
    QTest::newRow("支出") << "支出" << QStringList({"manual out", "creation", "restock"});
    QTest::newRow("业务") << "业务收入" << QStringList({"job"});
    QTest::newRow("续货: creation and restock") << "续货支出" << QStringList({"creation", "restock"});
}

// Compares notes rather than voucher numbers, because the creation and the restock of part 7 share
// one number.
void TestLedger::kindFilters()
{
    QFETCH(QString, button);
    QFETCH(QStringList, notes);
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    const QString day = dateLiteral(today);
    // Rows as the program writes them: settlement, creation of part 7 and its restock the same day.
    shop.add({day + "-00", today, 0, "王", 100, {}, {}, {}, "manual in"});
    shop.add({day + "-01", today, 1, "李", 30, {}, {}, {}, "manual out"});
    shop.add({day + " 17", today, 0, "赵", 80, JobOrigin, "17", "张师傅", "job"});
    shop.add({day + " 7", today, 1, "无", 50, RestockOrigin, "7", "刘", "creation"});
    shop.add({day + " 7", today, 1, "无", 25, RestockOrigin, "7", "刘", "restock"});
    // A year old, so it stays out even under 全部: choosing a kind does not lift the period, which
    // is still the current month.
    shop.add({day + "-02", today.addYears(-1), 1, "无", 25, RestockOrigin, "7", "刘", "old restock"});

    Ledger ledger(*shop.program);
    QVERIFY(ledger.press(qPrintable(button)));
    QCOMPARE(ledger.column(5), notes);
}

void TestLedger::expenseInRedAndNegativeProfit()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    shop.add({"a", today, 0, "王", 10});
    shop.add({"b", today, 1, "李", 60});
    shop.add({"c", today, 7, "李", 5}); // a kind of its own counts as expense

    Ledger ledger(*shop.program);
    // The unknown kind 7 has no text of its own, but is coloured and added up like an expense: 60
    // + 5 = 65, and 10 - 65 = -55.
    QCOMPARE(ledger.column(2), QStringList({Income, Expense, QString()}));
    // Grid rows count from 1 here, the header being row 0.
    QCOMPARE(ledger.grid()->foreground(1, 2), QColor(0x00, 0x80, 0x80));
    QCOMPARE(ledger.grid()->foreground(2, 2), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(ledger.grid()->foreground(3, 2), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(ledger.window.windowTitle(), title("10", "65", "-55"));
}

// Follows one entry from the offered number through saving to a second attempt with the same
// number. 按钮_增加 starts a new entry and 按钮_增加1 saves it.
void TestLedger::newOffersNumberAndRefusesDuplicate()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    shop.add({"x", today, 0, "王", 10});
    shop.add({"y", today, 1, "李", 20});

    Ledger ledger(*shop.program);
    auto* voucher = ledger.get<QLineEdit>("编辑框_单据编号");
    // Two entries are stored, so the offered number ends in "-0" and 2.
    const QString offered = dateLiteral(today) + "-02";
    QVERIFY(ledger.press("按钮_增加"));
    QVERIFY(ledger.entryEnabled());
    QCOMPARE(voucher->text(), offered);
    // A second press offers the same number, because the offer depends on what is stored and
    // nothing has been saved yet.
    QVERIFY(ledger.press("按钮_增加"));
    QCOMPARE(voucher->text(), offered);

    // Quotes are stored as typed; the amount is a number; the date and kind come from the controls.
    QVERIFY(typeInto(ledger.get("组合框_客户"), "O'Neil \"老王\""));
    QVERIFY(pick(ledger.get<QComboBox>("组合框_类型"), Expense));
    QVERIFY(typeInto(ledger.get("编辑框_金额"), "12.5"));
    QVERIFY(typeInto(ledger.get("编辑框_备注"), "'; drop table 日常收支; --"));
    ledger.get<QDateEdit>("日常日期框")->setDate(today);
    // Typed with spaces around it; the query below finds the entry under the exact number, so they
    // were removed before saving.
    QVERIFY(typeInto(voucher, "  " + offered + " "));
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"添加成功"}));
    QVERIFY(ledger.entryDisabled());

    RecordCursor saved =
        shop.db().query(QStringLiteral("select * from 日常收支 where 单据编号 = ?"), {offered}); // trimmed
    QCOMPARE(saved.rowCount(), 1);
    QCOMPARE(saved.readString(QStringLiteral("客户")), QStringLiteral("O'Neil \"老王\""));
    QCOMPARE(saved.readString(QStringLiteral("备注")), QStringLiteral("'; drop table 日常收支; --"));
    QCOMPARE(saved.readInteger(QStringLiteral("类型")), 1);
    QCOMPARE(saved.readDouble(QStringLiteral("金额")), 12.5);
    // An entry made by hand is stored with its day at midnight, not with the time of saving.
    QCOMPARE(saved.readDateTime(QStringLiteral("日期")), QDateTime(today, QTime(0, 0)));
    // No origin, so the filters 业务收入 and 续货支出 have nothing to match on it.
    QVERIFY(saved.isNull(QStringLiteral("收入类型")));
    QCOMPARE(ledger.column(0), QStringList({"x", "y", offered}));
    // The list was loaded again after saving: expenses are 20 + 12.5 = 32.5, and 10 - 32.5 =
    // -22.5.
    QCOMPARE(ledger.window.windowTitle(), title("10", "32.5", "-22.5"));
    // Row 1 becomes current and is shown.
    QCOMPARE(ledger.grid()->currentShopRow(), 1);
    QCOMPARE(voucher->text(), QStringLiteral("x"));

    // The number just saved is offered no more, and typing it again is refused.
    shop.prompts->clear();
    QVERIFY(ledger.press("按钮_增加"));
    // Three entries are stored now, so the offer moves on to "-03".
    QCOMPARE(voucher->text(), dateLiteral(today) + "-03");
    QVERIFY(typeInto(voucher, offered));
    QVERIFY(typeInto(ledger.get("组合框_客户"), "王"));
    QVERIFY(pick(ledger.get<QComboBox>("组合框_类型"), Income));
    QVERIFY(typeInto(ledger.get("编辑框_金额"), "5"));
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"单据名重复,请重新输入!"}));
    QCOMPARE(shop.count(), 3);
    // After a refusal in new mode the controls stay enabled, so the number can be corrected and
    // saved again.
    QVERIFY(ledger.entryEnabled());
    // Stored by another copy of the program after the check: the statement refuses it as well.
    QVERIFY(!LedgerStatements(shop.db()).insert({offered, today, 0, QStringLiteral("王"), 5, QString()}));
    QCOMPARE(shop.count(), 3);
}

// `emptied` is the object name of the control left empty. The exception is ".", which stands for
// an amount box holding just a point: not empty, but no number either.
void TestLedger::newEntryChecks_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    QTest::newRow("voucher") << "编辑框_单据编号"
                             << "单据编号不能为空!";
    QTest::newRow("amount") << "编辑框_金额"
                            << "收入金额不能为空!";
    QTest::newRow("amount without digits") << "."
                                           << "收入金额不能为空!";
    QTest::newRow("customer") << "组合框_客户"
                              << "客户不能为空!";
    QTest::newRow("kind") << "组合框_类型"
                          << "类型不能为空!";
}

// Fills everything except the control of the row, so exactly one check can object, and that one
// has to name its field and move the focus there.
void TestLedger::newEntryChecks()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    Shop shop;
    QVERIFY(shop.open());
    Ledger ledger(*shop.program);
    QVERIFY(ledger.press("按钮_增加"));
    if (emptied != "组合框_客户")
        QVERIFY(typeInto(ledger.get("组合框_客户"), "王"));
    if (emptied != "组合框_类型")
        QVERIFY(pick(ledger.get<QComboBox>("组合框_类型"), Income));
    if (emptied == ".")
        QVERIFY(typeInto(ledger.get("编辑框_金额"), "."));
    else if (emptied != "编辑框_金额")
        QVERIFY(typeInto(ledger.get("编辑框_金额"), "8"));
    // 按钮_增加 has filled in the offered number, so this box must be emptied explicitly, whereas the
    // others are simply left alone.
    if (emptied == "编辑框_单据编号")
        QVERIFY(typeInto(ledger.get("编辑框_单据编号"), ""));

    QVERIFY(ledger.press("按钮_增加1"));
    // Comparing the whole list also shows that no second message followed.
    QCOMPARE(shop.prompts->texts(), QStringList({message}));
    QCOMPARE(shop.count(), 0);
    QVERIFY(ledger.entryEnabled());
    const QString focused = emptied == "." ? QStringLiteral("编辑框_金额") : emptied;
    QWidget* focus = ledger.get(qPrintable(focused));
    // An editable combo box passes the focus to the line edit inside it, so a focused descendant
    // counts too.
    QVERIFY(focus->hasFocus() || focus->isAncestorOf(QApplication::focusWidget()));
}

void TestLedger::deleteAsksAndLeavesTitleUntilReload()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    shop.add({"keep", today, 0, "王", 10});
    // The row id is kept to check later that precisely this row is gone.
    const qint64 gone = shop.add({"gone", today, 1, "李", 4});

    Ledger ledger(*shop.program);
    const QString before = title("10", "4", "6");
    QCOMPARE(ledger.window.windowTitle(), before);

    // Nothing selected: nothing asked.
    QVERIFY(ledger.press("按钮_删除"));
    QVERIFY(shop.prompts->records().isEmpty());

    // Cancel keeps the row.
    QVERIFY(ledger.select(2));
    // Applies to the next question. The second deletion below queues nothing and goes ahead, so an
    // unqueued question is answered with yes.
    shop.prompts->queueAnswer(false);
    QVERIFY(ledger.press("按钮_删除"));
    QCOMPARE(shop.count(), 2);
    const PromptRecord question = shop.prompts->last();
    QCOMPARE(question.kind, PromptRecord::Kind::Ask);
    QCOMPARE(question.text, QStringLiteral("你确定要删除【gone】这条记录吗？"));
    QCOMPARE(question.title, QStringLiteral("删除提示"));
    QCOMPARE(question.icon, Prompts::Icon::Question);

    shop.prompts->clear();
    QVERIFY(ledger.press("按钮_增加")); // deleting disables the entry controls again
    QVERIFY(ledger.select(2));
    QVERIFY(ledger.press("按钮_删除"));
    QVERIFY(ledger.entryDisabled());
    QCOMPARE(shop.prompts->texts(), QStringList({"你确定要删除【gone】这条记录吗？", "删除成功"}));
    QCOMPARE(shop.count(), 1);
    // Asks the database by row id, independently of what the grid shows.
    QVERIFY(shop.db().query(QStringLiteral("select * from 日常收支 where 编号 = ?"), {gone}).isEOF());
    QCOMPARE(ledger.column(0), QStringList({"keep"}));
    // The row has left the grid, but the title still counts its 4; the totals are worked out anew
    // when a period is pressed.
    QCOMPARE(ledger.window.windowTitle(), before);

    QVERIFY(ledger.press("本月"));
    QCOMPARE(ledger.window.windowTitle(), title("10", "0", "10"));
}

// Voucher numbers are not unique, so showing, changing and deleting must go by the picked row
// itself. The amounts 100 and 40 tell the two rows apart.
void TestLedger::sharedVoucherNumberActsOnPickedRow()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    const QString voucher = dateLiteral(today) + " 7";
    // Part 7 restocked twice the same day: two rows, one voucher number.
    const qint64 first = shop.add({voucher, today, 1, "无", 100, RestockOrigin, "7", "刘"});
    const qint64 second = shop.add({voucher, today, 1, "无", 40, RestockOrigin, "7", "刘"});

    {
        Ledger ledger(*shop.program);
        auto* amount = ledger.get<QLineEdit>("编辑框_金额");
        // Goes from row 2 to row 1 and back, since a lookup by voucher number would show the same
        // amount each time.
        QVERIFY(ledger.select(2));
        QCOMPARE(amount->text(), QStringLiteral("40"));
        QVERIFY(ledger.select(1));
        QCOMPARE(amount->text(), QStringLiteral("100"));
        QVERIFY(ledger.select(2));
        QCOMPARE(amount->text(), QStringLiteral("40"));

        QVERIFY(ledger.press("按钮_修改"));
        QVERIFY(ledger.entryEnabled());
        QVERIFY(typeInto(amount, "45"));
        QVERIFY(typeInto(ledger.get("编辑框_备注"), "改过"));
        QVERIFY(ledger.press("按钮_增加1"));
        QCOMPARE(shop.prompts->texts(), QStringList({"修改成功"}));
        QVERIFY(ledger.entryDisabled());
        // The other row with the same number must keep its amount; an update by voucher number
        // would have changed both.
        QCOMPARE(shop.amountOf(first), 100.0);
        QCOMPARE(shop.amountOf(second), 45.0);
        QCOMPARE(ledger.column(4), QStringList({"100", "45"}));
        // Unlike after deleting, the title is right at once: 100 + 45 = 145 in expenses.
        QCOMPARE(ledger.window.windowTitle(), title("0", "145", "-145"));

        shop.prompts->clear();
        QVERIFY(ledger.select(1));
        // Now the first row goes while the second, with its changed amount, stays.
        QVERIFY(ledger.press("按钮_删除"));
        QCOMPARE(shop.prompts->texts().last(), QStringLiteral("删除成功"));
        QCOMPARE(shop.count(), 1);
        QCOMPARE(shop.amountOf(second), 45.0);
        QCOMPARE(ledger.column(4), QStringList({"45"}));
    }

    // The entry mode outlives the window: opened again, 保存 still changes the shown entry.
    shop.prompts->clear();
    // The earlier window was destroyed at the end of the block above, so the mode can only have
    // been kept outside it.
    Ledger again(*shop.program);
    QVERIFY(again.select(1));
    QCOMPARE(again.get<QLineEdit>("编辑框_备注")->text(), QStringLiteral("改过"));
    QVERIFY(again.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"修改成功"}));
    QCOMPARE(shop.count(), 1);
}

// 修改 in one opening holds in the next; another run of the program starts new.
void TestLedger::entryModeLastsForTheRun()
{
    // 保存 with empty boxes names the first box its mode checks: the voucher when new, the amount when modifying.
    const auto saveSays = [](Shop& shop) {
        // Opens a window of its own for each call, so that the mode found is what the program kept
        // and not the state of an open window.
        Ledger ledger(*shop.program);
        // Cleared after opening, so the result holds just what saving says.
        shop.prompts->clear();
        ledger.press("按钮_增加1");
        return shop.prompts->texts();
    };
    Shop first;
    QVERIFY(first.open());
    QCOMPARE(saveSays(first), QStringList({"单据编号不能为空!"}));
    {
        // 修改 is pressed and the window closed without saving; the press alone sets the mode.
        Ledger ledger(*first.program);
        QVERIFY(ledger.press("按钮_修改"));
    }
    QCOMPARE(saveSays(first), QStringList({"收入金额不能为空!"}));
    // Asked twice, because the refused save must not set the mode back either.
    QCOMPARE(saveSays(first), QStringList({"收入金额不能为空!"}));

    // A second program in the same process, while the first still exists: the mode belongs to the
    // program object and is not shared between them.
    Shop second;
    QVERIFY(second.open());
    QCOMPARE(saveSays(second), QStringList({"单据编号不能为空!"}));
}

void TestLedger::modifyWithoutShownEntryFails()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    const qint64 id = shop.add({"x", today, 0, "王", 10});

    Ledger ledger(*shop.program);
    // 新建 then 修改: no entry is shown, so there is nothing to change, and the typed number must
    // not pick a row either.
    QVERIFY(ledger.press("按钮_增加"));
    QVERIFY(ledger.press("按钮_修改"));
    QVERIFY(typeInto(ledger.get("编辑框_单据编号"), "x"));
    QVERIFY(typeInto(ledger.get("组合框_客户"), "李"));
    QVERIFY(pick(ledger.get<QComboBox>("组合框_类型"), Expense));
    // Every box is now filled in correctly, so the failure can come only from the missing entry
    // and not from one of the checks.
    QVERIFY(typeInto(ledger.get("编辑框_金额"), "99"));
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"修改失败"}));
    // Entry "x" exists and its number was typed, yet its amount has not changed.
    QCOMPARE(shop.amountOf(id), 10.0);

    // A check in modify mode disables the entry controls too.
    shop.prompts->clear();
    QVERIFY(ledger.select(1));
    QVERIFY(ledger.press("按钮_修改"));
    QVERIFY(typeInto(ledger.get("编辑框_金额"), ""));
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"收入金额不能为空!"}));
    // Differs from new mode, where a refused entry leaves the controls enabled.
    QVERIFY(ledger.entryDisabled());
    QCOMPARE(shop.amountOf(id), 10.0);
}

// Covers adding, changing and deleting in turn. After each failure the table and the grid must
// still show the old state.
void TestLedger::failedWritesSaySoAndChangeNothing()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    const qint64 id = shop.add({"x", today, 0, "王", 10});
    Ledger ledger(*shop.program);

    QVERIFY(ledger.press("按钮_增加"));
    QVERIFY(typeInto(ledger.get("组合框_客户"), "李"));
    QVERIFY(pick(ledger.get<QComboBox>("组合框_类型"), Income));
    QVERIFY(typeInto(ledger.get("编辑框_金额"), "7"));
    // Set after the boxes are filled and immediately before the press, so that the failure meets
    // the write of this save and no earlier statement.
    shop.db().failExecuteAfter(0);
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"添加失败"}));
    QCOMPARE(shop.count(), 1);
    QCOMPARE(ledger.column(0), QStringList({"x"}));

    shop.prompts->clear();
    QVERIFY(ledger.select(1));
    QVERIFY(ledger.press("按钮_修改"));
    QVERIFY(typeInto(ledger.get("编辑框_金额"), "99"));
    shop.db().failExecuteAfter(0);
    QVERIFY(ledger.press("按钮_增加1"));
    QCOMPARE(shop.prompts->texts(), QStringList({"修改失败"}));
    QCOMPARE(shop.amountOf(id), 10.0);
    QCOMPARE(ledger.column(4), QStringList({"10"}));

    shop.prompts->clear();
    shop.db().failExecuteAfter(0);
    QVERIFY(ledger.press("按钮_删除"));
    // Just the last text is compared, because the question about deleting comes before it.
    QCOMPARE(shop.prompts->texts().last(), QStringLiteral("删除失败"));
    QCOMPARE(shop.count(), 1);
    QCOMPARE(ledger.column(0), QStringList({"x"}));
}

// Jobs 170 and 7 are decoys: 170 would show up if 17 were matched as part of a text, and 7 is the
// number in the restock entry, which means a part and not a job.
void TestLedger::doubleClickOpensExactlyThatJob()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    for (int job : {17, 170, 7})
        QVERIFY(shop.db().write(QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) values (?, ?, 4)"),
                                {job, QStringLiteral("客户%1").arg(job)}));
    shop.add({dateLiteral(today) + " 7", today, 1, "无", 30, RestockOrigin, "7", "刘"});
    shop.add({dateLiteral(today) + " 17", today, 0, "客户17", 80, JobOrigin, "17", "张师傅"});

    Ledger ledger(*shop.program);
    ModalDriver driver;
    // Shorter than the wait of 500 below, so a window that opens by mistake is noticed before the
    // check.
    driver.setUnexpectedGraceMs(300);

    // A restock row opens nothing.
    QVERIFY(doubleClickCell(ledger.grid(), 0, 0));
    QTest::qWait(500);
    QVERIFY2(driver.done(), qPrintable(driver.report()));

    // The board lists exactly the entry's job, and leaves its count label alone as for any preset list.
    QStringList jobs;
    // Starts with a text the label will not have, so the empty string expected at the end proves
    // that the handler ran and read it.
    QString count = QStringLiteral("unset");
    driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* board) {
        auto* grid = child<DataGrid>(board, QStringLiteral("检修表格"));
        for (int r = 1; grid && r < grid->rowCount(); ++r)
            jobs << grid->text(r, 0);
        count = child<QLabel>(board, QStringLiteral("业务_页数"))->text();
        // The board is modal, so the double-click does not come back until it is closed.
        board->close();
    });
    // Row 1 is the settlement. The click lands in column 3, away from the voucher number, because
    // the whole row stands for the entry.
    QVERIFY(doubleClickCell(ledger.grid(), 1, 3));
    QVERIFY(driver.waitUntilIdle());
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(jobs, QStringList({"YW-17"}));
    QCOMPARE(count, QString());
}

void TestLedger::employeeListFromItsRequest()
{
    Shop shop;
    QVERIFY(shop.open());
    const QDate today = QDate::currentDate();
    shop.add({"a", today, 0, "王", 80, JobOrigin, "1", "张师傅"});
    shop.add({"b", today, 1, "无", 30, RestockOrigin, "7", "李师傅"});
    // Outside the current month, yet expected in the list: a window opened with a request shows
    // what the request selects and applies no period.
    shop.add({"c", QDate(2019, 6, 1), 0, "赵", 120, JobOrigin, "2", "张师傅"});
    shop.add({"d", today, 1, "无", 5, RestockOrigin, "8", "张师傅"});

    // As the employee window asks for one employee's entries, of every date.
    const ListRequest request = ListRequest::runStatement(
        {QStringLiteral("日常收支"), Condition::test(QStringLiteral("员工 = ?"), {QStringLiteral("张师傅")}), {}});
    QStringList listed;
    QString shownTitle;
    ModalDriver driver;
    // Registered before the window is opened, since openLedgerWindow returns only after the window
    // has been closed.
    driver.whenModal(QStringLiteral("LedgerWindow"), [&](QWidget* window) {
        auto* grid = child<DataGrid>(window, QStringLiteral("高级表格1"));
        for (int r = 1; grid && r < grid->rowCount(); ++r)
            listed << grid->text(r, 0);
        shownTitle = window->windowTitle();
        // Closes through the window's own button, which ends the modal loop and thereby checks
        // that button as well.
        click(child<QAbstractButton>(window, QStringLiteral("按钮_关闭")));
    });
    shop.program->openLedgerWindow(nullptr, request);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(listed, QStringList({"a", "c", "d"}));
    // The totals cover the requested rows alone: 80 + 120 = 200 of income and 5 of expense. The 30
    // of the other employee is not in them.
    QCOMPARE(shownTitle, title("200", "5", "195"));
}

void TestLedger::printOpensPreview()
{
    Shop shop;
    QVERIFY(shop.open());
    shop.add({"a", QDate::currentDate(), 0, "王", 80});
    Ledger ledger(*shop.program);
    ModalDriver driver;
    driver.whenModal(
        QStringLiteral("PrintPreview"), [](QWidget* preview) { preview->close(); }, 15000);
    // Despite its name this is the print button; deleting is 按钮_删除.
    QVERIFY(ledger.press("按钮_删除1"));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

void TestLedger::customerBoxOffersEveryCustomer()
{
    Shop shop;
    QVERIFY(shop.open());
    const QStringList names{"王一", "李二", "O'Neil", "赵四"};
    // The order of these inserts decides the expected list, which is its reverse.
    for (const QString& name : names)
        QVERIFY(shop.db().write(QStringLiteral("insert into 客户管理 (姓名) values (?)"), {name}));
    Ledger ledger(*shop.program);
    auto* box = ledger.get<QComboBox>("组合框_客户");
    // Every customer, the newest first, and none chosen.
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    QCOMPARE(offered, QStringList({"赵四", "O'Neil", "李二", "王一"}));
    // Index -1 keeps the first customer from being saved by accident when nobody was chosen, and
    // lets the check for an empty customer work.
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QString());
    // Picking one from the list puts it in the box.
    QVERIFY(ledger.press("按钮_增加"));
    // Index 2 counts from the newest: 赵四, O'Neil, 李二.
    box->setCurrentIndex(2);
    QCOMPARE(box->currentText(), QStringLiteral("李二"));
}

QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
