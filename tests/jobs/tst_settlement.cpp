// Settlement (取机结算) and cancellation (取消维修): the confirmation, the one transaction of status,
// income and stock, its rollback, and the deletion of a job with its fees and parts.
#include "data/TextForms.h"
#include "jobs/RepairFixture.h"
#include "kit/ModalDriver.h"
#include "ui/MessagePrompts.h"

using namespace qinghe;
using namespace qinghe::testkit;

class SettlementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void settlesJobWithoutParts();
    void confirmationBox();
    void settlesParts();
    void failureRollsBackEverything();
    void refusals();
    void staleBoardWritesNothing();
    void cancellation();
    void cancellationIsAllOrNothing();
};

void SettlementTest::settlesJobWithoutParts()
{
    RepairShop shop;
    shop.addJob(Job(17, 1, QStringLiteral("吴十"), QStringLiteral("郑师傅")));
    shop.addJob(Job(18, 1));
    shop.open();
    QVERIFY(shop.select(17));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("50")));
    QVERIFY(typeInto(shop.edit("编_服务费"), QStringLiteral("20")));
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(click(shop.button("按钮_取机")));

    QCOMPARE(shop.prompts->records().size(), 1);
    const PromptRecord question = shop.prompts->last();
    QCOMPARE(question.kind, PromptRecord::Kind::Ask);
    QCOMPARE(question.text,
             QStringLiteral("其配件费用为：0\r\n其维修费用为：50\r\n其服务费用为：20\r\n        合计：70"));
    QCOMPARE(question.title, QStringLiteral("确认取机？"));
    QCOMPARE(question.icon, Prompts::Icon::Question);

    QCOMPARE(shop.jobStatus(17), 4);
    const QDateTime completed = shop.db()
                                    .query(QStringLiteral("select 完成时间 from 维修业务 where 业务编号=17"))
                                    .readDateTime(QStringLiteral("完成时间"));
    QVERIFY(completed.secsTo(before) < 60 && completed.secsTo(QDateTime::currentDateTime()) >= 0);
    QCOMPARE(completed.time().second(), 0);

    RecordCursor income = shop.db().query(QStringLiteral("select * from 日常收支"));
    QCOMPARE(income.rowCount(), 1);
    const QDate today = QDate::currentDate();
    QCOMPARE(income.readString("单据编号"), dateLiteral(today) + QStringLiteral(" 17"));
    QCOMPARE(income.readDateTime("日期"), QDateTime(today, QTime(0, 0)));
    QCOMPARE(income.readInteger("类型"), 0);
    QCOMPARE(income.readString("客户"), QStringLiteral("吴十"));
    QCOMPARE(income.readDouble("金额"), 70.0);
    QCOMPARE(income.readString("收入类型"), QStringLiteral("维修业务"));
    QCOMPARE(income.readString("收入编号"), QStringLiteral("17"));
    QCOMPARE(income.readString("员工"), QStringLiteral("郑师傅"));
    // The fees were saved first.
    QCOMPARE(shop.scalar(QStringLiteral("select 合计 from 费用 where 业务编号=17")).toDouble(), 70.0);

    // The board is reloaded from its filters: the completed job is no longer listed.
    QCOMPARE(shop.boardCodes(), QStringList{"YW-18"});
    QCOMPARE(shop.jobStatus(18), 1);

    // Listed with the completed jobs, the settled job stays selected and its detail shows it as stored.
    QVERIFY(click(shop.box("选以完工")));
    QVERIFY(shop.select(18));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("30")));
    QVERIFY(typeInto(shop.edit("编_服务费"), QStringLiteral("0")));
    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.jobStatus(18), 4);
    QCOMPARE(shop.edit("编_完成时间")->text(),
             shop.db()
                 .query(QStringLiteral("select 完成时间 from 维修业务 where 业务编号=18"))
                 .readText(QStringLiteral("完成时间")));
    QCOMPARE(child<QComboBox>(shop.window.get(), QStringLiteral("组_维修状态"))->currentText(),
             QStringLiteral("已完成"));
}

void SettlementTest::confirmationBox()
{
    // With the program's own message boxes: one question box, OK and Cancel; Cancel changes nothing.
    RepairShop shop;
    shop.program->setPrompts(std::make_unique<MessagePrompts>());
    shop.addJob(Job(3, 0));
    shop.addFees(3, 40, 0);
    shop.open();
    QVERIFY(shop.select(3));
    ModalDriver driver;
    MessageRecord box;
    driver.whenMessage(QMessageBox::Cancel, &box);
    QVERIFY(click(shop.button("按钮_取机")));
    QVERIFY(driver.waitUntilIdle());
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(box.title, QStringLiteral("确认取机？"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
    QVERIFY(box.text.startsWith(QStringLiteral("其配件费用为：0")));
    QVERIFY(box.text.endsWith(QStringLiteral("        合计：40")));
    QCOMPARE(shop.jobStatus(3), 0);
    QCOMPARE(shop.count(QStringLiteral("日常收支")), 0);
}

void SettlementTest::settlesParts()
{
    RepairShop shop;
    shop.addJob(Job(1, 3));
    const Part belt{1, QStringLiteral("皮带"), QStringLiteral("B-1"), 10, 18, 30};
    const Part motor{2, QStringLiteral("电机"), QStringLiteral("M-1"), 3, 40, 100};
    shop.addPart(belt);
    shop.addPart(motor);
    shop.addJobPart(1, belt, 2);        // 60 sold, 36 bought: 24
    shop.addJobPart(1, motor, 1, true); // already out of the stock: 60 of margin, never deducted again
    shop.addFees(1, 50, 20);
    shop.open();
    QVERIFY(click(shop.box("选待取")));
    QVERIFY(shop.select(1));
    QCOMPARE(shop.edit("编_配件费用")->text(), QStringLiteral("160"));
    QVERIFY(click(shop.button("按钮_取机")));

    QCOMPARE(shop.prompts->records().size(), 1);
    QCOMPARE(shop.jobStatus(1), 4);
    QCOMPARE(shop.scalar(QStringLiteral("select 金额 from 日常收支")).toDouble(), 24.0 + 60.0 + 50 + 20);
    QCOMPARE(shop.stockOf(1), 8);
    QCOMPARE(shop.stockOf(2), 3);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("扣除=1")), 2);
    // Fees saved with the parts fee as shown.
    QCOMPARE(shop.scalar(QStringLiteral("select 合计 from 费用 where 业务编号=1")).toDouble(), 230.0);

    // Settled once: a second settlement is refused and takes nothing more out of the stock.
    QVERIFY(click(shop.box("选以完工")));
    QVERIFY(shop.select(1));
    QCOMPARE(shop.parts()->text(1, 7), QStringLiteral("已扣"));
    shop.prompts->clear();
    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.prompts->texts(), QStringList{"请勿重复取机！！"});
    QCOMPARE(shop.stockOf(1), 8);
    QCOMPARE(shop.count(QStringLiteral("日常收支")), 1);
}

void SettlementTest::failureRollsBackEverything()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    for (qint64 n = 1; n <= 3; ++n) {
        const Part part{n, QStringLiteral("配件%1").arg(n), QString(), 10, 5, 9};
        shop.addPart(part);
        shop.addJobPart(1, part, 1);
    }
    shop.open();
    QVERIFY(shop.select(1));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("50")));
    QVERIFY(typeInto(shop.edit("编_服务费"), QStringLiteral("0")));
    // Fees (1) and cause (2) are saved on their own; then status (3), income (4), the first part's stock (5)
    // and mark (6): the second part's stock update is the one that fails.
    shop.db().failExecuteAfter(6);
    QVERIFY(click(shop.button("按钮_取机")));

    QCOMPARE(shop.prompts->last().text, QStringLiteral("添加数据出错！"));
    QCOMPARE(shop.prompts->last().title, QStringLiteral("信息："));
    QCOMPARE(shop.jobStatus(1), 1);
    QCOMPARE(shop.scalar(QStringLiteral("select 完成时间 from 维修业务 where 业务编号=1")), QVariant());
    QCOMPARE(shop.count(QStringLiteral("日常收支")), 0);
    for (qint64 n = 1; n <= 3; ++n)
        QCOMPARE(shop.stockOf(n), 10);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("扣除=1")), 0);
    QVERIFY(!shop.db().inTransaction());
    // The fees saved before the transaction stay.
    QCOMPARE(shop.scalar(QStringLiteral("select 维修费 from 费用 where 业务编号=1")).toDouble(), 50.0);

    // Nothing is left half-done: the next settlement goes through.
    shop.prompts->clear();
    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.prompts->records().size(), 1);
    QCOMPARE(shop.jobStatus(1), 4);
    QCOMPARE(shop.scalar(QStringLiteral("select 金额 from 日常收支")).toDouble(), 3 * 4.0 + 50);
    for (qint64 n = 1; n <= 3; ++n)
        QCOMPARE(shop.stockOf(n), 9);
}

void SettlementTest::refusals()
{
    RepairShop shop;
    shop.addJob(Job(1, 1));
    shop.open();
    QVERIFY(click(shop.button("按钮_取机")));
    QVERIFY(click(shop.button("按钮2")));
    QCOMPARE(shop.prompts->texts(), QStringList({"请选择一条业务记录！", "请选择一条业务记录！"}));

    // A job whose fees cannot be saved (the repair fee is empty) is not settled: nothing else happens.
    const Part part{1};
    shop.addPart(part);
    shop.addJobPart(1, part, 2);
    shop.prompts->clear();
    QVERIFY(shop.select(1));
    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.prompts->records().size(), 2);
    QCOMPARE(shop.prompts->records().at(1).text, QStringLiteral("添加错误！"));
    QCOMPARE(shop.jobStatus(1), 1);
    QCOMPARE(shop.count(QStringLiteral("费用")), 0);
    QCOMPARE(shop.count(QStringLiteral("日常收支")), 0);
    QCOMPARE(shop.stockOf(1), 10);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("扣除=1")), 0);
}

void SettlementTest::staleBoardWritesNothing()
{
    // The board was loaded before the job was settled elsewhere; its status cell still says 正在处理.
    RepairShop shop;
    shop.addJob(Job(1, 1));
    const Part part{1};
    shop.addPart(part);
    shop.addJobPart(1, part, 2);
    shop.addFees(1, 30, 0, QStringLiteral("原来的说明"));
    shop.open();
    QVERIFY(shop.select(1));
    QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 维修状态=4 where 业务编号=1")));
    QVERIFY(typeInto(shop.edit("编_维修费"), QStringLiteral("99")));

    QVERIFY(click(shop.button("按钮_取机")));
    QCOMPARE(shop.prompts->texts().last(), QStringLiteral("请勿重复取机！！"));
    QCOMPARE(shop.count(QStringLiteral("日常收支")), 0);
    QCOMPARE(shop.stockOf(1), 10);
    QCOMPARE(shop.scalar(QStringLiteral("select 维修费 from 费用 where 业务编号=1")).toDouble(), 30.0);
    QCOMPARE(shop.count(QStringLiteral("检修配件"), QStringLiteral("扣除=1")), 0);
    // The board shows the job as it is now (no longer under the default filters).
    QCOMPARE(shop.boardRow(1), 0);

    // A status chosen on a stale board leaves a settled job settled.
    shop.addJob(Job(2, 0));
    QVERIFY(click(shop.box("选以完工"))); // reloads the board, now with job 2
    QVERIFY(shop.select(2));
    QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set 维修状态=4 where 业务编号=2")));
    shop.prompts->clear();
    QVERIFY(pick(shop.combo("组_维修状态"), QStringLiteral("正在处理")));
    QCOMPARE(shop.prompts->texts(), QStringList{"该业务已经结算过，请勿重复结算！"});
    QCOMPARE(shop.jobStatus(2), 4);
}

void SettlementTest::cancellation()
{
    RepairShop shop;
    for (qint64 n = 1; n <= 3; ++n) {
        shop.addJob(Job(n, 0));
        shop.addFees(n, 10, 0);
        shop.addJobPart(n, Part{n}, 1);
    }
    shop.open();
    QVERIFY(shop.select(2));

    // Cancel keeps everything.
    shop.prompts->queueAnswer(false);
    QVERIFY(click(shop.button("按钮2")));
    const PromptRecord question = shop.prompts->last();
    QCOMPARE(question.text, QStringLiteral("你确定要取消【YW-2】维修"));
    QCOMPARE(question.title, QStringLiteral("信息："));
    QCOMPARE(question.icon, Prompts::Icon::Question);
    QCOMPARE(shop.count(QStringLiteral("维修业务")), 3);
    QCOMPARE(shop.boardCodes().size(), 3);

    QVERIFY(click(shop.button("按钮2")));
    QCOMPARE(shop.prompts->records().size(), 2);
    QCOMPARE(shop.boardCodes(), QStringList({"YW-1", "YW-3"}));
    for (const char* table : {"维修业务", "费用", "检修配件"}) {
        QCOMPARE(shop.count(QString::fromUtf8(table), QStringLiteral("业务编号=2")), 0);
        QCOMPARE(shop.count(QString::fromUtf8(table)), 2);
    }
}

void SettlementTest::cancellationIsAllOrNothing()
{
    // A failure deleting the parts leaves the job, its fees and its parts as they were.
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.addFees(1, 10, 0);
    shop.addJobPart(1, Part{1}, 1);
    shop.open();
    QVERIFY(shop.select(1));
    shop.db().failExecuteAfter(2);
    QVERIFY(click(shop.button("按钮2")));
    QCOMPARE(shop.prompts->last().text, QStringLiteral("出错了"));
    QCOMPARE(shop.boardCodes(), QStringList{"YW-1"});
    for (const char* table : {"维修业务", "费用", "检修配件"})
        QCOMPARE(shop.count(QString::fromUtf8(table)), 1);
}

QTEST_MAIN(SettlementTest)
#include "tst_settlement.moc"
