#include "data/ShopDatabase.h"
#include "kit/TestDatabase.h"
#include "kit/TestKit.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qinghe;

namespace {

const QString kParts = QStringLiteral("select * from 配件管理 where 数量<? order by 配件编号 desc");
// The same list as data, as the windows hand it to the grid.
ListStatement partsBelow(int quantity)
{
    return {QStringLiteral("配件管理"), Condition::test(QStringLiteral("数量<?"), {quantity}),
            QStringLiteral("配件编号 desc")};
}
const ListStatement kAllParts{QStringLiteral("配件管理"), Condition(), QStringLiteral("配件编号")};

// Reads a list to its end the way the window's event loop does.
void waitForList(DataGrid& grid) { QTRY_VERIFY_WITH_TIMEOUT(!grid.isListing(), 60000); }

// Keys 1…total, a thousand a slice; each row shows its key.
struct CountingSource : DataGrid::RowSource {
    explicit CountingSource(qint64 total) : total(total) {}
    bool readKeys(std::vector<qint64>& keys, std::size_t, std::chrono::nanoseconds) override
    {
        for (int i = 0; i < 1000 && next <= total; ++i)
            keys.push_back(next++);
        return true;
    }
    bool atEnd() const override { return next > total; }
    void writeRow(int row, qint64 key) override
    {
        ++written;
        grid->setText(row, 0, QString::number(key));
    }
    DataGrid* grid = nullptr;
    qint64 total;
    qint64 next = 1;
    qint64 written = 0;
};

QStringList shown(DataGrid& grid, int column)
{
    QStringList texts;
    for (int row = 1; row < grid.rowCount(); ++row)
        texts << grid.text(row, column);
    return texts;
}

} // namespace

// Long lists are read as they come into view: the grid holds only the rows' ids. The lists of the
// database stream on both engines.
class StreamedListTest : public QObject {
    Q_OBJECT
private:
    testkit::TestDatabase shop_;
    ShopDatabase db_;

    void addParts(int count)
    {
        QVERIFY(db_.write(QStringLiteral("delete from 配件管理")));
        QVERIFY(db_.beginTransaction());
        for (int i = 1; i <= count; ++i)
            QVERIFY(db_.write(QStringLiteral("insert into 配件管理 (配件编号, 名称, 数量) values (?, ?, ?)"),
                              {i, QStringLiteral("件%1").arg(i), i % 7}));
        QVERIFY(db_.commitTransaction());
    }

    // The grid's writer: the part's number and name, coloured like the stock window colours low stock.
    RowWriter partWriter(DataGrid& grid)
    {
        return [&grid](int row, const RecordCursor& part) {
            grid.setRow(row, {part.readText(QStringLiteral("配件编号")), part.readText(QStringLiteral("名称"))});
            if (part.readInteger(QStringLiteral("数量")) == 0)
                grid.setBackground(row, 1, Qt::red);
        };
    }

    void setUpGrid(DataGrid& grid) { grid.setColumns({QStringLiteral("配件编号"), QStringLiteral("名称")}); }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    // One shop per engine, each test emptying what it fills.
    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        if (!db_.isOpen() || db_.engine() != engine)
            QVERIFY(shop_.openFresh(db_, engine));
    }

    void listsExactlyTheStatementsRows_data()
    {
        QTest::addColumn<int>("parts");
        QTest::newRow("none") << 0;
        QTest::newRow("250") << 250;
        QTest::newRow("more than a slice keeps") << 20000;
    }

    // The rows shown, their order and their colours are what the statement read whole gives.
    void listsExactlyTheStatementsRows()
    {
        QFETCH(int, parts);
        addParts(parts);
        const QVariantList values{5};
        DataGrid whole;
        setUpGrid(whole);
        RecordCursor rows = db_.query(kParts, values);
        refillGrid(whole, rows, partWriter(whole));

        DataGrid streamed;
        setUpGrid(streamed);
        QAbstractItemModelTester tester(streamed.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finishedSignal(&streamed, &DataGrid::listingFinished);
        qint64 finished = -1;
        streamGrid(streamed, db_, partsBelow(5), partWriter(streamed), [&](qint64 n) { finished = n; });
        waitForList(streamed);
        QCOMPARE(finished, qint64(whole.dataRowCount()));
        QCOMPARE(finishedSignal.count(), 1);
        QVERIFY(streamed.isStreamed());
        QCOMPARE(shown(streamed, 0), shown(whole, 0));
        QCOMPARE(shown(streamed, 1), shown(whole, 1));
        for (int row = 1; row < whole.rowCount(); row += 97)
            QCOMPARE(streamed.background(row, 1), whole.background(row, 1));
        // However far the user scrolls, only the rows near the last one read stay written.
        QVERIFY(streamed.gridModel()->writtenRows() <= 4097);
    }

    // Closing the database ends a list still being read; writes on the same connection, committed or
    // rolled back, do not.
    void aStreamOnTheConnection()
    {
        addParts(1000);
        std::vector<qint64> ids;
        std::unique_ptr<RowStream> stream = db_.streamRows(kAllParts);
        QVERIFY(stream);
        QVERIFY(stream->read(ids, 10, std::chrono::seconds(10)));
        {
            TransactionGuard transaction(db_);
            QVERIFY(transaction.started());
            QVERIFY(db_.write(QStringLiteral("update 配件管理 set 名称='改' where 配件编号=1")));
        }
        {
            TransactionGuard transaction(db_);
            QVERIFY(db_.write(QStringLiteral("update 配件管理 set 名称='改' where 配件编号=2")));
            QVERIFY(transaction.commit());
        }
        QVERIFY(stream->read(ids, 100000, std::chrono::seconds(10)));
        QVERIFY(stream->atEnd() && !stream->failed());
        QCOMPARE(ids.size(), std::size_t(1000));
        QCOMPARE(db_.rowById(QStringLiteral("配件管理"), ids[1]).readText(QStringLiteral("名称")),
                 QStringLiteral("改"));

        ids.clear();
        stream = db_.streamRows(kAllParts);
        QVERIFY(stream->read(ids, 10, std::chrono::seconds(10)));
        db_.close();
        QVERIFY(stream->atEnd() && stream->failed());
        QVERIFY(!stream->read(ids, 10, std::chrono::seconds(10)));
        QCOMPARE(ids.size(), std::size_t(10));
        QVERIFY(shop_.reopen(db_));
    }

    // Rows the window removes or adds in a streamed list keep their places; a deleted part shows empty.
    void removingAndInsertingRows()
    {
        addParts(10);
        DataGrid grid;
        setUpGrid(grid);
        streamGrid(grid, db_, kAllParts, partWriter(grid));
        waitForList(grid);
        grid.removeRow(2);
        grid.insertRow(1);
        grid.setRow(1, {QStringLiteral("新"), QStringLiteral("新件")});
        QVERIFY(db_.write(QStringLiteral("delete from 配件管理 where 配件编号=5")));
        grid.rewriteRows();
        QCOMPARE(shown(grid, 0), QStringList({"新", "1", "3", "4", "", "6", "7", "8", "9", "10"}));
        QCOMPARE(grid.text(1, 1), QStringLiteral("新件"));
    }

    void aListStreamsItsOwnTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("list") << "维修业务"
                              << "维修状态=0";
        QTest::newRow("every row") << "配件管理"
                                   << "";
        QTest::newRow("no table") << ""
                                  << "";
    }

    // The grid reads each row back from the table the list names; a list of no table does not stream.
    void aListStreamsItsOwnTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, condition);
        const std::unique_ptr<RowStream> stream =
            db_.streamRows({table, condition.isEmpty() ? Condition() : Condition::test(condition), {}});
        QCOMPARE(stream ? stream->table() : QString(), table);
    }
};

// The grid's side of a stream, from sources of its own: no database.
class GridStreamTest : public QObject {
    Q_OBJECT
private:
    void setUpGrid(DataGrid& grid) { grid.setColumns({QStringLiteral("配件编号"), QStringLiteral("名称")}); }

private Q_SLOTS:
    // A long list: the first slice is listed at once, the rest arrives while the event loop runs,
    // and refilling the grid ends it without a count.
    void aLongListArrivesWhileTheEventLoopRuns()
    {
        for (const bool refill : {false, true}) {
            DataGrid grid;
            setUpGrid(grid);
            QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            auto source = std::make_unique<CountingSource>(5000);
            CountingSource* counting = source.get();
            counting->grid = &grid;
            qint64 finished = -1;
            grid.showStream(std::move(source), [&](qint64 n) { finished = n; });
            QCOMPARE(grid.dataRowCount(), 1000);
            QVERIFY(grid.isListing());
            QCOMPARE(grid.text(1000, 0), QStringLiteral("1000"));
            if (refill) {
                grid.setRowCount(1);
                QVERIFY(!grid.isListing());
                QTest::qWait(50);
                QCOMPARE(finished, qint64(-1));
                QCOMPARE(grid.rowCount(), 1);
                continue;
            }
            waitForList(grid);
            QCOMPARE(finished, qint64(5000));
            QCOMPARE(grid.text(5000, 0), QStringLiteral("5000"));
            QVERIFY(counting->written <= 4097 + 2);
        }
    }

    // A row's record key comes back with the row: read far down a long list, after the row was forgotten
    // and written again, and through the view's model; a row the window inserts holds none.
    void rowsCarryTheirRecordKeys()
    {
        DataGrid grid;
        setUpGrid(grid);
        struct KeyedSource : CountingSource {
            using CountingSource::CountingSource;
            void writeRow(int row, qint64 key) override
            {
                CountingSource::writeRow(row, key);
                grid->setKey(row, key * 10);
            }
        };
        auto keyed = std::make_unique<KeyedSource>(20000);
        keyed->grid = &grid;
        grid.showStream(std::move(keyed));
        waitForList(grid);
        for (int row = 1; row <= 20000; row += 97)
            QCOMPARE(grid.key(row), std::optional<qint64>(row * 10));
        QCOMPARE(grid.key(3), std::optional<qint64>(30)); // forgotten meanwhile, written again
        QCOMPARE(grid.findKeyRow(19990, 100000), 1999);
        QCOMPARE(grid.findKeyRow(19990, 100), grid.noRow());
        const QModelIndex cell = grid.gridModel()->index(41, 1);
        QCOMPARE(cell.data(GridModel::KeyRole).toLongLong(), qint64(420));
        grid.insertRow(1);
        QCOMPARE(grid.key(1), std::nullopt);
        QVERIFY(!grid.gridModel()->index(0, 0).data(GridModel::KeyRole).isValid());
        QCOMPARE(grid.key(2), std::optional<qint64>(10));
        grid.setCurrentShopRow(2);
        QCOMPARE(grid.currentKey(), std::optional<qint64>(10));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    StreamedListTest fromTheDatabase;
    GridStreamTest fromSources;
    const int failed = QTest::qExec(&fromTheDatabase, argc, argv);
    return failed + QTest::qExec(&fromSources, argc, argv);
}
#include "tst_streamedlist.moc"
