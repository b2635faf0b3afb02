// Where the shop sees a job's history and the repair warranty: the detail's timeline, the intake
// form's earlier jobs of a returning customer, and the board's 在保 box.
#include "jobs/IntakeStatements.h"
#include "jobs/IntakeWindow.h"
#include "jobs/JobSettlement.h"
#include "jobs/RepairStatements.h"

#include <QTreeWidget>

#include "RepairFixture.h"
#include "kit/ModalDriver.h"

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The intake day is today minus 100 plus the number: job 1 came 99 days ago, job 2 98 and job 3
// 97, so a higher number is always the newer job. Model and serial number carry the number too,
// which lets a test tell whose values filled the form.
JobRecord intakeJob(qint64 number, const QString& phone)
{
    JobRecord job;
    job.number = number;
    job.intakeTime = QDateTime(QDate::currentDate().addDays(-100 + int(number)), QTime(9, 5));
    job.appointment = job.intakeTime;
    job.customerName = QStringLiteral("张三");
    job.phone = phone;
    job.brand = QStringLiteral("海尔");
    job.appliance = QStringLiteral("洗衣机");
    job.model = QStringLiteral("XQG70-%1").arg(number);
    job.fault = QStringLiteral("不脱水");
    job.technician = QStringLiteral("李师傅");
    job.serialNumber = QStringLiteral("SN-%1").arg(number);
    job.purchaseDate = QDate(2024, 5, 1);
    return job;
}

// Job 1 settled today, job 2 settled 91 days ago, job 3 still waiting: all of one phone.
void addReturningCustomer(RepairShop& shop)
{
    for (qint64 job : {1, 2, 3})
        QVERIFY(IntakeStatements(shop.db(), QStringLiteral("王芳")).insertJob(intakeJob(job, "13800001111")));
    // With 90 days of warranty, job 1 is covered until today plus 90. Job 2 ran out at today minus
    // 91 plus 90, which is yesterday, so it lies just past the limit. Its settlement still falls
    // after its intake 98 days ago.
    for (const auto& [job, daysAgo] : {std::pair{1, 0}, std::pair{2, 91}})
        QCOMPARE(settleJob(shop.db(), {job, 50, 0, QDateTime::currentDateTime().addDays(-daysAgo), {}, 90}),
                 SettlementOutcome::Settled);
}

} // namespace

class HistoryWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Also removes windows left open by a test that stopped at a failed check, so they cannot
    // disturb the next one.
    void cleanup() { deleteTopLevelWindows(); }

    void theDetailShowsTheTimelineNewestFirst()
    {
        RepairShop shop;
        shop.addJob(Job{1, 0});
        // Each of the two calls leaves one entry under the name handed to RepairStatements. The
        // change of warranty is made second and must therefore come first in the timeline. Just
        // these two rows are expected, so addJob must not leave an entry of its own.
        QVERIFY(RepairStatements(shop.db(), QStringLiteral("李师傅")).updateStatus(1, 1));
        QVERIFY(RepairStatements(shop.db(), QStringLiteral("王芳")).updateWarranty(1, QStringLiteral("保外")));
        shop.open();
        QVERIFY(shop.select(1));

        ModalDriver driver;
        QStringList rows;
        QString title;
        driver.whenModal(QStringLiteral("JobHistoryWindow"), [&](QWidget* window) {
            title = window->windowTitle();
            auto* grid = child<DataGrid>(window, QStringLiteral("业务记录表格"));
            QAbstractItemModel* model = grid->model();
            // Columns 1 to 3 are joined as name, kind and change. Column 0 is only checked for not
            // being empty, and its text is not compared.
            for (int row = 0; row < model->rowCount(); ++row)
                rows << model->index(row, 1).data().toString() + u'|' + model->index(row, 2).data().toString() + u'|' +
                            model->index(row, 3).data().toString();
            QVERIFY(!model->index(0, 0).data().toString().isEmpty());
            click(child<QPushButton>(window, QStringLiteral("按钮_关闭")));
        });
        QVERIFY(click(shop.button(QStringLiteral("按钮_业务记录"))));
        QVERIFY2(driver.waitUntilIdle(), qPrintable(driver.report()));
        QCOMPARE(title, QStringLiteral("业务记录[YW-1]"));
        QCOMPARE(rows, (QStringList{"王芳|修改|保修类型：保内 → 保外", "李师傅|状态|等待处理 → 正在处理"}));
    }

    // The earlier jobs come while the user types on: no focus taken, no field changed until one is chosen.
    void theIntakeOffersAReturningCustomersJobs()
    {
        RepairShop shop;
        addReturningCustomer(shop);
        IntakeWindow intake(*shop.program, IntakeRequest::newJob(), nullptr);
        QVERIFY(showActive(&intake));
        auto* phone = child<QLineEdit>(&intake, QStringLiteral("编_电话"));
        auto* hint = child<QPushButton>(&intake, QStringLiteral("按钮_以往业务"));
        auto* appliance = child<QComboBox>(&intake, QStringLiteral("组_机器"));
        QVERIFY(!hint->isVisible());
        phone->setFocus();
        QTest::keyClicks(phone, QStringLiteral("13800001111"));
        QTRY_VERIFY(hint->isVisible());
        QVERIFY(phone->hasFocus());
        QCOMPARE(hint->focusPolicy(), Qt::NoFocus);
        QVERIFY(hint->text().contains(QStringLiteral("3 条")));
        QVERIFY(appliance->currentText().isEmpty());
        // The longer number belongs to no job, so the hint has to go, and Backspace has to bring
        // it back. This shows that the lookup follows each edit and does not settle for a number
        // that merely begins like a stored one.
        QTest::keyClicks(phone, QStringLiteral("9")); // typing goes on in the same box
        QCOMPARE(phone->text(), QStringLiteral("138000011119"));
        QTRY_VERIFY(!hint->isVisible());
        QTest::keyClick(phone, Qt::Key_Backspace);
        QTRY_VERIFY(hint->isVisible());

        QVERIFY(click(hint));
        auto* list = child<QTreeWidget>(&intake, QStringLiteral("以往业务列表"));
        QTRY_VERIFY(list->isVisible());
        QStringList shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            shown << list->topLevelItem(row)->text(0) + u' ' + list->topLevelItem(row)->text(6);
        // The newest intake comes first, not the latest settlement: job 1 was settled last of all
        // and still stands at the end. Job 3 was never settled, so its warranty text is empty and
        // only the joining blank follows YW-3.
        QCOMPARE(shown, (QStringList{"YW-3 ", "YW-2 已过保修期",
                                     "YW-1 保修期内，至" + QDate::currentDate().addDays(90).toString(Qt::ISODate)}));
        QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("已完成"));

        // Row 2 is YW-1. visualItemRect gives viewport coordinates, so the click goes to the
        // viewport and not to the list itself. One click both chooses the job and closes the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
        QVERIFY(!list->isVisible());
        QCOMPARE(child<QComboBox>(&intake, QStringLiteral("组_维修品牌"))->currentText(), QStringLiteral("海尔"));
        QCOMPARE(appliance->currentText(), QStringLiteral("洗衣机"));
        QCOMPARE(child<QComboBox>(&intake, QStringLiteral("组_型号"))->currentText(), QStringLiteral("XQG70-1"));
        QCOMPARE(child<QLineEdit>(&intake, QStringLiteral("编_备注"))->text(), QStringLiteral("SN-1"));
        // Only the appliance's details are taken over. The earlier job's customer name 张三 must not
        // appear in the form.
        QCOMPARE(child<QLineEdit>(&intake, QStringLiteral("编_姓名"))->text(), QString());
    }

    void theBoardListsTheJobsUnderWarranty()
    {
        RepairShop shop;
        addReturningCustomer(shop);
        shop.open();
        QCheckBox* covered = shop.box(QStringLiteral("选在保"));
        QVERIFY(click(covered));
        // Job 2 is missing because its cover ended yesterday, job 3 because it was never settled.
        QCOMPARE(shop.boardCodes(), QStringList{QStringLiteral("YW-1")});
        QCOMPARE(shop.label(QStringLiteral("业务_页数"))->text(), QStringLiteral("共搜索到1条记录"));

        // A search with the box ticked looks among those jobs only.
        QVERIFY(typeInto(shop.edit(QStringLiteral("编_业务查找")), QStringLiteral("张")));
        QVERIFY(pick(shop.combo(QStringLiteral("组_业务查找")), QStringLiteral("客户名称")));
        QVERIFY(click(shop.button(QStringLiteral("按_业务查找"))));
        QCOMPARE(shop.boardCodes(), QStringList{QStringLiteral("YW-1")});

        // A status box lists by the statuses again.
        QVERIFY(click(shop.box(QStringLiteral("选以完工"))));
        QVERIFY(!covered->isChecked());
        // Job 3 is still waiting and is listed again too, so the completed jobs come in addition
        // to another status and do not replace it.
        QCOMPARE(shop.boardCodes(), (QStringList{"YW-1", "YW-2", "YW-3"}));
    }
};

QTEST_MAIN(HistoryWindowsTest)
#include "tst_historywindows.moc"
