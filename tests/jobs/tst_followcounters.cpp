// Two counters' windows on one server shop, in one test program: what one counter changes shows on
// the other's board, stock list and ledger within a second, without a click there, and what the user
// there is typing or has selected stays.
#include "data/SchemaNames.h"
#include "data/ServerSettings.h"
#include "data/ShopFolder.h"
#include "finance/LedgerWindow.h"
#include "jobs/RepairWindow.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestDatabase.h"
#include "kit/Widgets.h"
#include "masterdata/PartStockStatements.h"
#include "masterdata/PartStockWindow.h"
#include "ui/DataGrid.h"
#include "ui/Session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// What a status cell of the board shows for job `job`, or nothing when the job is not listed.
QString statusShown(DataGrid* board, qint64 job)
{
    const int row = board->findKeyRow(job, board->dataRowCount());
    if (row == board->noRow())
        return {};
    return board->model()->index(board->toModelRow(row), 1).data().toString();
}

} // namespace

class FollowCountersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boardFollowsTheOtherCounter();
    void stockAndLedgerFollowTheOtherCounter();
    void aListKeepsWhatItShows();

private:
    std::unique_ptr<Session> counter(ScriptedPrompts** prompts = nullptr);

    TestDatabase shop_;
    ShopDatabase setup_;
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<Session>> counters_;
};

void FollowCountersTest::init()
{
    if (!testServer()) {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
    }
    QVERIFY(shop_.openFresh(setup_, Engine::Server));
    QString error;
    QVERIFY2(ServerSettings::save(ShopFolder(dir_.path()).serverSettingsFile(), shop_.server(), &error),
             qPrintable(error));
    QVERIFY(setup_.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修人员,维修状态,接修日期) values "
                                        "(1,'张三','李师傅',0,'2024-03-05 09:00:00'), "
                                        "(2,'李四','王师傅',1,'2024-03-05 10:00:00')")));
    QVERIFY(setup_.write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) values "
                                        "(1,'皮带','B-1',1,5,10,15), (2,'电机','M-1',1,5,40,60)")));
}

void FollowCountersTest::cleanup()
{
    deleteTopLevelWindows();
    counters_.clear();
    setup_.close();
}

std::unique_ptr<Session> FollowCountersTest::counter(ScriptedPrompts** prompts)
{
    auto session = std::make_unique<Session>(dir_.path());
    auto* scripted = new ScriptedPrompts;
    session->setPrompts(std::unique_ptr<Prompts>(scripted));
    if (prompts)
        *prompts = scripted;
    if (!session->shop().openDatabase())
        failTest(QStringLiteral("the server shop does not open"));
    return session;
}

void FollowCountersTest::boardFollowsTheOtherCounter()
{
    counters_.push_back(counter());
    counters_.push_back(counter());
    auto* first = new RepairWindow(*counters_[0], ListRequest{}, nullptr);
    auto* second = new RepairWindow(*counters_[1], ListRequest{}, nullptr);
    first->show();
    second->show();
    auto* firstBoard = child<DataGrid>(first, QStringLiteral("检修表格"));
    auto* secondBoard = child<DataGrid>(second, QStringLiteral("检修表格"));
    QCOMPARE(statusShown(secondBoard, 1), QStringLiteral("等待处理"));

    // The second counter has job 2 selected and is typing its repair fee.
    QVERIFY(clickCell(secondBoard, secondBoard->toModelRow(secondBoard->findKeyRow(2, secondBoard->dataRowCount()))));
    auto* secondFee = child<QLineEdit>(second, QStringLiteral("编_维修费"));
    QVERIFY(typeInto(secondFee, QStringLiteral("80")));

    // The first sets job 1 to 已派工 with its status list, then job 2 as well.
    QVERIFY(clickCell(firstBoard, firstBoard->toModelRow(firstBoard->findKeyRow(1, firstBoard->dataRowCount()))));
    QVERIFY(pick(child<QComboBox>(first, QStringLiteral("组_维修状态")), QStringLiteral("已派工")));
    QTRY_COMPARE_WITH_TIMEOUT(statusShown(secondBoard, 1), QStringLiteral("已派工"), 1000);
    QCOMPARE(secondBoard->currentKey(), std::optional<qint64>(2));
    QCOMPARE(secondFee->text(), QStringLiteral("80"));

    QVERIFY(clickCell(firstBoard, firstBoard->toModelRow(firstBoard->findKeyRow(2, firstBoard->dataRowCount()))));
    QVERIFY(pick(child<QComboBox>(first, QStringLiteral("组_维修状态")), QStringLiteral("已派工")));
    QTRY_COMPARE_WITH_TIMEOUT(statusShown(secondBoard, 2), QStringLiteral("已派工"), 1000);
    // The job the second counter works on keeps what was typed; its status list shows the stored
    // status only once that is saved or the job chosen again.
    QCOMPARE(secondBoard->currentKey(), std::optional<qint64>(2));
    QCOMPARE(secondFee->text(), QStringLiteral("80"));

    // A job the second counter only looks at is shown as stored.
    QVERIFY(clickCell(secondBoard, secondBoard->toModelRow(secondBoard->findKeyRow(1, secondBoard->dataRowCount()))));
    auto* secondStatus = child<QComboBox>(second, QStringLiteral("组_维修状态"));
    QCOMPARE(secondStatus->currentText(), QStringLiteral("已派工"));
    QVERIFY(counters_[0]->database().write(QStringLiteral("update 维修业务 set 维修状态=1 where 业务编号=1")));
    QTRY_COMPARE_WITH_TIMEOUT(secondStatus->currentText(), QStringLiteral("正在处理"), 1000);

    // A job cancelled on the first counter leaves the second's board.
    QVERIFY(counters_[0]->database().write(QStringLiteral("delete from 维修业务 where 业务编号=2")));
    QTRY_COMPARE_WITH_TIMEOUT(secondBoard->findKeyRow(2, secondBoard->dataRowCount()), secondBoard->noRow(), 1000);
    QCOMPARE(secondBoard->currentKey(), std::optional<qint64>(1));
}

void FollowCountersTest::stockAndLedgerFollowTheOtherCounter()
{
    counters_.push_back(counter());
    counters_.push_back(counter());
    auto* stock = new PartStockWindow(*counters_[1], ListRequest{}, nullptr, nullptr);
    auto* ledger = new LedgerWindow(*counters_[1], ListRequest{}, nullptr);
    stock->show();
    ledger->show();
    auto* parts = child<DataGrid>(stock, QStringLiteral("配件表格"));
    auto* entries = child<DataGrid>(ledger, QStringLiteral("高级表格1"));
    const int before = entries->dataRowCount();
    QVERIFY(clickCell(parts, parts->toModelRow(parts->findKeyRow(2, parts->dataRowCount()))));
    const auto quantityOfPart1 = [&] {
        const int row = parts->findKeyRow(1, parts->dataRowCount());
        return row == parts->noRow() ? QString() : parts->model()->index(parts->toModelRow(row), 4).data().toString();
    };
    QCOMPARE(quantityOfPart1(), QStringLiteral("5"));

    QVERIFY(PartStockStatements(counters_[0]->database())
                .restock(QStringLiteral("1"), 3, QStringLiteral("10"), QStringLiteral("张三"), QDate::currentDate()));
    QTRY_COMPARE_WITH_TIMEOUT(quantityOfPart1(), QStringLiteral("8"), 1000);
    QCOMPARE(parts->currentKey(), std::optional<qint64>(2));
    QTRY_COMPARE_WITH_TIMEOUT(entries->dataRowCount(), before + 1, 1000);
}

// A part added or an entry booked on another counter lists again what was shown: the stock's search
// and the ledger opened on one technician's entries stay as they were asked for.
void FollowCountersTest::aListKeepsWhatItShows()
{
    counters_.push_back(counter());
    auto* stock = new PartStockWindow(*counters_[0], ListRequest{}, nullptr, nullptr);
    stock->show();
    auto* parts = child<DataGrid>(stock, QStringLiteral("配件表格"));
    child<QComboBox>(stock, QStringLiteral("组_配件查找"))->setCurrentIndex(1); // 名称
    QVERIFY(typeInto(child<QLineEdit>(stock, QStringLiteral("编_配件查找")), QStringLiteral("皮带")));
    QVERIFY(click(child<QAbstractButton>(stock, QStringLiteral("按_配件查找"))));
    QTRY_COMPARE(parts->dataRowCount(), 1);
    QVERIFY(setup_.write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) values "
                                        "(3,'皮带','B-2',1,5,10,15), (4,'轴承','Z-1',1,5,10,15)")));
    QTRY_COMPARE_WITH_TIMEOUT(parts->dataRowCount(), 2, 1000);
    QTest::qWait(300); // nothing more comes in behind
    QCOMPARE(parts->dataRowCount(), 2);
    delete stock;

    const ListStatement hisEntries{schema::Ledger::table,
                                   Condition::equals(QStringLiteral("员工"), QStringLiteral("李师傅")),
                                   QStringLiteral("编号")};
    auto* ledger = new LedgerWindow(*counters_[0], ListRequest::runStatement(hisEntries), nullptr);
    ledger->show();
    auto* entries = child<DataGrid>(ledger, QStringLiteral("高级表格1"));
    QCOMPARE(entries->dataRowCount(), 0);
    QVERIFY(
        setup_.write(QStringLiteral("insert into 日常收支 (单据编号,日期,类型,客户,金额,收入类型,收入编号,员工) values "
                                    "('a1','2024-03-05 00:00:00',0,'张三',10,'其他','1','李师傅'), "
                                    "('a2','2024-03-05 00:00:00',0,'李四',20,'其他','2','王师傅')")));
    QTRY_COMPARE_WITH_TIMEOUT(entries->dataRowCount(), 1, 1000);
    QTest::qWait(300);
    QCOMPARE(entries->dataRowCount(), 1);
}

QTEST_MAIN(FollowCountersTest)
#include "tst_followcounters.moc"
