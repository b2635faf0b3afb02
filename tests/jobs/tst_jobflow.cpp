// The windows of a job's road working together through the program: the part pick from the stock
// into the workbench, the ledger leading back to a job, the board handing a job to the intake form,
// and the main window's reminders opening their lists.
#include "RepairFixture.h"

#include "kit/ModalDriver.h"
#include "shell/MainWindow.h"
#include "ui/ClickLabel.h"

#include <QApplication>
#include <QTimer>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The search starts at row 1, so row 0 can never be a match and a result of 0 is free to mean that
// no row has the text. The comparison is for the whole cell: "YW-1" does not find "YW-17".
int rowWith(DataGrid* grid, int column, const QString& text)
{
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->text(row, column) == text)
            return row;
    return 0;
}

// Covers the same rows as rowWith, from 1 on. A grid with nothing below row 0 gives an empty list,
// which is how a test sees that a window listed no jobs.
QStringList column(DataGrid* grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid->rowCount(); ++row)
        texts << grid->text(row, col);
    return texts;
}

bool rowHas(DataGrid* grid, int row, const QString& text) { return grid->row(row).contains(text); }

// Runs `work` once the current modal window has finished handling the event that opened it.
void later(QWidget* context, std::function<void()> work) { QTimer::singleShot(0, context, std::move(work)); }

} // namespace

// Each test registers its ModalDriver handlers before it opens a window, and a handler registers
// the next one before it triggers the next window. The handlers copy what they saw into locals
// captured by reference, and the comparisons wait until waitUntilIdle has returned and the windows
// are closed. Those locals must therefore be declared in the test itself, not in a handler.
class JobFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The global rows make QTest run every test function below once for each engine row.
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void partPickedFromStockJoinsTheSelectedJob()
    {
        RepairShop shop;
        shop.addJob(Job(1, 1));
        shop.addPart(Part{7, QStringLiteral("皮带"), QStringLiteral("B-2"), 5, 18, 30});
        ModalDriver driver;
        QStringList partCodes;
        QStringList partRow;
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            DataGrid* board = repair->findChild<DataGrid*>(QStringLiteral("检修表格"));
            // The job's row is selected before the stock opens, because the picked part has to
            // join the selected job.
            clickCell(board, board->toModelRow(rowWith(board, 0, QStringLiteral("YW-1"))), 0);
            driver.whenModal(QStringLiteral("PartStockWindow"), [&, repair](QWidget* stock) {
                DataGrid* parts = stock->findChild<DataGrid*>(QStringLiteral("配件表格"));
                const int row = rowWith(parts, 0, QStringLiteral("PJ-7"));
                doubleClickCell(parts, parts->toModelRow(row), 1);
                // This pick changes nothing: it accounts for the single prompt, the single code in
                // the parts grid and the single stored row checked at the end.
                doubleClickCell(parts, parts->toModelRow(row), 1); // the second pick is refused
                stock->close();
                // Both windows have a grid named 配件表格, so this lookup must start from the repair
                // window. It is put off until the stock window has closed, when the workbench can
                // show the part it received.
                later(repair, [&, repair] {
                    DataGrid* used = repair->findChild<DataGrid*>(QStringLiteral("配件表格"));
                    partCodes = column(used, 0);
                    partRow = used->row(1);
                    repair->close();
                });
            });
            // The click is deferred so that this handler returns first; the stock window then
            // opens from the workbench's own event loop, with its handler above already
            // registered.
            later(repair, [repair] { repair->findChild<QPushButton*>(QStringLiteral("超级按钮2"))->click(); });
        });
        shop.program->openRepairWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));

        QCOMPARE(partCodes, QStringList{"PJ-7"});
        // Part 7 was stocked with 5 pieces, bought at 18 and sold at 30. The new line takes over
        // the 30 and the 18 but starts with quantity 0, not 5, and is marked as not yet deducted
        // from the stock.
        QCOMPARE(partRow.mid(0, 8), (QStringList{"PJ-7", "皮带", "B-2", "0", "30", "0", "18", "未扣"}));
        QCOMPARE(shop.prompts->texts(), QStringList{"该配件已经增加过!请勿重复添加!"});
        // The grid could be right while nothing was saved, so the stored row is read as well. The
        // shown 未扣 corresponds to the stored 扣除 of 0.
        const RecordCursor stored = shop.db().query(QStringLiteral("select * from 检修配件 where 业务编号=1"));
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.readText(QStringLiteral("配件编号")), QStringLiteral("7"));
        QCOMPARE(stored.readText(QStringLiteral("价格")), QStringLiteral("30"));
        QCOMPARE(stored.readText(QStringLiteral("进货价")), QStringLiteral("18"));
        QCOMPARE(stored.readText(QStringLiteral("扣除")), QStringLiteral("0"));
        QVERIFY(!visibleTopLevel(QStringLiteral("RepairWindow")));
    }

    void ledgerLeadsBackToExactlyItsJob()
    {
        RepairShop shop;
        // The numbers contain one another on purpose: a search for 17 as a piece of text would
        // list 170 too, and one for 7 would list all three.
        for (qint64 job : {7, 17, 170})
            shop.addJob(Job(job, 4));
        // The entry names its job through 收入类型 and 收入编号.
        QVERIFY(shop.db().write(
            QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工) "
                           "values ('x 17', ?, 0, '张三', 70, '维修业务', '17', '李师傅')"),
            {QDate::currentDate()}));
        ModalDriver driver;
        QStringList listed;
        driver.whenModal(QStringLiteral("LedgerWindow"), [&](QWidget* ledger) {
            DataGrid* grid = ledger->findChild<DataGrid*>(QStringLiteral("高级表格1"));
            const int row = rowWith(grid, 6, QStringLiteral("维修业务"));
            driver.whenModal(QStringLiteral("RepairWindow"), [&, ledger](QWidget* repair) {
                listed = column(repair->findChild<DataGrid*>(QStringLiteral("检修表格")), 0);
                repair->close();
                // The ledger is closed only once the repair window above it is gone and control is
                // back in the ledger's loop.
                later(ledger, [ledger] { ledger->close(); });
            });
            later(ledger, [grid, row] { doubleClickCell(grid, grid->toModelRow(row), 0); });
        });
        shop.program->openLedgerWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(listed, QStringList{"YW-17"});

        // Opened normally afterwards, the board lists by its filters, which leave the completed jobs out.
        QString count;
        // The same program opens the board a second time, so a job number kept from the ledger's
        // call would show here. The list still holds YW-17 from before, so an empty result can
        // only come from this handler.
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            listed = column(repair->findChild<DataGrid*>(QStringLiteral("检修表格")), 0);
            count = repair->findChild<QLabel*>(QStringLiteral("业务_页数"))->text();
            repair->close();
        });
        shop.program->openRepairWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(listed, QStringList());
        QCOMPARE(count, QStringLiteral("共有0条数据"));
    }

    void boardHandsAJobToTheIntakeFormAndShowsTheChange()
    {
        RepairShop shop;
        shop.addJob(Job(5, 0, QStringLiteral("张三")));
        QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 维修机器 = '冰箱' where 业务编号 = 5")));
        ModalDriver driver;
        bool renamedOnBoard = false;
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            DataGrid* board = repair->findChild<DataGrid*>(QStringLiteral("检修表格"));
            driver.whenModal(QStringLiteral("IntakeWindow"), [&, repair, board](QWidget* intake) {
                typeInto(intake->findChild<QLineEdit*>(QStringLiteral("编_姓名")), QStringLiteral("李四"));
                // The button that registers new jobs also saves a change to an existing one; the
                // prompt 修改成功！ checked below tells that the form took the second course.
                intake->findChild<QPushButton*>(QStringLiteral("按钮_登记"))->click();
                intake->close();
                later(repair, [&, repair, board] {
                    // The row is looked up afresh after the form has closed, as the list may have
                    // been loaded again. The test itself triggers no refresh, so the new name must
                    // arrive on the board without one.
                    renamedOnBoard = rowHas(board, rowWith(board, 0, QStringLiteral("YW-5")), QStringLiteral("李四"));
                    repair->close();
                });
            });
            later(repair,
                  [board] { doubleClickCell(board, board->toModelRow(rowWith(board, 0, QStringLiteral("YW-5"))), 0); });
        });
        shop.program->openRepairWindow(nullptr);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(shop.prompts->texts(), QStringList{"修改成功！"});
        QVERIFY(renamedOnBoard);
        QCOMPARE(shop.scalar(QStringLiteral("select 客户名称 from 维修业务 where 业务编号=5")).toString(),
                 QStringLiteral("李四"));
    }

    void mainWindowOpensTheJobWindows()
    {
        RepairShop shop;
        // Jobs 1 and 3 are waiting for collection (state 3) and job 2 is new (state 0), so the
        // reminder's list and the default list have no job in common. The parts do the same for
        // the stock warning: 0 pieces against 9.
        shop.addJob(Job(1, 3));
        shop.addJob(Job(2, 0));
        shop.addJob(Job(3, 3));
        shop.addPart(Part{1, QStringLiteral("低"), QStringLiteral("L"), 0});
        shop.addPart(Part{2, QStringLiteral("够"), QStringLiteral("G"), 9});
        MainWindow main(*shop.program);
        main.countReminders();
        main.show();
        ModalDriver driver;
        QStringList jobs;
        QStringList parts;
        // A handler is registered again for every opening, even of a window seen before.
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            jobs = column(repair->findChild<DataGrid*>(QStringLiteral("检修表格")), 0);
            repair->close();
        });
        QTest::mouseClick(main.findChild<ClickLabel*>(QStringLiteral("标_等待")), Qt::LeftButton);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(jobs, (QStringList{"YW-1", "YW-3"}));

        driver.whenModal(QStringLiteral("PartStockWindow"), [&](QWidget* stock) {
            parts = column(stock->findChild<DataGrid*>(QStringLiteral("配件表格")), 0);
            stock->close();
        });
        QTest::mouseClick(main.findChild<ClickLabel*>(QStringLiteral("标_警戒线")), Qt::LeftButton);
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(parts, QStringList{"PJ-1"});

        // The navigation buttons: registration in mode 1, the board with its default list.
        QString intakeCaption;
        QString intakeNumber;
        driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* intake) {
            intakeCaption = intake->findChild<QPushButton*>(QStringLiteral("按钮_登记"))->text();
            intakeNumber = intake->findChild<QLineEdit*>(QStringLiteral("编_业务编号"))->text();
            intake->close();
        });
        click(main.findChild<QPushButton*>(QStringLiteral("按钮_业务登记")));
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QVERIFY(intakeCaption.startsWith(QStringLiteral("登记")));
        QCOMPARE(intakeNumber, QStringLiteral("YW-4")); // the next job's number
        // The board was last opened from the reminder with YW-1 and YW-3; opened from the
        // navigation it must not keep that selection.
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* repair) {
            jobs = column(repair->findChild<DataGrid*>(QStringLiteral("检修表格")), 0);
            repair->close();
        });
        click(main.findChild<QPushButton*>(QStringLiteral("按钮_维修检测")));
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(jobs, QStringList{"YW-2"}); // the default filters leave out jobs waiting for collection
        // main lives on the stack. With delete-on-close set, closing it would delete an object
        // that the end of this scope destroys as well.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
    }
};

QTEST_MAIN(JobFlowTest)
#include "tst_jobflow.moc"
