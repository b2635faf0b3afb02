#include "kit/TestKit.h"
#include "ui/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QStringList PartHeaders = {QStringLiteral("配件编号"),
                                 QStringLiteral("名称"),
                                 QStringLiteral("型号"),
                                 QStringLiteral("数量"),
                                 QStringLiteral("价格"),
                                 QStringLiteral("总汇"),
                                 QString(),
                                 QStringLiteral("扣除")};

// The job detail's parts grid as the repair window sets it up.
void setUpPartsGrid(DataGrid& grid)
{
    grid.setColumns(PartHeaders, {-1, -1, -1, -1, -1, -1, 0, 30});
    grid.setColumnKind(3, DataGrid::ColumnKind::Number);
    grid.setColumnKind(4, DataGrid::ColumnKind::Decimal);
    grid.setColumnKind(5, DataGrid::ColumnKind::Decimal);
    grid.setEditableColumns({3, 4});
}

// A grid inside a named window, as the shop's windows hold them: its widths are kept under both names.
struct GridWindow {
    explicit GridWindow(const QString& windowName = QStringLiteral("RepairWindow"))
    {
        window.setObjectName(windowName);
        grid = new DataGrid(&window);
        grid->setObjectName(QStringLiteral("配件表格"));
        (new QVBoxLayout(&window))->addWidget(grid);
    }
    bool show(int width = 600)
    {
        window.resize(width, 300);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    DataGrid* grid;
};

// Where the divider right of `column` is, in the header's viewport.
QPoint dividerOf(const DataGrid& grid, int column)
{
    const QHeaderView* header = grid.horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2};
}

// Drags the divider at `from` sideways by `dx`, as a person does with the mouse.
void dragDivider(DataGrid& grid, QPoint from, int dx)
{
    QWidget* header = grid.horizontalHeader()->viewport();
    QTest::mousePress(header, Qt::LeftButton, {}, from);
    QTest::mouseMove(header, from + QPoint(dx / 2, 0));
    QTest::mouseMove(header, from + QPoint(dx, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

void doubleClickDivider(DataGrid& grid, QPoint at)
{
    QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, at);
}

// The width a column needs to show its header and its cells (the rows on screen) in full.
int neededWidth(DataGrid& grid, int column)
{
    return std::max(grid.horizontalHeader()->sectionSizeHint(column), grid.sizeHintForColumn(column));
}

QStringList column0(const DataGrid& grid)
{
    QStringList texts;
    for (int r = 1; r < grid.rowCount(); ++r)
        texts.append(grid.text(r, 0));
    return texts;
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void modelContract();
    void reverseFillKeepsStatementOrder();
    void rowCountCountsTheHeader();
    void cellFormsForColumnKinds_data();
    void cellFormsForColumnKinds();
    void packedCellsSurviveEdits();
    void rowBackgroundCoversEveryCell();
    void onlyEditableColumnsEdit();
    void userEditEmitsCellEditedWithShopRow();
    void hiddenColumnStaysHiddenThroughFills();
    void currentRowInShopNumbering();
    void gridWithoutHeaderRow();
    void columnStartsWideEnoughToRead_data();
    void columnStartsWideEnoughToRead();
    void lastVisibleColumnTakesSpareWidth();
    void userWidthsSurviveRestart();
    void hiddenColumnCannotBeOpened();
    void widthsAreKeptAsTheHeadersState();
    void widthsKeptByAnEarlierVersionComeBack();
    void hiddenColumnKeepsItsWidthForTheNextUser();
    void draggedLastColumnKeepsItsOwnWidth();

private:
    QTemporaryDir configHome_;
};

void TestDataGrid::initTestCase()
{
    // The user's settings go to a folder of this run, never into the real home.
    QVERIFY(configHome_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("qinghe-tests"));
}

void TestDataGrid::modelContract()
{
    DataGrid grid;
    setUpPartsGrid(grid);
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 5; ++i) {
        grid.insertRow(1);
        grid.setRow(1, {QStringLiteral("PJ-%1").arg(i), QStringLiteral("电容"), QString(), QStringLiteral("2"),
                        QStringLiteral("1.5"), QStringLiteral("3")});
    }
    grid.setBackground(2, 1, QColor(0xFF0000));
    grid.setRowBackground(3, QColor(0x00FF00));
    grid.removeRow(2);
    grid.appendRow();
    {
        DataGrid::Fill fill(grid);
        grid.insertRow(1);
        grid.setText(1, 0, QStringLiteral("PJ-9"));
    }
    grid.setRowCount(1);
    grid.setRowCount(4);
    QCOMPARE(grid.dataRowCount(), 3);
}

void TestDataGrid::reverseFillKeepsStatementOrder()
{
    // The statement's rows, first to last; a reverse fill walks them back and inserts each under the header.
    const QStringList statement = {QStringLiteral("YW-1"), QStringLiteral("YW-2"), QStringLiteral("YW-3"),
                                   QStringLiteral("YW-10")};
    DataGrid grid;
    grid.setColumns({QStringLiteral("业务编号"), QStringLiteral("客户")});
    for (bool batched : {false, true}) {
        grid.clearRows();
        std::optional<DataGrid::Fill> fill;
        if (batched)
            fill.emplace(grid);
        for (qsizetype i = statement.size() - 1; i >= 0; --i) {
            grid.insertRow(1);
            grid.setRow(1, {statement.at(i), QStringLiteral("客户%1").arg(i)});
        }
        fill.reset();
        QCOMPARE(column0(grid), statement);
        QCOMPARE(grid.text(4, 1), QStringLiteral("客户3"));
        QCOMPARE(grid.gridModel()->data(grid.gridModel()->index(0, 0)).toString(), QStringLiteral("YW-1"));
    }
    // An appended row lands at the bottom; a removed one closes the gap.
    QCOMPARE(grid.appendRow(), 5);
    grid.setText(5, 0, QStringLiteral("YW-11"));
    grid.removeRow(2);
    QCOMPARE(column0(grid), QStringList({"YW-1", "YW-3", "YW-10", "YW-11"}));
}

void TestDataGrid::rowCountCountsTheHeader()
{
    DataGrid grid;
    grid.setColumns({QStringLiteral("名称")});
    QCOMPARE(grid.rowCount(), 1);
    grid.setRowCount(4);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.dataRowCount(), 3);
    grid.setText(3, 0, QStringLiteral("旧"));
    grid.setRowBackground(3, Qt::red);

    grid.setRowCount(1);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.dataRowCount(), 0);
    QCOMPARE(grid.text(0, 0), QStringLiteral("名称")); // row 0 is the header itself
    // Rows added again start empty, without the old colours.
    grid.setRowCount(4);
    QCOMPARE(grid.text(3, 0), QString());
    QVERIFY(!grid.background(3, 0).isValid());
    // Out of range is harmless.
    QCOMPARE(grid.text(9, 0), QString());
    grid.setText(9, 0, QStringLiteral("x"));
    grid.removeRow(9);
    QCOMPARE(grid.rowCount(), 4);
}

void TestDataGrid::cellFormsForColumnKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("alignment");
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int currency = int(DataGrid::ColumnKind::Currency);
    const int decimal = int(DataGrid::ColumnKind::Decimal);
    QTest::newRow("currency") << currency << "12.5"
                              << "￥12.50" << right;
    QTest::newRow("currency whole") << currency << "3"
                                    << "￥3.00" << right;
    QTest::newRow("currency rounds") << currency << "0.125"
                                     << "￥0.13" << right;
    QTest::newRow("currency negative") << currency << "-8"
                                       << "-￥8.00" << right;
    QTest::newRow("currency tiny negative") << currency << "-0.001"
                                            << "￥0.00" << right;
    QTest::newRow("currency empty") << currency << ""
                                    << "" << right;
    QTest::newRow("currency text") << currency << "面议"
                                   << "面议" << right;
    QTest::newRow("decimal") << decimal << "2"
                             << "2.00" << right;
    QTest::newRow("number") << int(DataGrid::ColumnKind::Number) << "12.5"
                            << "12.5" << right;
    QTest::newRow("text") << int(DataGrid::ColumnKind::Text) << "12.5"
                          << "12.5" << left;
}

void TestDataGrid::cellFormsForColumnKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(int, alignment);
    DataGrid grid;
    grid.setColumns({QStringLiteral("名称"), QStringLiteral("进货价")});
    grid.setColumnKind(1, DataGrid::ColumnKind(kind));
    grid.appendRow();
    grid.setText(1, 1, stored);
    const QModelIndex cell = grid.gridModel()->index(0, 1);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(cell.data(Qt::EditRole).toString(), stored);
    QCOMPARE(grid.text(1, 1), stored); // reading back gives the plain number
    QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), alignment);
}

void TestDataGrid::packedCellsSurviveEdits()
{
    // Cells of any length and content, changed in any order, read back unchanged.
    DataGrid grid;
    grid.setColumns({"a", "b", "c", "d"});
    grid.appendRow();
    const QString longText(70000, QChar(u'修'));
    const QString odd = QString(QChar(0xFFFF)) + QChar(0) + QStringLiteral("尾");
    grid.setText(1, 3, odd);
    grid.setText(1, 1, longText);
    grid.setText(1, 0, QStringLiteral("首"));
    QCOMPARE(grid.row(1), QStringList({QStringLiteral("首"), longText, QString(), odd}));
    grid.setText(1, 1, QString());
    grid.setText(1, 3, QString());
    QCOMPARE(grid.row(1), QStringList({QStringLiteral("首"), QString(), QString(), QString()}));
    // Extra texts beyond the columns are dropped, missing ones are empty.
    grid.setRow(1, {"1", "2", "3", "4", "5"});
    QCOMPARE(grid.row(1), QStringList({"1", "2", "3", "4"}));
    grid.setRow(1, {"x"});
    QCOMPARE(grid.row(1), QStringList({"x", "", "", ""}));
}

void TestDataGrid::rowBackgroundCoversEveryCell()
{
    DataGrid grid;
    const int columns = 14;
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers.append(QString::number(c));
    grid.setColumns(headers);
    grid.setRowCount(3);
    const QColor status(0xFF, 0x80, 0x00);
    const QColor followUp(0x00, 0xFF, 0x00);
    grid.setBackground(1, 1, status);
    grid.setForeground(1, 2, Qt::red);
    grid.setRowBackground(1, followUp);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(grid.gridModel()->index(0, c).data(Qt::BackgroundRole).value<QColor>(), followUp);
    QCOMPARE(grid.gridModel()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The neighbouring row stays uncoloured; a cell coloured afterwards shows its own colour.
    QVERIFY(!grid.gridModel()->index(1, 0).data(Qt::BackgroundRole).isValid());
    grid.setBackground(1, 1, status);
    QCOMPARE(grid.background(1, 1), status);
    QCOMPARE(grid.background(1, 0), followUp);
    // Colours travel with their row when rows are inserted above it.
    grid.insertRow(1);
    QCOMPARE(grid.background(2, 0), followUp);
    QVERIFY(!grid.background(1, 0).isValid());
}

void TestDataGrid::onlyEditableColumnsEdit()
{
    DataGrid grid;
    setUpPartsGrid(grid);
    grid.appendRow();
    for (int c = 0; c < PartHeaders.size(); ++c) {
        const bool editable = grid.gridModel()->flags(grid.gridModel()->index(0, c)) & Qt::ItemIsEditable;
        QCOMPARE(editable, c == 3 || c == 4);
    }
    DataGrid readOnly;
    readOnly.setColumns({"a"});
    readOnly.appendRow();
    QVERIFY(!(readOnly.gridModel()->flags(readOnly.gridModel()->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(readOnly.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestDataGrid::userEditEmitsCellEditedWithShopRow()
{
    DataGrid grid;
    setUpPartsGrid(grid);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (int i = 0; i < 3; ++i) {
        const int row = grid.appendRow();
        grid.setRow(row, {QStringLiteral("PJ-%1").arg(row), "电阻", "", "0", "1.5", "0", "0.8", "未扣"});
    }
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    QSignalSpy doubleClicked(&grid, &DataGrid::rowDoubleClicked);

    // A double-click on the quantity of shop row 2 opens an editor; typing and Enter end the edit.
    QVERIFY(doubleClickCell(&grid, 1, 3));
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("0"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3x")); // a number column takes no letters
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(edited.size(), 1); // the delegate commits from a posted event
    QCOMPARE(edited.at(0), QVariantList({2, 3, QStringLiteral("3")}));
    QCOMPARE(grid.text(2, 3), QStringLiteral("3"));
    QCOMPARE(doubleClicked.size(), 1);
    QCOMPARE(doubleClicked.at(0).at(0).toInt(), 2);

    // A double-click on a read-only column opens no editor and edits nothing.
    QVERIFY(doubleClickCell(&grid, 2, 1));
    QVERIFY(!grid.viewport()->findChild<QLineEdit*>() || !grid.viewport()->findChild<QLineEdit*>()->isVisible());
    QCOMPARE(edited.size(), 1);
    QCOMPARE(doubleClicked.size(), 2);
    QCOMPARE(doubleClicked.at(1).at(0).toInt(), 3);

    // Setting a cell by program is not an edit.
    grid.setText(1, 4, QStringLiteral("2"));
    QCOMPARE(edited.size(), 1);
}

void TestDataGrid::hiddenColumnStaysHiddenThroughFills()
{
    DataGrid grid;
    setUpPartsGrid(grid);
    QVERIFY(grid.isColumnHidden(6));
    const int deduction = grid.columnWidth(7);
    QVERIFY(!grid.isColumnHidden(5));
    QCOMPARE(grid.text(0, 6), QString());
    // Fills, emptying and new rows reset the model; the layout of the columns must stay.
    {
        DataGrid::Fill fill(grid);
        grid.insertRow(1);
        grid.setText(1, 6, QStringLiteral("0.8"));
    }
    grid.setRowCount(1);
    grid.setRowCount(3);
    QVERIFY(grid.isColumnHidden(6));
    QCOMPARE(grid.columnWidth(7), deduction);
    // The hidden cell still holds its value for the program to read.
    grid.setText(1, 6, QStringLiteral("0.8"));
    QCOMPARE(grid.text(1, 6), QStringLiteral("0.8"));
    // Width 0 later hides, a width shows again.
    grid.setWidth(5, 0);
    QVERIFY(grid.isColumnHidden(5));
    grid.setWidth(5, 50);
    QVERIFY(!grid.isColumnHidden(5));
    QCOMPARE(grid.columnWidth(5), 50);
}

void TestDataGrid::currentRowInShopNumbering()
{
    DataGrid grid;
    grid.setColumns({QStringLiteral("业务编号")});
    QCOMPARE(grid.currentShopRow(), 0);
    QVERIFY(!grid.hasCurrentDataRow());
    grid.setRowCount(4);
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);

    grid.setCurrentShopRow(2);
    QCOMPARE(grid.currentShopRow(), 2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().at(0).row(), 1);
    QCOMPARE(changed.takeLast().at(0).toInt(), 2);

    // The header row or a row beyond the end clears the current row.
    grid.setCurrentShopRow(0);
    QCOMPARE(grid.currentShopRow(), 0);
    QVERIFY(grid.selectionModel()->selectedRows().isEmpty());
    QCOMPARE(changed.takeLast().at(0).toInt(), 0);
    grid.setCurrentShopRow(3);
    grid.setCurrentShopRow(99);
    QCOMPARE(grid.currentShopRow(), 0);

    // Emptying the grid leaves no current row and says so.
    grid.setCurrentShopRow(3);
    changed.clear();
    grid.setRowCount(1);
    QCOMPARE(grid.currentShopRow(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
}

void TestDataGrid::gridWithoutHeaderRow()
{
    // The permission editor's grid: fifteen rows counted from 0, no header.
    DataGrid grid;
    grid.setHeaderRow(false);
    grid.setColumns({QString(), QString()}, {80, 80});
    grid.setUniformRowHeight(20);
    grid.setRowCount(15);
    QCOMPARE(grid.rowCount(), 15);
    QCOMPARE(grid.currentShopRow(), -1);
    grid.setText(0, 0, QStringLiteral("系统初始化"));
    QCOMPARE(grid.gridModel()->index(0, 0).data().toString(), QStringLiteral("系统初始化"));
    grid.setCurrentCell(0, 1);
    QCOMPARE(grid.currentShopRow(), 0);
    QCOMPARE(grid.currentColumn(), 1);
    QCOMPARE(grid.rowHeight(14), 20);
    QVERIFY(grid.horizontalHeader()->isHidden());
}

void TestDataGrid::columnStartsWideEnoughToRead_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("typicalText");
    QTest::addColumn<int>("pointSize"); // 0: the default font

    QTest::newRow("declared width is enough") << QStringLiteral("备注") << 200 << QStringLiteral("未扣") << 0;
    QTest::newRow("header wider than declared") << QStringLiteral("维修状态") << 20 << QString() << 0;
    QTest::newRow("status word") << QStringLiteral("状态") << 30 << QStringLiteral("等待处理") << 0;
    QTest::newRow("deduction mark") << QStringLiteral("扣除") << 30 << QStringLiteral("未扣") << 0;
    QTest::newRow("phone number") << QStringLiteral("电话") << 60 << typical::phone << 0;
    QTest::newRow("mobile at the default width") << QStringLiteral("手机") << -1 << typical::mobile << 0;
    QTest::newRow("date-time") << QStringLiteral("日期") << 90 << typical::dateTime << 0;
    QTest::newRow("date-time at a large font") << QStringLiteral("日期") << 90 << typical::dateTime << 20;
}

void TestDataGrid::columnStartsWideEnoughToRead()
{
    QFETCH(QString, header);
    QFETCH(int, declared);
    QFETCH(QString, typicalText);
    QFETCH(int, pointSize);

    DataGrid grid;
    grid.setColumns({header, QStringLiteral("备注")}, {declared, 50});
    grid.setTypicalTexts({{0, typicalText}});
    // A font set later (a window's own, a bigger system font) is measured again.
    if (pointSize > 0) {
        QFont font = grid.font();
        font.setPointSize(pointSize);
        grid.setFont(font);
    }
    // The view's own measure of the value: a narrower column would elide it.
    grid.appendRow();
    grid.setText(1, 0, typicalText);
    const int start = declared > 0 ? declared : grid.horizontalHeader()->defaultSectionSize();
    QCOMPARE(grid.columnWidth(0), std::max(start, neededWidth(grid, 0)));
}

void TestDataGrid::lastVisibleColumnTakesSpareWidth()
{
    // The ledger's layout: the last two columns are hidden, so the third is the last one seen.
    GridWindow shown(QStringLiteral("StretchWindow"));
    DataGrid& grid = *shown.grid;
    grid.setColumns({QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("备注"),
                     QStringLiteral("业务编号"), QStringLiteral("编号")},
                    {80, 90, 80, 0, 0});
    const int start = grid.columnWidth(2);
    QVERIFY(shown.show(600));
    const auto fillsView = [&grid] {
        return grid.columnViewportPosition(2) + grid.columnWidth(2) == grid.viewport()->width();
    };
    QTRY_VERIFY(fillsView());
    QVERIFY(grid.columnWidth(2) > start);

    shown.window.resize(900, 300);
    QTRY_VERIFY(fillsView());
    // Widening another column takes the width from the stretched one.
    const int first = grid.columnWidth(0);
    const int before = grid.columnWidth(2);
    dragDivider(grid, dividerOf(grid, 0), 40);
    QCOMPARE(grid.columnWidth(0), first + 40);
    QCOMPARE(grid.columnWidth(2), before - 40);
    QVERIFY(fillsView());

    // Narrower than the columns: the last one keeps its start width and the view scrolls.
    shown.window.resize(200, 300);
    QTRY_COMPARE(grid.columnWidth(2), start);
    QVERIFY(grid.isColumnHidden(3));
    QVERIFY(grid.isColumnHidden(4));
}

void TestDataGrid::userWidthsSurviveRestart()
{
    const QList<int> widths = {60, 70, 70, 40, 55, 60, 0, 30};
    int dragged = 0;
    int fitted = 0;
    int untouched = 0;
    {
        GridWindow first;
        first.grid->setColumns(PartHeaders, widths);
        first.grid->appendRow();
        first.grid->setText(1, 1, QStringLiteral("变频空调室外机主控板组件"));
        QVERIFY(first.show());
        untouched = first.grid->columnWidth(2);
        dragDivider(*first.grid, dividerOf(*first.grid, 0), 40);
        dragged = first.grid->columnWidth(0);
        QVERIFY(dragged >= 100);
        doubleClickDivider(*first.grid, dividerOf(*first.grid, 1));
        fitted = first.grid->columnWidth(1);
        QCOMPARE(fitted, neededWidth(*first.grid, 1));
        QVERIFY(fitted > 70);
    } // the window closes; the next start sets the same columns
    {
        GridWindow again;
        again.grid->setColumns(PartHeaders, widths);
        QCOMPARE(again.grid->columnWidth(0), dragged);
        QCOMPARE(again.grid->columnWidth(1), fitted);
        QCOMPARE(again.grid->columnWidth(2), untouched);
        QVERIFY(again.grid->isColumnHidden(6));
    }
    {
        // Another window's grid of the same name has its own widths.
        GridWindow other(QStringLiteral("PartStockWindow"));
        other.grid->setColumns(PartHeaders, widths);
        QVERIFY(other.grid->columnWidth(0) < dragged);
    }
    {
        // Columns that changed start from their declared widths, not from widths set for others.
        GridWindow changed;
        QStringList headers = PartHeaders;
        headers[2] = QStringLiteral("规格");
        changed.grid->setColumns(headers, widths);
        QVERIFY(changed.grid->columnWidth(0) < dragged);
    }
}

void TestDataGrid::hiddenColumnCannotBeOpened()
{
    // The stock's purchase price, shown for one user who widened it, hidden for the next.
    const QStringList headers = {QStringLiteral("名称"), QStringLiteral("进货价"), QStringLiteral("销售价"),
                                 QStringLiteral("操作员")};
    {
        GridWindow shown(QStringLiteral("PartStockWindow"));
        shown.grid->setColumns(headers, {90, 70, 70, 60});
        QVERIFY(shown.show());
        dragDivider(*shown.grid, dividerOf(*shown.grid, 1), 50);
        QCOMPARE(shown.grid->columnWidth(1), 120);
    }
    GridWindow hidden(QStringLiteral("PartStockWindow"));
    DataGrid& grid = *hidden.grid;
    grid.setColumns(headers, {90, 0, 70, 60});
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(hidden.show());

    // The divider where the hidden column sits moves the column left of it, never opens it.
    const QPoint divider = dividerOf(grid, 0);
    dragDivider(grid, divider, 30);
    QVERIFY(grid.isColumnHidden(1));
    QCOMPARE(grid.columnWidth(0), 120);
    doubleClickDivider(grid, dividerOf(grid, 0));
    QVERIFY(grid.isColumnHidden(1));
    dragDivider(grid, dividerOf(grid, 0) + QPoint(2, 0), 30);
    QVERIFY(grid.isColumnHidden(1));
    // The program may still show it when the user may see it.
    grid.setWidth(1, 70);
    QVERIFY(!grid.isColumnHidden(1));
}

// What is kept is the header's own state (QHeaderView::saveState) beside the header texts: another
// header over the same columns takes it back as it was.
void TestDataGrid::widthsAreKeptAsTheHeadersState()
{
    const QStringList headers = {QStringLiteral("单号"), QStringLiteral("客户"), QStringLiteral("备注")};
    int dragged = 0;
    {
        GridWindow shown(QStringLiteral("StateWindow"));
        shown.grid->setColumns(headers, {60, 70, 80});
        QVERIFY(shown.show());
        dragDivider(*shown.grid, dividerOf(*shown.grid, 1), 35);
        dragged = shown.grid->columnWidth(1);
        QCOMPARE(dragged, 105);
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("grids/StateWindow.配件表格"));
    QCOMPARE(settings.value(QStringLiteral("headers")).toStringList(), headers);
    QVERIFY(!settings.contains(QStringLiteral("widths")));
    QTableView other;
    GridModel model;
    model.setHeaders(headers);
    other.setModel(&model);
    QVERIFY(other.horizontalHeader()->restoreState(settings.value(QStringLiteral("state")).toByteArray()));
    QCOMPARE(other.horizontalHeader()->sectionSize(1), dragged);
}

// Widths kept by the version before the header's state (a list of widths, 0 where the user set none)
// still come back.
void TestDataGrid::widthsKeptByAnEarlierVersionComeBack()
{
    const QStringList headers = {QStringLiteral("单号"), QStringLiteral("客户"), QStringLiteral("备注")};
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("grids/OldWindow.配件表格"));
        settings.setValue(QStringLiteral("headers"), headers);
        settings.setValue(QStringLiteral("widths"), QStringList{"0", "140", "0"});
    }
    GridWindow shown(QStringLiteral("OldWindow"));
    shown.grid->setColumns(headers, {60, 70, 80});
    QCOMPARE(shown.grid->columnWidth(0), 60);
    QCOMPARE(shown.grid->columnWidth(1), 140);
}

// The purchase price a first user widened, hidden for a second one who sizes another column, comes
// back at its width for a third who may see it.
void TestDataGrid::hiddenColumnKeepsItsWidthForTheNextUser()
{
    const QStringList headers = {QStringLiteral("名称"), QStringLiteral("进货价"), QStringLiteral("销售价"),
                                 QStringLiteral("操作员")};
    const auto session = [&headers](int purchaseWidth, const std::function<void(DataGrid&)>& work) {
        GridWindow shown(QStringLiteral("KeptPriceWindow"));
        shown.grid->setColumns(headers, {90, purchaseWidth, 70, 60});
        QVERIFY(shown.show());
        work(*shown.grid);
    };
    session(70, [](DataGrid& grid) {
        dragDivider(grid, dividerOf(grid, 1), 50);
        QCOMPARE(grid.columnWidth(1), 120);
    });
    session(0, [](DataGrid& grid) {
        QVERIFY(grid.isColumnHidden(1));
        dragDivider(grid, dividerOf(grid, 0), 20);
        QCOMPARE(grid.columnWidth(0), 110);
    });
    session(70, [](DataGrid& grid) {
        QCOMPARE(grid.columnWidth(0), 110);
        QCOMPARE(grid.columnWidth(1), 120);
    });
}

// The last visible column the user widened starts from that width, not from the spare width it took
// in a wider window.
void TestDataGrid::draggedLastColumnKeepsItsOwnWidth()
{
    const QStringList headers = {QStringLiteral("单号"), QStringLiteral("备注")};
    {
        GridWindow shown(QStringLiteral("LastWindow"));
        shown.grid->setColumns(headers, {60, 80});
        QVERIFY(shown.show(200));
        // Wider than the view, as a drag past its edge leaves it.
        shown.grid->horizontalHeader()->resizeSection(1, 300);
        QCOMPARE(shown.grid->columnWidth(1), 300);
        shown.window.resize(900, 300);
        QTRY_VERIFY(shown.grid->columnWidth(1) > 300);
    }
    GridWindow again(QStringLiteral("LastWindow"));
    again.grid->setColumns(headers, {60, 80});
    QVERIFY(again.show(200));
    QTRY_COMPARE(again.grid->columnWidth(1), 300);
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
