// A board search that scans long for what no job holds: the window answers meanwhile, a new search
// or closing the window stops it, and what the next search finds is right.
#include "RepairFixture.h"
#include "data/ShopFolder.h"
#include "ui/SearchBar.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

constexpr int kJobs = 3000;
const QString kStreet = QStringLiteral("杭州市西湖区文三路");

// Descriptors of this process open on the file: the program's connection and any other.
int openHandles(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    int handles = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++handles;
    return handles;
}

} // namespace

class SearchWaitTest : public QObject {
    Q_OBJECT

    // Jobs whose long addresses repeat one street, searched for that street many times over with one
    // character changed at its end: no job matches, and the scan compares at every repeat of every
    // address, so it lasts seconds on any machine however small the shop.
    static QString longAddress() { return kStreet.repeated(400); }
    static QString nearMiss() { return kStreet.repeated(100) + QStringLiteral("北"); }

    static void fill(RepairShop& shop)
    {
        QVERIFY(shop.db().write(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "insert into 维修业务 (业务编号, 接修类型, 客户名称, 维修人员, 维修状态, 地址) "
                           "select i, '用户送修', case when i % 500 = 7 then '李四' else '张三' end, '王师傅', 0, ? "
                           "from n"),
            {kJobs, longAddress()}));
    }

    static void search(RepairShop& shop, const QString& field, const QString& text)
    {
        shop.combo(QStringLiteral("组_业务查找"))->setCurrentText(field);
        shop.edit(QStringLiteral("编_业务查找"))->setText(text);
        shop.button(QStringLiteral("按_业务查找"))->click();
    }

private Q_SLOTS:
    void theWindowAnswersWhileASearchScans()
    {
        RepairShop shop;
        fill(shop);
        shop.open();
        DataGrid* board = shop.board();
        QLabel* count = shop.label(QStringLiteral("业务_页数"));

        search(shop, QStringLiteral("地址"), nearMiss());
        // The click came back while the scan goes on, and the window says it is searching.
        QVERIFY(board->isListing());
        QCOMPARE(board->dataRowCount(), 0);
        QCOMPARE(count->text(), SearchBar::searchingText());
        QCOMPARE(board->viewport()->cursor().shape(), Qt::BusyCursor);

        // A click reaches the window through its event loop while the scan goes on: with no job
        // selected, a document button asks for one.
        QTimer::singleShot(0, shop.button(QStringLiteral("按钮1")), &QPushButton::click);
        QTRY_COMPARE_WITH_TIMEOUT(shop.prompts->records().size(), 1, 2000);
        QCOMPARE(shop.prompts->last().text, QStringLiteral("请选择一条记录"));
        QVERIFY(board->isListing());

        // A second search stops the first and lists exactly its own rows, in order.
        search(shop, QStringLiteral("客户名称"), QStringLiteral("李四"));
        QTRY_VERIFY_WITH_TIMEOUT(!board->isListing(), 10000);
        QStringList expected;
        for (int job = 7; job <= kJobs; job += 500)
            expected << QStringLiteral("YW-%1").arg(job);
        QCOMPARE(shop.boardCodes(), expected);
        QCOMPARE(count->text(), QStringLiteral("共搜索到%1条记录").arg(expected.size()));
        QVERIFY(!board->viewport()->testAttribute(Qt::WA_SetCursor));
        QVERIFY(board->failureNote().isEmpty());

        // Left to run, the scan ends with nothing found, as on the window's own connection.
        search(shop, QStringLiteral("地址"), kStreet + QStringLiteral("北"));
        QTRY_VERIFY_WITH_TIMEOUT(!board->isListing(), 60000);
        QCOMPARE(board->dataRowCount(), 0);
        QCOMPARE(count->text(), QStringLiteral("没有搜索到相关记录"));
    }

    // Closing the window in the middle of a search ends it: nothing comes after the window, and the
    // search's own connection to the shop's file is closed.
    void closingTheWindowStopsTheSearch()
    {
        RepairShop shop;
        fill(shop);
        const QString file = ShopFolder(shop.inst.dir()).databaseFile();
        const int before = openHandles(file);
        QVERIFY(before >= 1);
        shop.open();
        search(shop, QStringLiteral("地址"), nearMiss());
        QVERIFY(shop.board()->isListing());
        QTRY_VERIFY_WITH_TIMEOUT(openHandles(file) > before, 5000);
        shop.window.reset();
        QTest::qWait(50);
        QCOMPARE(shop.count(QStringLiteral("维修业务")), kJobs);
        // Once the program closes its own connection nothing holds the file (the engine keeps the
        // handle of a connection closed beside another until that one closes too).
        shop.db().close();
        QCOMPARE(openHandles(file), 0);
    }
};

QTEST_MAIN(SearchWaitTest)
#include "tst_searchwait.moc"
