// The selected job's detail: fields, parts grid, quantity and price against the stock, deleting a part,
// saving fees and cause, status and warranty choices, the follow-up balloon and the two pickers.
#include "jobs/RepairFixture.h"
#include "jobs/RepairStatements.h"
#include "kit/ModalDriver.h"

#include <QLabel>

using namespace qinghe;
using namespace qinghe::testkit;

class RepairDetailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void showsSelectedJob();
    void newJobAndNoSelection();
    void quantityAgainstStock();
    void refusedEditKeepsStoredLine_data();
    void refusedEditKeepsStoredLine();
    void settledPartsStayAsSettled();
    void priceEditAndStoreFailure();
    void deletingParts();
    void savingFeesAndCause();
    void jobChangedByAnotherCopy();
    void statusChoices();
    void warrantyChoice();
    void followUpBalloon();
    void receivePart();
    void pickers();
    void everyPartFollowsTheSelection();
};

void RepairDetailTest::showsSelectedJob()
{
    RepairShop shop;
    Job job(5, 1);
    job.warranty = QStringLiteral("合同保修");
    job.serial = QStringLiteral("<b>SN-77</b>"); // stored text, shown as written
    job.fault = QStringLiteral("不开机");
    job.cause = QStringLiteral("电源板坏");
    shop.addJob(job);
    shop.addFees(5, 50, 20, QStringLiteral("上门一次"));
    const Part a{3, QStringLiteral("电容"), QStringLiteral("C-1"), 10, 2, 5.5};
    const Part b{1, QStringLiteral("电源板"), QStringLiteral("P-9"), 4, 60, 120};
    shop.addJobPart(5, a, 2);
    shop.addJobPart(5, b, 1, true);
    shop.open();
    QVERIFY(shop.select(5));

    QCOMPARE(shop.combo("组_维修状态")->currentText(), QStringLiteral("正在处理"));
    QCOMPARE(shop.combo("组_保修类型")->currentText(), QStringLiteral("合同保修"));
    QCOMPARE(shop.label("编_备注")->text(), QStringLiteral("<b>SN-77</b>"));
    QCOMPARE(shop.label("编_备注")->textFormat(), Qt::PlainText);
    QCOMPARE(shop.label("标签12")->text(), QStringLiteral("故障原因"));
    QCOMPARE(shop.edit("编_完成时间")->text(), QStringLiteral("未完成"));
    QCOMPARE(shop.edit("编_故障")->text(), QStringLiteral("不开机"));
    QCOMPARE(shop.edit("编_故障原因")->text(), QStringLiteral("电源板坏"));
    QCOMPARE(shop.edit("编_维修费")->text(), QStringLiteral("50"));
    QCOMPARE(shop.edit("编_服务费")->text(), QStringLiteral("20"));
    QCOMPARE(shop.edit("编_费用说明")->text(), QStringLiteral("上门一次"));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("131")); // 2 × 5.5 + 120
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("201"));

    // The parts in stored order, with their formats and marks; the purchase price is there but hidden.
    DataGrid* parts = shop.parts();
    QCOMPARE(parts->columnCount(), 8);
    QCOMPARE(parts->headerText(7), QStringLiteral("扣除"));
    QVERIFY(parts->isColumnHidden(6));
    // 未扣 and 已扣 show in full: the view's own measure of the rows fits the column.
    QVERIFY2(parts->columnWidth(7) >= parts->sizeHintForColumn(7), qPrintable(QString::number(parts->columnWidth(7))));
    QCOMPARE(parts->row(1), QStringList({"PJ-3", "电容", "C-1", "2", "5.5", "11", "2", "未扣"}));
    QCOMPARE(parts->row(2), QStringList({"PJ-1", "电源板", "P-9", "1", "120", "120", "60", "已扣"}));
    QCOMPARE(parts->displayText(1, 4), QStringLiteral("5.50"));
    QCOMPARE(parts->displayText(1, 5), QStringLiteral("11.00"));
    QVERIFY(parts->gridModel()->data(parts->gridModel()->index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

    // Showing a job fires none of the choice handlers: nothing was stored or said.
    QVERIFY(shop.prompts->records().isEmpty());
    QCOMPARE(shop.jobStatus(5), 1);

    // A completed job shows its completion time.
    Job done(6, 4);
    done.completedAt = QDateTime(QDate(2024, 3, 17), QTime(15, 26));
    shop.addJob(done);
    QVERIFY(click(shop.box("选以完工")));
    QVERIFY(shop.select(6));
    QCOMPARE(shop.edit("编_完成时间")->text(), QStringLiteral("2024年3月17日15时26分"));
    QCOMPARE(shop.combo("组_维修状态")->currentText(), QStringLiteral("已完成"));
}

void RepairDetailTest::newJobAndNoSelection()
{
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.addJob(Job(2, 0));
    shop.addFees(2, 30, 5);
    shop.open();
    // Before any selection the design-time stars show.
    QCOMPARE(shop.edit("编_故障")->text(), QStringLiteral("*"));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("*"));
    QCOMPARE(shop.combo("组_维修状态")->currentIndex(), -1);

    QVERIFY(shop.select(2));
    QVERIFY(shop.select(1));
    // A job without fees: empty fee fields, no parts, a total of 0.
    QCOMPARE(shop.edit("编_维修费")->text(), QString());
    QCOMPARE(shop.edit("编_服务费")->text(), QString());
    QCOMPARE(shop.parts()->dataRowCount(), 0);
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("0"));
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("0"));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("12.5")));
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("12.5"));

    // No job selected: every detail field is empty.
    shop.board()->setCurrentShopRow(0);
    QVERIFY(!shop.window->selection().hasJob());
    QCOMPARE(shop.combo("组_维修状态")->currentIndex(), -1);
    for (const char* name : {"编_维修费", "编_服务费", "编_故障原因", "编_配件费用", "编_故障", "编_费用说明"})
        QCOMPARE(shop.edit(name)->text(), QString());
    QCOMPARE(shop.combo("组_保修类型")->currentText(), QString());
    QCOMPARE(shop.label("编_合计")->text(), QString());
    QCOMPARE(shop.label("编_备注")->text(), QString());
}

void RepairDetailTest::quantityAgainstStock()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    const Part part{7, QStringLiteral("皮带"), QStringLiteral("B-2"), 5, 18, 30};
    shop.addPart(part);
    shop.addJobPart(1, part, 0);
    shop.open();
    QVERIFY(shop.select(1));
    DataGrid* parts = shop.parts();

    // Exactly the stock on hand is accepted and stored.
    shop.editPartCell(1, 3, QStringLiteral("5"));
    QVERIFY(shop.prompts->records().isEmpty());
    QCOMPARE(parts->text(1, 5), QStringLiteral("150"));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("150"));
    RecordCursor row = shop.db().query(QStringLiteral("select 数量,价格,总汇 from 检修配件 where 业务编号=1"));
    QCOMPARE(row.readInteger("数量"), 5);
    QCOMPARE(row.readDouble("总汇"), 150.0);

    QCOMPARE(shop.stockOf(7), 5);
}

void RepairDetailTest::refusedEditKeepsStoredLine_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stock"); // on hand when the edit ends; the line holds 2 at 30
    QTest::addColumn<bool>("deducted");
    QTest::addColumn<QString>("message");
    const QString overStock = QStringLiteral("你所填写的数量已经超过库存量！");
    const QString notWhole = QStringLiteral("数量必须是整数！");
    QTest::newRow("one over the stock") << 3 << "6" << 5 << false << overStock;
    QTest::newRow("a mistyped 20") << 3 << "20" << 5 << false << overStock;
    QTest::newRow("negative") << 3 << "-2" << 5 << false << QStringLiteral("数量不能为负数！");
    QTest::newRow("fraction") << 3 << "2.5" << 5 << false << notWhole;
    QTest::newRow("words") << 3 << "两个" << 5 << false << notWhole;
    QTest::newRow("emptied") << 3 << "" << 5 << false << notWhole;
    QTest::newRow("price not a number") << 4 << "abc" << 5 << false << QStringLiteral("价格必须是数字！");
    QTest::newRow("price, stock fell below the line") << 4 << "40" << 1 << false << overStock;
    QTest::newRow("already deducted") << 3 << "1" << 5 << true << QStringLiteral("该配件已扣库存，不能修改！");
}

void RepairDetailTest::refusedEditKeepsStoredLine()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, stock);
    QFETCH(bool, deducted);
    QFETCH(QString, message);
    RepairShop shop;
    shop.addJob(Job(1, 1));
    const Part part{7, QStringLiteral("皮带"), QStringLiteral("B-2"), 5, 18, 30};
    shop.addPart(part);
    shop.addJobPart(1, part, 2, deducted);
    shop.open();
    QVERIFY(shop.select(1));
    QVERIFY(shop.db().write(QStringLiteral("update 配件管理 set 数量=? where 配件编号=7"), {stock}));

    shop.editPartCell(1, column, typed);
    QCOMPARE(shop.prompts->texts(), QStringList{message});
    // Screen and store agree on the line as it was: 2 at 30, 60 in all.
    DataGrid* parts = shop.parts();
    QCOMPARE(parts->row(1).mid(3, 3), QStringList({"2", "30", "60"}));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("60"));
    const RecordCursor row = shop.db().query(QStringLiteral("select 数量,价格,总汇 from 检修配件 where 业务编号=1"));
    QCOMPARE(row.readInteger("数量"), 2);
    QCOMPARE(row.readDouble("价格"), 30.0);
    QCOMPARE(row.readDouble("总汇"), 60.0);
    QCOMPARE(shop.stockOf(7), stock);
}

void RepairDetailTest::settledPartsStayAsSettled()
{
    RepairShop shop;
    shop.addJob(Job(1, 1)); // listed under the default filters; the rule holds in every state
    const Part part{3, QStringLiteral("电容"), QStringLiteral("C-1"), 10, 3, 12};
    shop.addPart(part);
    shop.addJobPart(1, part, 2, /*deducted=*/true);
    shop.open();
    QVERIFY(shop.select(1));
    shop.editPartCell(1, 3, QStringLiteral("1"));
    QCOMPARE(shop.prompts->texts(), QStringList{"该配件已扣库存，不能修改！"});
    QCOMPARE(shop.parts()->text(1, 3), QStringLiteral("2"));
    const RecordCursor row = shop.db().query(QStringLiteral("select 数量 from 检修配件 where 业务编号=1"));
    QCOMPARE(row.readInteger("数量"), 2);
}

void RepairDetailTest::priceEditAndStoreFailure()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    const Part part{2, QStringLiteral("门封"), QStringLiteral("M-1"), 10, 8, 20};
    shop.addPart(part);
    shop.addJobPart(1, part, 2);
    shop.open();
    QVERIFY(shop.select(1));

    // Through the cell editor, as a person edits the price.
    DataGrid* parts = shop.parts();
    QVERIFY(doubleClickCell(parts, 0, 4));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        editor = parts->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("25"));
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on its next turn
    QTRY_COMPARE(parts->text(1, 4), QStringLiteral("25"));
    QCOMPARE(parts->text(1, 5), QStringLiteral("50"));
    RecordCursor row = shop.db().query(QStringLiteral("select 价格,总汇 from 检修配件 where 业务编号=1"));
    QCOMPARE(row.readDouble("价格"), 25.0);
    QCOMPARE(row.readDouble("总汇"), 50.0);

    // A failing update says so.
    shop.db().failExecuteAfter(0);
    shop.editPartCell(1, 3, QStringLiteral("3"));
    QCOMPARE(shop.prompts->texts(), QStringList{"数据库出错！"});
    QCOMPARE(shop.scalar(QStringLiteral("select 数量 from 检修配件 where 业务编号=1")).toInt(), 2);
    QCOMPARE(parts->text(1, 3), QStringLiteral("2"));
}

void RepairDetailTest::deletingParts()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    shop.addJob(Job(2, 1));
    const Part a{1, QStringLiteral("电容")};
    const Part b{2, QStringLiteral("电阻")};
    shop.addPart(a);
    shop.addJobPart(1, a, 1, true);
    shop.addJobPart(1, b, 1);
    shop.addJobPart(2, a, 1);
    shop.open();

    QVERIFY(click(shop.button("超级按钮3")));
    QCOMPARE(shop.prompts->texts(), QStringList{"请选择业务数据！"});
    QVERIFY(shop.select(1));
    QVERIFY(click(shop.button("超级按钮3")));
    QCOMPARE(shop.prompts->last().text, QStringLiteral("请选择一个要删除的数据！"));

    // A deducted part goes too, without giving the stock back; the other job keeps its part.
    shop.prompts->clear();
    QVERIFY(clickCell(shop.parts(), 0, 1));
    QVERIFY(click(shop.button("超级按钮3")));
    QVERIFY(shop.prompts->records().isEmpty());
    QCOMPARE(shop.parts()->dataRowCount(), 1);
    QCOMPARE(shop.parts()->text(1, 0), QStringLiteral("PJ-2"));
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("业务编号=1")), 1);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("业务编号=2")), 1);
    QCOMPARE(shop.stockOf(1), 10);
    // The parts fee follows the parts still listed at once.
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("30"));

    shop.db().failExecuteAfter(0);
    QVERIFY(clickCell(shop.parts(), 0, 1));
    QVERIFY(click(shop.button("超级按钮3")));
    QCOMPARE(shop.prompts->texts(), QStringList{"出错啦！"});
    QCOMPARE(shop.parts()->dataRowCount(), 1);
}

void RepairDetailTest::savingFeesAndCause()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    const Part part{4, QStringLiteral("风扇")};
    shop.addJobPart(1, part, 2); // 60
    shop.open();
    QVERIFY(click(shop.button("超级按钮5")));
    QCOMPARE(shop.prompts->texts(), QStringList{"没有选择记录！"});
    shop.prompts->clear();

    QVERIFY(shop.select(1));
    QVERIFY(typeInto(shop.edit("编_服务费"), QStringLiteral("20")));
    QVERIFY(typeInto(shop.edit("编_故障原因"), QStringLiteral("线路老化")));
    // An empty repair fee stores nothing, not even the cause.
    QVERIFY(click(shop.button("超级按钮5")));
    QCOMPARE(shop.prompts->texts(), QStringList{"添加错误！"});
    QCOMPARE(shop.count(QStringLiteral("费用")), 0);
    QCOMPARE(shop.scalar(QStringLiteral("select 故障原因 from 维修业务 where 业务编号=1")), QVariant());
    QCOMPARE(shop.edit("编_故障原因")->text(), QStringLiteral("线路老化")); // the screen keeps what was typed
    shop.prompts->clear();

    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("50")));
    QVERIFY(typeInto(shop.edit("编_费用说明"), QStringLiteral("换风扇")));
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("130"));
    QVERIFY(click(shop.button("超级按钮5")));
    QVERIFY(shop.prompts->records().isEmpty());
    RecordCursor fees = shop.db().query(QStringLiteral("select * from 费用 where 业务编号=1"));
    QCOMPARE(fees.rowCount(), 1);
    QCOMPARE(fees.readDouble("配件费用"), 60.0);
    QCOMPARE(fees.readDouble("维修费"), 50.0);
    QCOMPARE(fees.readDouble("服务费"), 20.0);
    QCOMPARE(fees.readDouble("合计"), 130.0);
    QCOMPARE(fees.readString("费用说明"), QStringLiteral("换风扇"));
    QCOMPARE(shop.scalar(QStringLiteral("select 故障原因 from 维修业务 where 业务编号=1")).toString(),
             QStringLiteral("线路老化"));

    // A second save, by Enter, updates the one row.
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("80")));
    shop.edit("编_维修费")->setFocus();
    QTest::keyClick(shop.edit("编_维修费"), Qt::Key_Return);
    QCOMPARE(shop.count(QStringLiteral("费用"), QStringLiteral("业务编号=1")), 1);
    QCOMPARE(shop.scalar(QStringLiteral("select 合计 from 费用 where 业务编号=1")).toDouble(), 160.0);

    // A failing cause update keeps the saved fees (written with their history line).
    shop.db().failExecuteAfter(2);
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("90")));
    QVERIFY(click(shop.button("超级按钮5")));
    QCOMPARE(shop.prompts->texts(), QStringList{"出错了"});
    QCOMPARE(shop.scalar(QStringLiteral("select 维修费 from 费用 where 业务编号=1")).toDouble(), 90.0);
}

// Another copy of the program saved the job's fees since this board counted them, or deleted the
// job: the fees stay one row, and nothing is stored for a job that is gone, which is said.
void RepairDetailTest::jobChangedByAnotherCopy()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    shop.addJob(Job(2, 1));
    shop.open();
    RepairStatements statements(shop.db());
    const FeeValues fees{0, 50, 0, 50, QStringLiteral("先存的")};
    QVERIFY(statements.insertFees(1, fees));
    QVERIFY(!statements.insertFees(1, fees)); // counted none, but one was saved meanwhile
    QCOMPARE(shop.count(QStringLiteral("费用"), QStringLiteral("业务编号=1")), 1);

    QVERIFY(shop.select(2));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("50")));
    QVERIFY(typeInto(shop.edit("编_服务费"), QStringLiteral("0")));
    QVERIFY(shop.db().write(QStringLiteral("delete from 维修业务 where 业务编号=2")));
    QVERIFY(click(shop.button("超级按钮5")));
    QCOMPARE(shop.prompts->texts(), QStringList{"添加错误！"});
    QCOMPARE(shop.count(QStringLiteral("费用"), QStringLiteral("业务编号=2")), 0);
    shop.prompts->clear();
    QVERIFY(pick(shop.combo("组_保修类型"), QStringLiteral("维修保修")));
    QCOMPARE(shop.prompts->texts(), QStringList{"修改失败"});
}

void RepairDetailTest::statusChoices()
{
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.addJob(Job(2, 4));
    shop.open();
    QVERIFY(shop.select(1));

    // A new status is stored and the board reloaded, keeping the job selected.
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("已派工")));
    QCOMPARE(shop.jobStatus(1), 2);
    QCOMPARE(shop.board()->text(shop.boardRow(1), 1), QStringLiteral("已派工"));
    QVERIFY(shop.prompts->records().isEmpty());

    // Waiting for collection is not in the default filters: the job leaves the board.
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("等待取机")));
    QCOMPARE(shop.jobStatus(1), 3);
    QCOMPARE(shop.boardRow(1), 0);
    QVERIFY(!shop.window->selection().hasJob());

    // "已完成" starts the settlement; cancelling it stores nothing and shows the stored status again.
    QVERIFY(click(shop.box("选待取")));
    QVERIFY(shop.select(1));
    shop.prompts->queueAnswer(false);
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("已完成")));
    QCOMPARE(shop.prompts->last().title, QStringLiteral("确认取机？"));
    QCOMPARE(shop.jobStatus(1), 3);
    QCOMPARE(shop.combo("组_维修状态")->currentText(), QStringLiteral("等待取机"));

    // A completed job refuses every choice.
    shop.prompts->clear();
    QVERIFY(click(shop.box("选以完工")));
    QVERIFY(shop.select(2));
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("正在处理")));
    QCOMPARE(shop.prompts->texts(), QStringList{"该业务已经结算过，请勿重复结算！"});
    QCOMPARE(shop.jobStatus(2), 4);
    QCOMPARE(shop.combo("组_维修状态")->currentText(), QStringLiteral("已完成"));

    // A failing update says so.
    shop.prompts->clear();
    QVERIFY(shop.select(1));
    shop.db().failExecuteAfter(0);
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("正在处理")));
    QCOMPARE(shop.prompts->texts(), QStringList{"修改失败"});
    QCOMPARE(shop.jobStatus(1), 3);
}

void RepairDetailTest::warrantyChoice()
{
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.open();
    QCOMPARE(shop.combo("组_保修类型")->count(), 6);
    QVERIFY(shop.select(1));
    QVERIFY(pick(shop.combo("组_保修类型"), QStringLiteral("维修保修")));
    QCOMPARE(shop.scalar(QStringLiteral("select 保修类型 from 维修业务 where 业务编号=1")).toString(),
             QStringLiteral("维修保修"));
    QVERIFY(shop.prompts->records().isEmpty());
    shop.db().failExecuteAfter(0);
    QVERIFY(pick(shop.combo("组_保修类型"), QStringLiteral("保外")));
    QCOMPARE(shop.prompts->texts(), QStringList{"修改失败"});
}

void RepairDetailTest::followUpBalloon()
{
    RepairShop shop;
    shop.addJob(Job(1, 4));
    shop.addJob(Job(2, 4, QStringLiteral("周九"), QStringLiteral("李师傅"), QStringLiteral("电话")));
    shop.addJob(Job(3, 1));
    shop.open();
    QVERIFY(click(shop.box("选以完工")));
    auto* balloon = shop.label("气球提示框2");

    QVERIFY(shop.select(1));
    QVERIFY(balloon->isVisible());
    QVERIFY(balloon->text().contains(QStringLiteral("该客户没有回访信息，是否添加？")));
    QVERIFY(balloon->text().contains(QStringLiteral(">回访用户</span></a>")));

    QVERIFY(shop.select(2));
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), QStringLiteral("<font color=#ffffff>回访人：小王<br>回访结果：满意<br>回访形式：电话<br>"
                                             "备注：按时</font><br><hr color=red><br><a href=\"修改\"><span "
                                             "style=\"color:#9cd0ff\">修改回访</span></a>"));
    // The link hands the job to the follow-up record.
    ModalDriver driver;
    QString person;
    driver.whenModal(QStringLiteral("FollowUpWindow"), [&](QWidget* window) {
        person = child<QComboBox>(window, QStringLiteral("组_回访人"))->currentText();
        window->close();
    });
    Q_EMIT balloon->linkActivated(QStringLiteral("修改"));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(person, QStringLiteral("小王"));
    QVERIFY(!balloon->isVisible());

    // An unfinished job shows no balloon.
    QVERIFY(shop.select(3));
    QVERIFY(!balloon->isVisible());
}

void RepairDetailTest::receivePart()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    shop.addJob(Job(2, 1));
    for (qint64 number : {4, 9, 11, 12})
        shop.addPart(Part{number});
    shop.open();
    JobPartLines* window = &shop.window->partLines();
    const PartPick fan{4,
                       QStringLiteral("PJ-4"),
                       QStringLiteral("风扇"),
                       QStringLiteral("F-2"),
                       QStringLiteral("30"),
                       QStringLiteral("18")};
    // No job selected: nothing to add to.
    QVERIFY(!window->receivePart(fan));
    QCOMPARE(shop.prompts->texts(), QStringList{"请选择一条记录"});
    shop.prompts->clear();

    QVERIFY(shop.select(1));
    QVERIFY(window->receivePart(fan));
    QCOMPARE(shop.parts()->row(1), QStringList({"PJ-4", "风扇", "F-2", "0", "30", "0", "18", "未扣"}));
    RecordCursor row = shop.db().query(QStringLiteral("select * from 检修配件 where 业务编号=1"));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.readInteger("配件编号"), 4);
    QCOMPARE(row.readString("名称"), QStringLiteral("风扇"));
    QCOMPARE(row.readInteger("数量"), 0);
    QCOMPARE(row.readDouble("价格"), 30.0);
    QCOMPARE(row.readDouble("总汇"), 0.0);
    QCOMPARE(row.readDouble("进货价"), 18.0);
    QCOMPARE(row.readInteger("扣除"), 0);

    // The same part again is refused; another goes at the bottom.
    QVERIFY(!window->receivePart(fan));
    QCOMPARE(shop.prompts->texts(), QStringList{"该配件已经增加过!请勿重复添加!"});
    QVERIFY(window->receivePart(
        {9, QStringLiteral("PJ-9"), QStringLiteral("螺丝"), QString(), QStringLiteral("0.5"), QStringLiteral("0.1")}));
    QCOMPARE(shop.parts()->text(2, 0), QStringLiteral("PJ-9"));
    QCOMPARE(shop.count(QStringLiteral("检修配件")), 2);

    // A failing insert says so and adds no row.
    shop.prompts->clear();
    shop.db().failExecuteAfter(0);
    QVERIFY(!window->receivePart({11, QStringLiteral("PJ-11"), QStringLiteral("门"), {}, QStringLiteral("1"), {}}));
    QCOMPARE(shop.prompts->texts(), QStringList{"插入失败"});
    QCOMPARE(shop.parts()->dataRowCount(), 2);
    QCOMPARE(shop.count(QStringLiteral("检修配件")), 2);

    // What changed since the lists were loaded decides: a part deleted, a job cancelled, a line
    // already added.
    const PartPick door{11, QStringLiteral("PJ-11"), QStringLiteral("门"), {}, QStringLiteral("1"), {}};
    const PartPick lid{12, QStringLiteral("PJ-12"), QStringLiteral("盖"), {}, QStringLiteral("1"), {}};
    shop.prompts->clear();
    QVERIFY(shop.db().write(QStringLiteral("delete from 配件管理 where 配件编号=11")));
    QVERIFY(!window->receivePart(door));
    QVERIFY(shop.db().write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,数量) values (1,12,0)")));
    QVERIFY(!window->receivePart(lid));
    QVERIFY(shop.select(2));
    QVERIFY(shop.db().write(QStringLiteral("delete from 维修业务 where 业务编号=2")));
    QVERIFY(!window->receivePart(lid));
    QCOMPARE(shop.prompts->texts(), QStringList({"插入失败", "该配件已经增加过!请勿重复添加!", "插入失败"}));
    QCOMPARE(shop.count(QStringLiteral("检修配件")), 3);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("业务编号=2")), 0);
}

void RepairDetailTest::pickers()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    shop.open();
    QVERIFY(click(shop.button("超级按钮2")));
    QVERIFY(click(shop.button("超级按钮1")));
    QCOMPARE(shop.prompts->texts(), QStringList({"请选择一条记录", "请选择一条记录"}));
    QCOMPARE(shop.button("超级按钮2")->text(), QStringLiteral("导入配件"));

    QVERIFY(shop.select(1));
    // The parts window opens over the workbench for picking.
    ModalDriver driver;
    driver.whenModal(QStringLiteral("PartStockWindow"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QVERIFY(click(shop.button("超级按钮2")));
    QVERIFY2(driver.done(), qPrintable(driver.report()));

    // Without 配件管理 (the board is open to all through the waiting jobs' reminder) it only picks.
    shop.program->permissionFlags[11] = true;
    driver.whenModal(QStringLiteral("PartStockWindow"), [](QWidget* w) {
        QVERIFY(child<QLabel>(w, QStringLiteral("标签_只能选择"))->isVisible());
        for (const char* name : {"按钮_新建", "按钮_修改", "按钮_保存", "按钮_删除"})
            QVERIFY2(!child<QPushButton>(w, QString::fromUtf8(name))->isEnabled(), name);
        static_cast<QDialog*>(w)->reject();
    });
    QVERIFY(click(shop.button("超级按钮2")));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    shop.program->permissionFlags[11] = false;

    // The cause picker opens on the causes, and the cause double-clicked there lands in the cause box.
    QVERIFY(shop.db().write(QStringLiteral("insert into 故障 (类型, 名称) values ('原因', '保险丝熔断')")));
    int category = -1;
    driver.whenModal(QStringLiteral("BasicInfoWindow"), [&](QWidget* w) {
        category = child<DataGrid>(w, QStringLiteral("基本表格"))->currentShopRow();
        auto* causes = child<DataGrid>(w, QStringLiteral("基本表格1"));
        const int row = causes->findShopRow(0, QStringLiteral("保险丝熔断"));
        if (!doubleClickCell(causes, causes->toModelRow(row), 0))
            static_cast<QDialog*>(w)->reject();
    });
    QVERIFY(click(shop.button("超级按钮1")));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(category, 6);
    QCOMPARE(shop.edit("编_故障原因")->text(), QStringLiteral("保险丝熔断"));
}

// The detail, the part lines and the settlement all follow the job chosen on the board: moved on to
// the next job by the arrow key, each shows and acts on that job, and its total adds up its own fees.
void RepairDetailTest::everyPartFollowsTheSelection()
{
    RepairShop shop;
    Job first(1, 1);
    first.cause = QStringLiteral("电源板坏");
    shop.addJob(first);
    shop.addFees(1, 50, 20);
    const Part powerBoard{3, QStringLiteral("电源板"), QStringLiteral("P-9"), 10, 60, 120};
    shop.addPart(powerBoard);
    shop.addJobPart(1, powerBoard, 1);
    Job second(2, 2);
    second.fault = QStringLiteral("漏水");
    shop.addJob(second);
    shop.addFees(2, 80, 0);
    const Part belt{4, QStringLiteral("皮带"), QStringLiteral("B-1"), 10, 18, 30};
    shop.addPart(belt);
    shop.addJobPart(2, belt, 2);
    shop.open();

    QVERIFY(shop.select(1));
    QCOMPARE(shop.edit("编_故障原因")->text(), QStringLiteral("电源板坏"));
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("190"));
    shop.board()->setFocus();
    QTest::keyClick(shop.board(), Qt::Key_Down);
    QCOMPARE(shop.board()->currentShopRow(), shop.boardRow(2));

    QCOMPARE(shop.combo("组_维修状态")->currentText(), QStringLiteral("已派工"));
    QCOMPARE(shop.edit("编_故障")->text(), QStringLiteral("漏水"));
    QCOMPARE(shop.edit("编_故障原因")->text(), QString());
    QCOMPARE(shop.edit("编_维修费")->text(), QStringLiteral("80"));
    QCOMPARE(shop.edit("编_服务费")->text(), QStringLiteral("0"));
    QCOMPARE(shop.parts()->dataRowCount(), 1);
    QCOMPARE(shop.parts()->text(1, 0), QStringLiteral("PJ-4"));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("60"));
    QCOMPARE(shop.label("编_合计")->text(), QStringLiteral("140"));

    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.prompts->texts(),
             QStringList{"其配件费用为：60\r\n其维修费用为：80\r\n其服务费用为：0\r\n        合计：140"});
    QCOMPARE(shop.jobStatus(2), 4);
    QCOMPARE(shop.jobStatus(1), 1);
    QCOMPARE(shop.scalar(QStringLiteral("select 收入编号 from 日常收支")).toString(), QStringLiteral("2"));
    QCOMPARE(shop.stockOf(4), 8);
    QCOMPARE(shop.stockOf(3), 10);
    QCOMPARE(shop.scalar(QStringLiteral("select 合计 from 费用 where 业务编号=1")).toDouble(), 70.0);
}

QTEST_MAIN(RepairDetailTest)
#include "tst_repairdetail.moc"
