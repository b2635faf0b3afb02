// The job board, the ledger and the parts stock handed to a spreadsheet: each window's list as a
// CSV file equals its grid as shown, numbers as plain numbers.
#include "RepairFixture.h"
#include "finance/LedgerWindow.h"
#include "kit/PythonCsv.h"
#include "masterdata/PartStockWindow.h"

#include <QAction>
#include <QTemporaryDir>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The grid as a spreadsheet should get it: the visible columns, cells as shown, except that number
// columns give the number they hold.
QList<QStringList> expectedRows(DataGrid& grid)
{
    // Columns are gathered by visibility first, so the header and the cells below use the same
    // list. A column hidden in the grid is therefore expected to be missing from the file
    // altogether, not left blank.
    QList<int> columns;
    for (int column = 0; column < grid.columnCount(); ++column)
        if (!grid.isColumnHidden(column))
            columns.append(column);
    QList<QStringList> rows;
    QStringList header;
    for (int column : columns)
        header << grid.headerText(column);
    rows << header;
    // Row 0 is the grid's header row, already added through headerText, so the data starts at 1.
    for (int row = 1; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column : columns) {
            const bool number = grid.gridModel()->columnKind(column) != DataGrid::ColumnKind::Text;
            cells << (number ? grid.text(row, column) : grid.displayText(row, column));
        }
        rows << cells;
    }
    return rows;
}

} // namespace

// The exported files go to one temporary directory that lives as long as the test object. The two
// parts rows use the same file name, so the later one exports over the earlier file.
class ListExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir out_;

    // Exports the grid through its context menu, as the user does, and reads the file back.
    static QList<QStringList> exportThroughMenu(RepairShop& shop, DataGrid* grid, const QString& file)
    {
        // The file answer is queued before the action is triggered, because the outcome is read as
        // soon as trigger() returns.
        shop.prompts->queueFile(file);
        QAction* action = grid->csvExportAction();
        if (!action) {
            // QVERIFY expands to a bare return, which a function returning a list cannot use. The
            // failure is recorded here and the caller gets an empty list.
            failTest(QStringLiteral("%1 offers no export").arg(grid->objectName()));
            return {};
        }
        action->trigger();
        if (shop.prompts->last().title != QStringLiteral("导出成功"))
            failTest(QStringLiteral("export said: %1").arg(shop.prompts->last().text));
        return readCsvWithPython(file);
    }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void boardEqualsTheGrid()
    {
        RepairShop shop;
        // The texts hold what CSV has to quote: a comma, double quotes and, in the address below,
        // a line break inside one cell.
        shop.addJob(Job{12, 0, QStringLiteral("王,小二")});
        shop.addJob(Job{13, 1, QStringLiteral("他说\"修好了\"")});
        shop.addJob(Job{14, 4, QStringLiteral("赵六"), QStringLiteral("李师傅"), QStringLiteral("电话")});
        QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 地址=? where 业务编号=12"),
                                {QStringLiteral("杭州市西湖区，文三路 8 号\r\n3 楼")}));
        shop.open();
        DataGrid* board = shop.board();
        // The finished job shows only when its box is ticked.
        click(shop.box(QStringLiteral("选以完工")));
        // The header row plus three jobs.
        QCOMPARE(board->rowCount(), 4);

        const QString file = out_.filePath(QStringLiteral("board.csv"));
        const QList<QStringList> read = exportThroughMenu(shop, board, file);
        // QCOMPARE leaves the test on a mismatch, so the fixed indexes below are reached only when
        // the file has the grid's rows and columns.
        QCOMPARE(read, expectedRows(*board));
        QCOMPARE(read[1][0], QStringLiteral("YW-12"));
        QCOMPARE(read[1][1], QStringLiteral("等待处理"));
        QCOMPARE(read[1][3], QStringLiteral("王,小二"));
        QCOMPARE(read[1][13], QStringLiteral("杭州市西湖区，文三路 8 号\r\n3 楼"));
        QCOMPARE(read[2][3], QStringLiteral("他说\"修好了\""));
        // The parsed header matched the grid without a BOM, so only the raw bytes can show that
        // one was written.
        QVERIFY(csvBytes(file).startsWith("\xEF\xBB\xBF\xE4\xB8\x9A")); // BOM, then "业务编号"
    }

    void ledgerAndPartsEqualTheirGrids_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("showPurchasePrice");
        QTest::newRow("ledger") << QStringLiteral("LedgerWindow") << false;
        QTest::newRow("parts with purchase prices") << QStringLiteral("PartStockWindow") << true;
        QTest::newRow("parts, purchase prices hidden") << QStringLiteral("PartStockWindow") << false;
    }

    void ledgerAndPartsEqualTheirGrids()
    {
        QFETCH(QString, window);
        QFETCH(bool, showPurchasePrice);
        RepairShop shop;
        shop.program->showPurchasePrice = showPurchasePrice;
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        // The amount -35 starts with a sign yet must come out unchanged: only the remark "=1+1"
        // gets a different expectation below.
        QVERIFY(shop.db().write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 备注) values "
                                               "('2024-3-5-01', ?, 0, '王,小二', 120.5, '换\"压缩机\"'), "
                                               "('2024-3-5-02', ?, 1, '供货商', -35, '=1+1')"),
                                {today, today}));
        shop.addPart(Part{7, QStringLiteral("电容,47uF"), QStringLiteral("CD-\"1\""), 4, 2.25, 3.5});
        shop.addPart(Part{8, QStringLiteral("压缩机"), QStringLiteral("YS-1"), 2, 180, 260});

        // Declared after the shop, so the window is destroyed before the program it refers to. The
        // grid pointer is found inside the dialog and must not be used after it.
        std::unique_ptr<QDialog> dialog;
        DataGrid* grid = nullptr;
        if (window == QStringLiteral("LedgerWindow")) {
            dialog = std::make_unique<LedgerWindow>(*shop.program, ListRequest{}, nullptr);
            grid = child<DataGrid>(dialog.get(), QStringLiteral("高级表格1"));
        } else {
            dialog = std::make_unique<PartStockWindow>(*shop.program, ListRequest{}, nullptr, nullptr);
            grid = child<DataGrid>(dialog.get(), QStringLiteral("配件表格"));
        }
        QVERIFY(grid);
        dialog->show();
        // The rows may still be loading after show(), so counting or exporting before the listing
        // ends could see a partial grid.
        QVERIFY(waitFor([&] { return !grid->isListing(); }));
        QCOMPARE(grid->rowCount(), 3);

        const QString file = out_.filePath(window + QStringLiteral(".csv"));
        QList<QStringList> read = exportThroughMenu(shop, grid, file);
        QList<QStringList> expected = expectedRows(*grid);
        if (window == QStringLiteral("LedgerWindow")) {
            // The hidden job number and row id stay out; a text that would run as a formula does not.
            QCOMPARE(read[0].size(), 8);
            QCOMPARE(read[2][5], QStringLiteral("'=1+1"));
            // The grid shows the remark without the apostrophe, so this one cell is adjusted
            // before the full comparison.
            expected[2][5] = QStringLiteral("'=1+1");
            QCOMPARE(read[1][4], QStringLiteral("120.5"));
        } else {
            // indexOf gives -1 for a missing header, so a hidden purchase price must be absent
            // from the file, header included. The sale price is also looked up by name, as hiding
            // a column can shift those after it.
            const int purchase = int(read[0].indexOf(QStringLiteral("进货价")));
            QCOMPARE(purchase >= 0, showPurchasePrice);
            const int sale = int(read[0].indexOf(QStringLiteral("销售价")));
            QCOMPARE(read[1][sale], QStringLiteral("3.5")); // shown as ￥3.50
            if (showPurchasePrice)
                QCOMPARE(read[1][purchase], QStringLiteral("2.25"));
            QCOMPARE(read[1][1], QStringLiteral("电容,47uF"));
        }
        QCOMPARE(read, expected);
    }
};

// The tests build real dialogs, so they need the application object with widgets that QTEST_MAIN
// provides.
QTEST_MAIN(ListExportTest)
#include "tst_listexport.moc"
