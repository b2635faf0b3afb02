// A long list exported: its rows written from the list's records a batch at a time, the file the
// same as when every row is read back from its stored row, also after the list changed under the grid.
#include "data/ShopDatabase.h"
#include "kit/PythonCsv.h"
#include "kit/TestDatabase.h"
#include "kit/TestKit.h"
#include "ui/DataGrid.h"
#include "ui/GridCsv.h"
#include "ui/GridFill.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const ListStatement kStock{QStringLiteral("配件管理"), Condition::test(QStringLiteral("数量<?"), {6}),
                           QStringLiteral("配件编号")};

} // namespace

class ExportBatchesTest : public QObject {
    Q_OBJECT
    TestDatabase shop_;
    ShopDatabase db_;
    QTemporaryDir out_;
    int fromBatches_ = 0; // rows written from a batch of records, not from their stored row alone

    void addParts(int count)
    {
        QVERIFY(db_.write(QStringLiteral("delete from 配件管理")));
        QVERIFY(db_.write(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                         "insert into 配件管理 (配件编号, 名称, 数量, 销售价) "
                                         "select i, '件' || i, i % 7, i * 0.5 from n"),
                          {count}));
    }

    RowWriter writer(DataGrid& grid)
    {
        return [this, &grid](int row, const RecordCursor& part) {
            if (part.rowCount() > 1)
                ++fromBatches_;
            grid.setRow(row, {part.readText(QStringLiteral("配件编号")), part.readText(QStringLiteral("名称")),
                              part.readText(QStringLiteral("销售价"))});
        };
    }

    static void setUp(DataGrid& grid)
    {
        grid.setColumns({QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("销售价")});
        grid.setColumnKind(2, DataGrid::ColumnKind::Currency);
    }

    // What the grid shows once every row is read back from its stored row: the file's rows.
    static QList<QStringList> shownOneByOne(DataGrid& grid)
    {
        grid.rewriteRows();
        QList<QStringList> rows{{QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("销售价")}};
        for (int row = 1; row < grid.rowCount(); ++row)
            rows << grid.row(row);
        return rows;
    }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        if (!db_.isOpen() || db_.engine() != engine)
            QVERIFY(shop_.openFresh(db_, engine));
        fromBatches_ = 0;
    }

    void changesUnderTheGrid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("none") << "";
        QTest::newRow("rows the window removed and added") << "window";
        QTest::newRow("parts deleted, renamed and added since") << "table";
        QTest::newRow("a part moved in the list's order") << "moved";
    }

    void changesUnderTheGrid()
    {
        QFETCH(QString, change);
        addParts(12000);
        DataGrid grid;
        setUp(grid);
        streamGrid(grid, db_, kStock, writer(grid));
        QTRY_VERIFY_WITH_TIMEOUT(!grid.isListing(), 60000);
        const int listed = grid.dataRowCount();
        if (change == QStringLiteral("window")) {
            grid.removeRow(3);
            grid.removeRow(5000);
            grid.insertRow(1);
            grid.setRow(1, {QStringLiteral("新"), QStringLiteral("窗口加的行"), QStringLiteral("1")});
        } else if (change == QStringLiteral("table")) {
            QVERIFY(db_.write(QStringLiteral("delete from 配件管理 where 配件编号 in (2, 7000)")));
            QVERIFY(db_.write(QStringLiteral("update 配件管理 set 名称='改名' where 配件编号=9")));
            QVERIFY(db_.write(QStringLiteral("insert into 配件管理 (配件编号, 名称, 数量) values (13001, '后加', 0)")));
        } else if (change == QStringLiteral("moved")) {
            QVERIFY(db_.write(QStringLiteral("update 配件管理 set 配件编号=20000 where 配件编号=8")));
            QVERIFY(db_.write(QStringLiteral("update 配件管理 set 配件编号=0 where 配件编号=11000")));
        }
        grid.rewriteRows();
        fromBatches_ = 0;

        const QString file = out_.filePath(QStringLiteral("stock.csv"));
        QCOMPARE(writeGridCsv(grid, file), qint64(grid.dataRowCount()));
        // Read back a batch at a time: only rows whose record did not come where they are listed are
        // read on their own.
        QVERIFY(fromBatches_ >= listed - 10);
        QCOMPARE(readCsvWithPython(file), shownOneByOne(grid));
    }

    // A list that can no longer be read is no file.
    void aListThatFailsWritesNoFile()
    {
        addParts(100);
        DataGrid grid;
        setUp(grid);
        const ListStatement parts{QStringLiteral("配件管理"), Condition(), QStringLiteral("配件编号")};
        streamGrid(grid, db_, parts, writer(grid));
        QTRY_VERIFY_WITH_TIMEOUT(!grid.isListing(), 60000);
        grid.rewriteRows();
        db_.close();
        const QString file = out_.filePath(QStringLiteral("closed.csv"));
        QString error;
        QCOMPARE(writeGridCsv(grid, file, &error), qint64(-1));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(shop_.reopen(db_));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ExportBatchesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_exportbatches.moc"
