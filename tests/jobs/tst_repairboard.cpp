// The job board of the repair workbench: filters, page of 100, search, preset lists, status colours,
// the follow-up highlight and the way into the intake window.
#include "jobs/RepairFixture.h"
#include "kit/ModalDriver.h"

#include <QHeaderView>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Drives the job board through its own controls and reads the outcome from the grid, the count
// label and the recorded prompts. Jobs are written to the shop first and open() then lists them; a
// later change in the database shows only after a reload. Within a slot each step starts from the
// boxes, search text and list the previous one left, so the steps cannot be reordered freely. For
// a window that runs modally, a handler is registered with the driver before the action that opens
// it, and the results are compared after it has closed.
const QColor kGreen(0x00, 0xFF, 0x00);

// Every one of the row's 14 cells is on the follow-up green.
bool allGreen(DataGrid* grid, int row)
{
    // A cell without a background gives an invalid colour, which also differs from the green and
    // ends the check.
    for (int column = 0; column < 14; ++column)
        if (grid->background(row, column) != kGreen)
            return false;
    return true;
}

} // namespace

class RepairBoardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void opensWithDefaultFilters();
    void filterBoxesReload();
    void statusCellsAndFollowUp();
    void jobNumberSearch_data();
    void jobNumberSearch();
    void searchOtherFields();
    void presetListFromLedger();
    void presetListFromReminder();
    void doubleClickModifiesJob_data();
    void doubleClickModifiesJob();
    void reloadKeepsSelectedJob();
    void phonesAndStatusShowInFull();
};

void RepairBoardTest::opensWithDefaultFilters()
{
    RepairShop shop;
    // Both ends of a range are included: 150 waiting jobs here, then five each with status 3 and
    // 4, which the opening filters leave out. The label must therefore say 150, not 160.
    shop.addJobs(1, 150, 0);
    shop.addJobs(151, 155, 3);
    shop.addJobs(156, 160, 4);
    RepairWindow* window = shop.open();
    QCOMPARE(window->windowTitle(), QStringLiteral("维修业务[机器检修]"));

    DataGrid* board = shop.board();
    QCOMPARE(board->columnCount(), 14);
    const QStringList headers{"业务编号", "维修状态", "接修类型", "客户",     "电话",     "手机",   "电子邮件",
                              "维修品牌", "维修机器", "维修型号", "机器外观", "随机附件", "维修员", "地址"};
    for (int c = 0; c < 14; ++c)
        QCOMPARE(board->headerText(c), headers.at(c));
    // The Part's widths, or wider where a header would not show in full.
    const QList<int> widths{60, 60, 60, 40, 60, 80, 80, 60, 60, 60, 60, 60, 45, 80};
    for (int c = 0; c < 14; ++c) {
        // Lower bounds instead of fixed widths, because the font decides how much room a header
        // needs.
        QVERIFY(board->columnWidth(c) >= widths.at(c));
        QVERIFY(board->columnWidth(c) >= board->horizontalHeader()->sectionSizeHint(c));
    }

    // The three boxes ticked at the start stand for statuses 0, 1 and 2; 3 and 4 have to be asked
    // for.
    QVERIFY(shop.box("选待修")->isChecked());
    QVERIFY(shop.box("选在修")->isChecked());
    QVERIFY(shop.box("选已派工")->isChecked());
    QVERIFY(!shop.box("选待取")->isChecked());
    QVERIFY(!shop.box("选以完工")->isChecked());
    QCOMPARE(shop.box("选待修")->text(), QStringLiteral("等待处理"));
    QCOMPARE(shop.box("选以完工")->text(), QStringLiteral("已完成"));

    // The 100 lowest numbers of the 150 waiting jobs, in ascending order; the label counts all 150.
    QCOMPARE(board->dataRowCount(), 100);
    // Row 0 is the header, so the first job is in row 1 and the last of the page in row 100.
    QCOMPARE(board->text(1, 0), QStringLiteral("YW-1"));
    QCOMPARE(board->text(100, 0), QStringLiteral("YW-100"));
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有150条数据"));
    // addJobs() was given no names, so these two come from the fixture's default job.
    QCOMPARE(board->text(1, 3), QStringLiteral("张三"));
    QCOMPARE(board->text(1, 12), QStringLiteral("李师傅"));
    // Opening the board selects no job by itself.
    QVERIFY(!board->hasCurrentDataRow());
}

void RepairBoardTest::filterBoxesReload()
{
    RepairShop shop;
    shop.addJobs(1, 120, 0);
    shop.addJobs(121, 125, 3);
    shop.addJobs(126, 130, 4);
    shop.open();

    // Only the jobs waiting for collection.
    for (const char* name : {"选待修", "选在修", "选已派工"})
        QVERIFY(click(shop.box(name)));
    // With the other three boxes off there is no filter at all for a moment; this tick narrows the
    // list to status 3.
    QVERIFY(click(shop.box("选待取")));
    QCOMPARE(shop.boardCodes(), QStringList({"YW-121", "YW-122", "YW-123", "YW-124", "YW-125"}));
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有5条数据"));

    // No box checked lists every job, still the 100 lowest numbers.
    QVERIFY(click(shop.box("选待取")));
    // 120 + 5 + 5 jobs: the label counts what matches, while the grid stops at 100.
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有130条数据"));
    QCOMPARE(shop.board()->dataRowCount(), 100);
    QCOMPARE(shop.board()->text(1, 0), QStringLiteral("YW-1"));

    // Completed and waiting together, in number order.
    QVERIFY(click(shop.box("选以完工")));
    // Status 4 is ticked before status 3, yet YW-121, a status 3 job, must come first: the order
    // follows the number, not the ticks.
    QVERIFY(click(shop.box("选待取")));
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有10条数据"));
    QCOMPARE(shop.boardCodes().first(), QStringLiteral("YW-121"));
    QCOMPARE(shop.boardCodes().last(), QStringLiteral("YW-130"));
}

void RepairBoardTest::statusCellsAndFollowUp()
{
    RepairShop shop;
    // The job number is the status plus one, so job 1 waits with status 0 and job 5 is completed
    // with status 4.
    for (int status = 0; status <= 4; ++status)
        shop.addJob(Job{status + 1, status});
    shop.addJob(Job{6, 7}); // a status the shop does not know
    shop.addJob(Job(7, 4, QStringLiteral("赵六"), QStringLiteral("李师傅"),
                    QStringLiteral("电话"))); // completed and followed up
    shop.open();
    QVERIFY(click(shop.box("选待取")));
    QVERIFY(click(shop.box("选以完工")));
    DataGrid* board = shop.board();
    // Jobs 1 to 5 and job 7. Job 6 is missing even with all five boxes ticked, since its status is
    // not among those listed.
    QCOMPARE(board->dataRowCount(), 6); // status 7 is in no filter

    const QStringList labels{"等待处理", "正在处理", "已派工", "等待取机", "已完成"};
    const QStringList colours{"#ffff00", "#00e080", "#80e000", "#00ffff", "#c0c0c0"};
    for (int status = 0; status <= 4; ++status) {
        // Rows are looked up by job number, so the checks do not rely on where a job stands in the
        // list.
        const int row = shop.boardRow(status + 1);
        QCOMPARE(board->text(row, 1), labels.at(status));
        QCOMPARE(board->background(row, 1).name(), colours.at(status));
        // Without a follow-up the colour stays in the status cell; the number cell beside it has
        // no background.
        QVERIFY(!board->background(row, 0).isValid());
    }
    // The follow-up green covers the status colour, across all 14 cells.
    QVERIFY(allGreen(board, shop.boardRow(7)));
    // The green replaces the colour but not the label.
    QCOMPARE(board->text(shop.boardRow(7), 1), QStringLiteral("已完成"));

    // With no box checked the unknown status shows an empty, uncoloured cell.
    for (const char* name : {"选待修", "选在修", "选已派工", "选待取", "选以完工"})
        QVERIFY(click(shop.box(name)));
    const int unknown = shop.boardRow(6);
    // Row 0 is the header, so a job that is listed has a row above 0. Without this check the next
    // two could look at a row that is not job 6.
    QVERIFY(unknown > 0);
    QCOMPARE(board->text(unknown, 1), QString());
    QVERIFY(!board->background(unknown, 1).isValid());

    // Also green in a search result.
    QVERIFY(typeInto(shop.edit("编_业务查找"), QStringLiteral("赵")));
    QVERIFY(pick(shop.combo("组_业务查找"), QStringLiteral("客户名称")));
    QVERIFY(click(shop.button("按_业务查找")));
    // Of the names in this shop only 赵六 contains the typed character.
    QCOMPARE(shop.boardCodes(), QStringList{"YW-7"});
    QVERIFY(allGreen(board, 1));
}

void RepairBoardTest::jobNumberSearch_data()
{
    // There is no column for the result, because all four spellings must find the same jobs.
    QTest::addColumn<QString>("typed");
    QTest::newRow("YW-12") << "YW-12";
    QTest::newRow("yw-12") << "yw-12";
    QTest::newRow("full width") << "ＹＷ－１２";
    QTest::newRow("12") << "12";
}

void RepairBoardTest::jobNumberSearch()
{
    QFETCH(QString, typed);
    RepairShop shop;
    shop.addJobs(1, 130, 0);
    shop.addJobs(131, 150, 4); // a search ignores the filters
    shop.open();
    // The number field is preselected, so this test searches without picking a field first.
    QCOMPARE(shop.combo("组_业务查找")->currentText(), QStringLiteral("业务编号"));
    QCOMPARE(shop.combo("组_业务查找")->count(), 12);
    QVERIFY(typeInto(shop.edit("编_业务查找"), typed));
    QVERIFY(click(shop.button("按_业务查找")));

    // The digits may stand anywhere in the number: of 1 to 150, 12, 112 and 120 to 129 contain
    // "12", which makes twelve. YW-12 comes before YW-112 because the order is by number; as text
    // it would come after.
    const QStringList expected{"YW-12",  "YW-112", "YW-120", "YW-121", "YW-122", "YW-123",
                               "YW-124", "YW-125", "YW-126", "YW-127", "YW-128", "YW-129"};
    QCOMPARE(shop.boardCodes(), expected);
    // A search words the label differently from the filtered list, which says 共有…条数据.
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共搜索到12条记录"));
    QVERIFY(shop.prompts->records().isEmpty());
}

void RepairBoardTest::searchOtherFields()
{
    RepairShop shop;
    shop.addJob(Job{1, 0, QStringLiteral("王小明")});
    shop.addJob(Job{2, 4, QStringLiteral("小李")});
    shop.addJob(Job{3, 0, QStringLiteral("陈大")});
    shop.open();
    QLineEdit* text = shop.edit("编_业务查找");

    // Anywhere inside the name, whatever the job's status.
    QVERIFY(pick(shop.combo("组_业务查找"), QStringLiteral("客户名称")));
    QVERIFY(typeInto(text, QStringLiteral("小")));
    QVERIFY(click(shop.button("按_业务查找")));
    // The character is in the middle of 王小明 and at the start of 小李. Job 2 is completed and its box
    // is not ticked, but it is found all the same.
    QCOMPARE(shop.boardCodes(), QStringList({"YW-1", "YW-2"}));
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共搜索到2条记录"));

    // Enter in the search box searches.
    QVERIFY(pick(shop.combo("组_业务查找"), QStringLiteral("维修人员")));
    QVERIFY(typeInto(text, QStringLiteral("李师")));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    // All three jobs have the fixture's default technician 李师傅, so part of that name finds every
    // one of them.
    QCOMPARE(shop.board()->dataRowCount(), 3);
    QVERIFY(shop.prompts->records().isEmpty());

    // Nothing found empties the board; quotes are only text.
    QVERIFY(pick(shop.combo("组_业务查找"), QStringLiteral("序列号")));
    QVERIFY(typeInto(text, QStringLiteral("x' or '1'='1")));
    QVERIFY(click(shop.button("按_业务查找")));
    // Placed in the statement as it stands, this text would make the condition true for every job
    // and list all three.
    QCOMPARE(shop.board()->dataRowCount(), 0);
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("没有搜索到相关记录"));

    // An empty search text is refused and changes nothing.
    QVERIFY(typeInto(text, QString()));
    QVERIFY(click(shop.button("按_业务查找")));
    // This is the only message so far, so the search without a hit reported itself through the
    // label and not through a prompt.
    QCOMPARE(shop.prompts->texts(), QStringList{"搜索条件不能为空！"});
    QCOMPARE(shop.prompts->last().title, QStringLiteral("信息："));
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("没有搜索到相关记录"));
    // The cursor is back in the search box, so the user can type straight away.
    QCOMPARE(shop.window->focusWidget(), text);
}

void RepairBoardTest::presetListFromLedger()
{
    RepairShop shop;
    shop.addJobs(1, 20, 0);
    shop.addJob(Job(21, 4, QStringLiteral("钱七"), QStringLiteral("李师傅"), QStringLiteral("上门")));

    ModalDriver driver;
    QStringList listed;
    QString labelText = QStringLiteral("unset");
    bool green = false;
    QStringList afterClick;
    driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* w) {
        auto* board = w->findChild<DataGrid*>(QStringLiteral("检修表格"));
        for (int row = 1; row < board->rowCount(); ++row)
            listed << board->text(row, 0);
        green = allGreen(board, 1);
        labelText = w->findChild<QLabel*>(QStringLiteral("业务_页数"))->text();
        // A status box switches to the filtered list.
        click(w->findChild<QCheckBox*>(QStringLiteral("选待取")));
        afterClick << w->findChild<QLabel*>(QStringLiteral("业务_页数"))->text();
        static_cast<QDialog*>(w)->reject();
    });
    shop.program->openRepairWindow(
        nullptr, ListRequest::runStatement(
                     {QStringLiteral("维修业务"), Condition::test(QStringLiteral("业务编号=?"), {21}), {}}));
    QVERIFY2(driver.done(), qPrintable(driver.report()));

    QCOMPARE(listed, QStringList{"YW-21"});
    QVERIFY(green);
    QCOMPARE(labelText, QString()); // a preset list leaves the count label alone
    QCOMPARE(afterClick, QStringList{"共有20条数据"});
    // The next normal opening lists by the filters again.
    shop.open();
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有20条数据"));
}

void RepairBoardTest::presetListFromReminder()
{
    RepairShop shop;
    shop.addJobs(1, 130, 0);
    shop.addJobs(131, 132, 3);
    shop.open(ListRequest::alarmList({QStringLiteral("维修业务"), Condition::test(QStringLiteral("维修状态=0")), {}}));
    // No limit of 100 on a preset list.
    QCOMPARE(shop.board()->dataRowCount(), 130);
    QCOMPARE(shop.board()->text(130, 0), QStringLiteral("YW-130"));
    shop.window.reset();
    // The next normal opening lists by the filters again.
    shop.open();
    QCOMPARE(shop.board()->dataRowCount(), 100);
    QCOMPARE(shop.label("业务_页数")->text(), QStringLiteral("共有130条数据"));
}

void RepairBoardTest::doubleClickModifiesJob_data()
{
    QTest::addColumn<qint64>("job");
    QTest::newRow("small number") << qint64(4);
    QTest::newRow("beyond 32 bits") << qint64(2147483648LL + 4); // never narrowed on its way
}

// The intake form opens on the job double-clicked, to change it.
void RepairBoardTest::doubleClickModifiesJob()
{
    QFETCH(qint64, job);
    RepairShop shop;
    shop.addJobs(1, 3, 0);
    shop.addJob(Job(job, 0, QStringLiteral("钱多多")));
    shop.open();
    ModalDriver driver;
    QString number;
    QString customer;
    QString caption;
    driver.whenModal(QStringLiteral("IntakeWindow"), [&](QWidget* w) {
        number = child<QLineEdit>(w, QStringLiteral("编_业务编号"))->text();
        customer = child<QLineEdit>(w, QStringLiteral("编_姓名"))->text();
        caption = child<QPushButton>(w, QStringLiteral("按钮_登记"))->text();
        static_cast<QDialog*>(w)->reject();
    });
    QVERIFY(doubleClickCell(shop.board(), shop.board()->toModelRow(shop.boardRow(job)), 2));
    QVERIFY(driver.waitUntilIdle());
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(number, QStringLiteral("YW-%1").arg(job));
    QCOMPARE(customer, QStringLiteral("钱多多"));
    QCOMPARE(caption, QStringLiteral("修改"));
}

void RepairBoardTest::reloadKeepsSelectedJob()
{
    RepairShop shop;
    shop.addJobs(1, 5, 0);
    RepairWindow* window = shop.open();
    QVERIFY(shop.select(3));
    QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 客户名称='孙八' where 业务编号=3")));
    // The job above it is gone meanwhile: the selection follows the job, not its row.
    QVERIFY(shop.db().write(QStringLiteral("delete from 维修业务 where 业务编号=1")));
    window->board().reloadFromFilters();
    QCOMPARE(shop.boardRow(3), 2);
    QCOMPARE(shop.board()->currentShopRow(), shop.boardRow(3));
    QCOMPARE(shop.board()->text(shop.boardRow(3), 3), QStringLiteral("孙八"));
    QCOMPARE(window->selection().job(), 3);
}

void RepairBoardTest::phonesAndStatusShowInFull()
{
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.addJob(Job(2, 1));
    QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 联系电话=?, 手机=? where 业务编号=1"),
                            {QStringLiteral("0571-86011234"), QStringLiteral("13805710001")}));
    shop.open();
    DataGrid* board = shop.board();
    // The cell's text is complete even when the column is too narrow, because shortening happens
    // only in painting. The widths therefore need the check below.
    QCOMPARE(board->text(1, 4), QStringLiteral("0571-86011234"));
    // The view's own measure of the rows: a narrower column would cut them to "0571-…".
    for (int column : {1, 4, 5})
        QVERIFY2(board->columnWidth(column) >= board->sizeHintForColumn(column), qPrintable(board->headerText(column)));
}

QTEST_MAIN(RepairBoardTest)
#include "tst_repairboard.moc"
