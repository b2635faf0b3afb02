// A list read on a thread and a connection of its own, and a list read as whole records a batch at
// a time: the same rows in the same order as the window's own stream, on both engines.
#include "data/Connection.h"
#include "data/ListSearch.h"
#include "data/ShopDatabase.h"
#include "kit/TestDatabase.h"
#include "kit/TestKit.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>

using namespace qinghe;
using namespace std::chrono_literals;

namespace {

const QString kParts = QStringLiteral("配件管理");

std::vector<qint64> streamedKeys(ShopDatabase& db, const ListStatement& list)
{
    std::vector<qint64> keys;
    const std::unique_ptr<RowStream> stream = db.streamRows(list);
    if (stream)
        stream->read(keys, std::numeric_limits<std::size_t>::max(), 1h);
    return keys;
}

// Everything the search found, once it has ended.
std::vector<qint64> searchedKeys(ListSearch& search)
{
    std::vector<qint64> keys;
    search.waitForEnd(ListSearch::Clock::now() + 60s);
    search.take(keys);
    return keys;
}

} // namespace

class ListSearchTest : public QObject {
    Q_OBJECT
    testkit::TestDatabase shop_;
    ShopDatabase db_;

    void addParts(int count)
    {
        QVERIFY(db_.write(QStringLiteral("delete from 配件管理")));
        QVERIFY(db_.write(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                         "insert into 配件管理 (配件编号, 名称, 型号, 数量) "
                                         "select i, '件' || i, 'X-' || (i % 13), i % 7 from n"),
                          {count}));
    }

    // A list whose statement runs for minutes unless it is stopped: a count over every triple of parts.
    static ListStatement endlessList()
    {
        return {kParts,
                Condition::test(QStringLiteral("(select count(*) from 配件管理 a, 配件管理 b, 配件管理 c) < 0")),
                {}};
    }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        if (!db_.isOpen() || db_.engine() != engine)
            QVERIFY(shop_.openFresh(db_, engine));
    }

    void findsWhatTheWindowsStreamFinds_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("order");
        QTest::newRow("none") << 0 << "数量<5"
                              << "配件编号";
        QTest::newRow("many slices, descending") << 50000 << "数量<5"
                                                 << "配件编号 desc";
        QTest::newRow("every row, the table's order") << 3000 << ""
                                                      << "";
    }

    // The same keys in the same order, also when they come in many deliveries; each delivery is
    // heard on the search's thread, the last once the search has ended.
    void findsWhatTheWindowsStreamFinds()
    {
        QFETCH(int, parts);
        QFETCH(QString, condition);
        QFETCH(QString, order);
        addParts(parts);
        const ListStatement list{kParts, condition.isEmpty() ? Condition() : Condition::test(condition), order};
        std::atomic<int> heard = 0;
        ListSearch search(db_.readers(), list, [&] { ++heard; });
        const std::vector<qint64> found = searchedKeys(search);
        QVERIFY(search.atEnd());
        QVERIFY(!search.failed());
        QCOMPARE(found, streamedKeys(db_, list));
        QVERIFY(heard >= 1);
    }

    // What the window's connection commits, the search sees; it writes nothing itself.
    void readsBesideTheWindowsConnection()
    {
        addParts(10);
        {
            TransactionGuard transaction(db_);
            QVERIFY(db_.write(QStringLiteral("delete from 配件管理 where 配件编号 > 5")));
            // Not committed yet: the search reads the parts as they were.
            ListSearch before(db_.readers(), {kParts, Condition(), QStringLiteral("配件编号")}, {});
            QCOMPARE(searchedKeys(before).size(), std::size_t(10));
            QVERIFY(transaction.commit());
        }
        ListSearch after(db_.readers(), {kParts, Condition(), QStringLiteral("配件编号")}, {});
        QCOMPARE(searchedKeys(after), streamedKeys(db_, {kParts, Condition(), QStringLiteral("配件编号")}));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 配件管理")).value(0).toInt(), 5);
    }

    // A statement of a missing column fails the search, and says so; it is never an empty list.
    void aSearchThatFailsSaysSo()
    {
        addParts(10);
        ListSearch search(db_.readers(), {kParts, Condition::test(QStringLiteral("没有这列=1")), {}}, {});
        QVERIFY(searchedKeys(search).empty());
        QVERIFY(search.failed());
        QVERIFY(search.atEnd());
        QVERIFY(!search.errorText().isEmpty());
    }

    // Stopping a long statement ends it at once, however long it would run, and the search's
    // session with it; stopped is no failure.
    void stoppingEndsTheStatement()
    {
        addParts(2000);
        const ListStatement endless = endlessList();
        QElapsedTimer clock;
        clock.start();
        {
            ListSearch search(db_.readers(), endless, {});
            QVERIFY(!search.waitForEnd(ListSearch::Clock::now() + 300ms));
            search.stop();
            QVERIFY(search.waitForEnd(ListSearch::Clock::now() + 10s));
            QVERIFY(!search.failed());
        }
        // The statement alone would run for minutes.
        QVERIFY(clock.elapsed() < 10000);
        if (db_.engine() == Engine::Server) {
            const auto sessions = [this] {
                return db_
                    .query(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and pid <> pg_backend_pid() and query like '%配件管理 c)%'"))
                    .value(0)
                    .toInt();
            };
            QTRY_COMPARE_WITH_TIMEOUT(sessions(), 0, 5000);
        }
        // Gone without being stopped first: the same.
        clock.restart();
        {
            ListSearch dropped(db_.readers(), endless, {});
        }
        QVERIFY(clock.elapsed() < 10000);
    }

    // The connection of a search read to its end serves the next one; closing the database closes it,
    // and nothing is lent or kept after that.
    void aSearchsConnectionIsKeptForTheNext()
    {
        addParts(10);
        const ListStatement all{kParts, Condition(), QStringLiteral("配件编号")};
        const std::shared_ptr<ReaderPool> readers = db_.readers();
        QVERIFY(readers);
        QString why;
        std::unique_ptr<Connection> lent = readers->take(&why);
        QVERIFY(lent && lent->isOpen());
        const Connection* first = lent.get();
        readers->giveBack(std::move(lent));
        for (int search = 0; search < 2; ++search) {
            ListSearch again(readers, all, {});
            QCOMPARE(searchedKeys(again).size(), std::size_t(10));
        }
        lent = readers->take(&why);
        QCOMPARE(lent.get(), first);
        readers->giveBack(std::move(lent));

        db_.close();
        QVERIFY(!db_.readers());
        QVERIFY(!readers->take(&why));
        ListSearch closed(readers, all, {});
        searchedKeys(closed);
        QVERIFY(closed.failed());
        QVERIFY(shop_.reopen(db_));
        QVERIFY(db_.readers() && db_.readers() != readers);
    }

    void recordsComeInBatchesAsTheListReadsWhole_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("batch");
        QTest::newRow("empty") << 0 << 100;
        QTest::newRow("one short batch") << 7 << 100;
        QTest::newRow("batches, the last full") << 300 << 100;
        QTest::newRow("batches, the last short") << 2345 << 1000;
    }

    // Whole records of a list a batch at a time: every column of every row, in the list's order,
    // each row's key first, as the list read whole gives them.
    void recordsComeInBatchesAsTheListReadsWhole()
    {
        QFETCH(int, parts);
        QFETCH(int, batch);
        addParts(parts);
        const ListStatement list{kParts, Condition::test(QStringLiteral("数量<?"), {6}),
                                 QStringLiteral("配件编号 desc")};
        RecordCursor whole = db_.query(list.sql(), list.values());
        const std::unique_ptr<RowStream> stream = db_.streamRecords(list);
        QVERIFY(stream);
        const std::vector<qint64> keys = streamedKeys(db_, list);
        int row = 0;
        for (;;) {
            RecordCursor records = stream->readRecords(std::size_t(batch));
            QVERIFY(!records.failed());
            QVERIFY(records.rowCount() <= batch);
            if (records.rowCount() == 0)
                break;
            for (; !records.isEOF(); records.moveNext(), whole.moveNext(), ++row) {
                QCOMPARE(records.value(0).toLongLong(), keys[std::size_t(row)]);
                for (const char* column : {"配件编号", "名称", "型号", "数量"})
                    QCOMPARE(records.readText(QString::fromUtf8(column)), whole.readText(QString::fromUtf8(column)));
            }
        }
        QCOMPARE(row, whole.rowCount());
        QVERIFY(stream->atEnd() && !stream->failed());
    }
};

QTEST_GUILESS_MAIN(ListSearchTest)
#include "tst_listsearch.moc"
