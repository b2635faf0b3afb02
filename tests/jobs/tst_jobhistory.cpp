// A job's history and the repair warranty, on the data operations alone and on both engines: each
// change writes its line in its own transaction, a line that cannot be written takes its change
// with it, a cancelled job's lines and last state stay, and settlement keeps the warranty's end.
#include "data/SchemaSteps.h"
#include "data/ShopDatabase.h"
#include "data/ShopSession.h"
#include "data/SoftSettings.h"
#include "jobs/FollowUpStatements.h"
#include "jobs/IntakeStatements.h"
#include "jobs/JobHistory.h"
#include "jobs/JobHistoryCommand.h"
#include "jobs/JobSettlement.h"
#include "jobs/JobWarranty.h"
#include "jobs/RepairStatements.h"
#include "maintenance/ClearingGroups.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "kit/Files.h"
#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"

using namespace qinghe;

namespace {

// Only the number, the customer and the phone differ between jobs; the tests rely on the fixed
// values, such as the technician in the registration line and the warranty type 待查. The serial
// number follows the job number, so SN-2 belongs to job 2 alone.
JobRecord newJob(qint64 number, const QString& customer, const QString& phone)
{
    JobRecord job;
    job.number = number;
    job.intakeType = QStringLiteral("用户送修");
    job.intakeTime = QDateTime(QDate(2026, 12, 1), QTime(9, 5));
    job.appointment = job.intakeTime;
    job.customerName = customer;
    job.phone = phone;
    job.brand = QStringLiteral("海尔");
    job.appliance = QStringLiteral("洗衣机");
    job.model = QStringLiteral("XQG70");
    job.fault = QStringLiteral("不脱水");
    job.warranty = QStringLiteral("待查");
    job.technician = QStringLiteral("李师傅");
    job.serialNumber = QStringLiteral("SN-") + QString::number(number);
    job.purchaseDate = QDate(2024, 5, 1);
    return job;
}

// Each line as "user|word|text", oldest first.
QStringList linesOf(ShopDatabase& db, qint64 job)
{
    QStringList said;
    // A history that cannot be read counts as an empty one here, so a failed read shows up as
    // missing lines in the comparison. value_or returns its own vector, which the loop keeps alive
    // after the temporary JobHistory is gone.
    for (const JobHistoryLine& line : JobHistory(db).lines(job).value_or(std::vector<JobHistoryLine>{}))
        said << line.user + u'|' + JobHistory::eventWord(line.event) + u'|' + line.text;
    return said;
}

} // namespace

// All tests share db_, but init opens a fresh database for each test and engine and cleanup closes
// it, so job numbers can start at 1 every time. shop_ is declared before db_ and is therefore
// destroyed after it.
class JobHistoryTest : public QObject {
    Q_OBJECT
private:
    testkit::TestDatabase shop_;
    ShopDatabase db_;

    qint64 count(const QString& sql) { return db_.query(sql).value(0).toLongLong(); }
    void addPart()
    {
        // Ten pieces in stock, bought at 18 and sold at 30; the amounts expected at settlement are
        // worked out from these. A failed QVERIFY in a helper leaves only the helper: the test is
        // marked as failed but goes on.
        QVERIFY(db_.write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,数量,进货价,销售价) "
                                         "values (3,'电机','M1',10,18,30)")));
    }
    // Job `number` registered and settled `daysAgo` days ago with the default warranty.
    void settledJob(qint64 number, const QString& phone, int daysAgo)
    {
        QVERIFY(IntakeStatements(db_, QStringLiteral("王芳")).insertJob(newJob(number, QStringLiteral("张三"), phone)));
        // The settlement is dated back rather than the clock moved. With the default of 90 days, a
        // job settled 91 days ago ran out of warranty yesterday, and one settled 10 days ago has
        // 80 days left.
        const SettlementRequest request{number,
                                        50,
                                        20,
                                        QDateTime::currentDateTime().addDays(-daysAgo),
                                        QStringLiteral("王芳"),
                                        SoftSettings::kDefaultWarrantyDays};
        QCOMPARE(settleJob(db_, request), SettlementOutcome::Settled);
    }

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        QVERIFY(shop_.openFresh(db_, engine));
    }
    // QTest calls this after a failed test too, so the next init does not meet an open database.
    void cleanup() { db_.close(); }

    void aJobsLifeIsWrittenInOrder()
    {
        addPart();
        const QString clerk = QStringLiteral("王芳");
        const QString technician = QStringLiteral("李师傅");
        JobRecord job = newJob(1, QStringLiteral("张三"), QStringLiteral("13800001111"));
        QVERIFY(IntakeStatements(db_, clerk).insertJob(job));
        // The two changes cover both forms of a line: the phone had a value and is written as old
        // → new, while the address was empty and is written with its new value alone.
        job.phone = QStringLiteral("13900002222");
        job.address = QStringLiteral("东街 8号");
        QVERIFY(IntakeStatements(db_, clerk).updateJob(job));
        QVERIFY(IntakeStatements(db_, clerk).updateJob(job)); // nothing changed: no line

        RepairStatements repair(db_, technician);
        QVERIFY(repair.insertPart(1, 3, QStringLiteral("电机"), QStringLiteral("M1"), 30.0, 18.0));
        // A part is inserted with quantity 0 and gets its quantity here: 2 pieces at 30 make 60.
        // The expected line names only the quantity, going from 0 to 2, as the price has not
        // changed.
        QVERIFY(repair.updatePartLine(1, 3, 2, 30, 60));
        // The values are the parts 60, the repair 50, the service 20 and their total 130, then the
        // note.
        QVERIFY(repair.insertFees(1, {60, 50, 20, 130, QStringLiteral("换电机")}));
        QVERIFY(repair.updateStatus(1, 2));
        // The booked amount is the profit, not the 130 charged: the part brings 60 − 36 = 24, and
        // with the fees of 50 and 20 that makes 94.
        const SettlementRequest settle{1, 50, 20, QDateTime::currentDateTime(), technician, 90};
        QCOMPARE(settleJob(db_, settle), SettlementOutcome::Settled);

        const QString end = QDate::currentDate().addDays(90).toString(Qt::ISODate);
        QCOMPARE(linesOf(db_, 1),
                 (QStringList{clerk + "|登记|客户名称：张三；维修机器：洗衣机；维修人员：李师傅",
                              clerk + "|修改|联系电话：13800001111 → 13900002222；地址：东街 8号",
                              technician + "|配件|增加 PJ-3 电机 M1，价格 30", technician + "|配件|PJ-3 数量：0 → 2",
                              technician + "|费用|配件费用：60；维修费：50；服务费：20；合计：130；费用说明：换电机",
                              technician + "|状态|等待处理 → 已派工",
                              // 60 − 2×18 on the part, and the two fees
                              technician + "|结算|入账 94；保修至 " + end}));
        // The second argument turns the order round, so the settlement comes first and the
        // registration last.
        const std::vector<JobHistoryLine> newest = *JobHistory(db_).lines(1, true);
        QCOMPARE(newest.front().event, JobEvent::Settled);
        QCOMPARE(newest.back().event, JobEvent::Registered);
        QVERIFY(newest.back().when.isValid());

        // Another job, cancelled: its lines and its last state stay, its rows go.
        QVERIFY(IntakeStatements(db_, clerk).insertJob(newJob(2, QStringLiteral("赵六"), QStringLiteral("0571-1234"))));
        QVERIFY(RepairStatements(db_, clerk).insertFees(2, {0, 80, 0, 80, QString()}));
        // Someone other than the clerk cancels the job, so that the line is seen to name who
        // cancelled it and not who registered it.
        QCOMPARE(RepairStatements(db_, QStringLiteral("店长")).cancelJob(2), CancelOutcome::Cancelled);
        QCOMPARE(count(QStringLiteral("select count(*) from 维修业务 where 业务编号=2")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from 费用 where 业务编号=2")), 0);
        // Three lines: registration, fees and the cancellation itself. They can be read although
        // the job's row is already gone.
        const std::vector<JobHistoryLine> cancelled = *JobHistory(db_).lines(2);
        QCOMPARE(cancelled.size(), size_t(3));
        QCOMPARE(cancelled[2].event, JobEvent::Cancelled);
        QCOMPARE(cancelled[2].user, QStringLiteral("店长"));
        QVERIFY(cancelled[2].text.contains(QStringLiteral("最后状态：等待处理")));
        QVERIFY(cancelled[2].text.contains(QStringLiteral("客户名称：赵六")));
        // The snapshot is a JSON object keyed by table and then by column. Amounts are stored as
        // text as well: toString would give an empty string for a JSON number, and the comparison
        // with "80" would fail.
        const QJsonObject state = QJsonDocument::fromJson(cancelled[2].snapshot.toUtf8()).object();
        QCOMPARE(state[QStringLiteral("维修业务")][QStringLiteral("联系电话")].toString(), QStringLiteral("0571-1234"));
        QCOMPARE(state[QStringLiteral("费用")][QStringLiteral("合计")].toString(), QStringLiteral("80"));
        QCOMPARE(linesOf(db_, 1).size(), 7); // the other job's lines are its own

        // Emptying the jobs empties their history too.
        QVERIFY(emptyGroup(db_, clearingGroups().front()));
        // The jobs' group is taken by its position, so it has to stay the first of the clearing
        // groups. Job 1 was settled with 90 days of warranty, so there was a row in 保修 to be
        // emptied as well.
        QCOMPARE(count(QStringLiteral("select count(*) from 业务记录")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from 保修")), 0);
    }

    // A save that stores what is stored already says nothing; one that changes a field says which.
    void onlyChangesAreWritten()
    {
        addPart();
        QVERIFY(IntakeStatements(db_).insertJob(newJob(1, QStringLiteral("张三"), {})));
        RepairStatements repair(db_, QStringLiteral("李师傅"));
        const FeeValues fees{0, 50, 20, 70, QStringLiteral("换皮带")};
        QVERIFY(repair.insertFees(1, fees));
        QVERIFY(repair.insertPart(1, 3, QStringLiteral("电机"), QStringLiteral("M1"), 30.0, 18.0));
        // The price has a fraction so that the repeated save below also shows a decimal amount
        // comparing equal to its stored form.
        QVERIFY(repair.updatePartLine(1, 3, 1, 30.5, 30.5));
        // The saves above have written their lines; from here on only the difference from this
        // number counts.
        const int lines = int(linesOf(db_, 1).size());
        QVERIFY(repair.updateFees(1, fees));
        QVERIFY(repair.updatePartLine(1, 3, 1, 30.5, 30.5));
        // The job has no cause yet, and saving an empty one over that is no change. Likewise 待查 in
        // the next line is what newJob stored.
        QVERIFY(repair.updateCause(1, QString()));
        QVERIFY(repair.updateWarranty(1, QStringLiteral("待查")));
        QCOMPARE(int(linesOf(db_, 1).size()), lines);

        // Only the repair fee and the total differ, so the line leaves out the parts at 0, the
        // service fee at 20 and the note.
        QVERIFY(repair.updateFees(1, {0, 60.5, 20, 80.5, QStringLiteral("换皮带")}));
        QVERIFY(repair.updateCause(1, QStringLiteral("皮带断")));
        QVERIFY(repair.updateWarranty(1, QStringLiteral("保外")));
        // The line for a removed part must carry its name, model and quantity, because the row
        // that held them is deleted.
        QVERIFY(repair.deletePart(1, 3));
        QCOMPARE(linesOf(db_, 1).mid(lines),
                 (QStringList{"李师傅|费用|维修费：50 → 60.5；合计：70 → 80.5", "李师傅|修改|故障原因：皮带断",
                              "李师傅|修改|保修类型：待查 → 保外", "李师傅|配件|删除 PJ-3 电机 M1，数量 1"}));
    }

    // The history line is the change's last write: when it cannot be stored, the change is not made.
    void aChangeWithoutItsLineIsNotMade_data()
    {
        // The number of writes that succeed before the failing one. It has to match the change
        // exactly: if it is too high nothing fails and the test reports it, but if it is too low
        // an earlier write fails and the test passes without ever reaching the history line.
        // Whoever adds a write to one of these changes must raise its number here.
        QTest::addColumn<int>("writesBeforeLine");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("unchanged"); // a count that the change would have altered
        QTest::addColumn<qint64>("expected");
        // Registration leaves the job in state 0 and the change would set it to 1, so the count
        // stays 1 only if the update is undone.
        QTest::newRow("status") << 1 << "status"
                                << "select count(*) from 维修业务 where 维修状态=0" << qint64(1);
        QTest::newRow("part added") << 1 << "part"
                                    << "select count(*) from 检修配件" << qint64(0);
        QTest::newRow("fees") << 1 << "fees"
                              << "select count(*) from 费用" << qint64(0);
        // The form of follow-up is null until one is saved, so the job still counts as long as the
        // save is undone.
        QTest::newRow("follow-up") << 1 << "follow-up"
                                   << "select count(*) from 维修业务 where 回访形式 is null" << qint64(1);
        // The job, its fees, its parts, its warranty; then the line.
        QTest::newRow("cancel") << 4 << "cancel"
                                << "select count(*) from 维修业务" << qint64(1);
        // Complete, book, take the part, mark it, keep the warranty's end; then the line.
        QTest::newRow("settle") << 5 << "settle"
                                << "select count(*) from 日常收支" << qint64(0);
    }
    void aChangeWithoutItsLineIsNotMade()
    {
        QFETCH(int, writesBeforeLine);
        QFETCH(QString, change);
        QFETCH(QString, unchanged);
        QFETCH(qint64, expected);
        addPart();
        QVERIFY(IntakeStatements(db_, QStringLiteral("王芳")).insertJob(newJob(1, QStringLiteral("张三"), {})));
        // Settling needs a part with a quantity: taking it from the stock and marking it are two
        // of the five writes counted in the table. The cancelled job has no fees or parts, yet its
        // deletes still count as writes.
        if (change == u"settle") {
            QVERIFY(RepairStatements(db_).insertPart(1, 3, QStringLiteral("电机"), {}, 30.0, 18.0));
            QVERIFY(RepairStatements(db_).updatePartLine(1, 3, 1, 30, 30));
        }
        // Counted after the preparation, which has written lines of its own.
        const qint64 linesBefore = count(QStringLiteral("select count(*) from 业务记录"));

        // Armed only now, so that the writes of the preparation are not counted.
        db_.failExecuteAfter(writesBeforeLine);
        RepairStatements repair(db_, QStringLiteral("李师傅"));
        // Starts as true so that only a change that reports its own failure gets past the check
        // below.
        bool done = true;
        if (change == u"status")
            done = repair.updateStatus(1, 1).ok();
        else if (change == u"part")
            done = repair.insertPart(1, 3, QStringLiteral("电机"), {}, 30.0, 18.0).ok();
        else if (change == u"fees")
            done = repair.insertFees(1, {0, 50, 0, 50, QString()});
        else if (change == u"follow-up")
            done = FollowUpStatements(db_, QStringLiteral("李师傅"))
                       .save(1, {QStringLiteral("电话"), QStringLiteral("李师傅"), QStringLiteral("满意"), {}});
        else if (change == u"cancel")
            done = repair.cancelJob(1) == CancelOutcome::Cancelled;
        else
            done = settleJob(db_, {1, 50, 0, QDateTime::currentDateTime(), QStringLiteral("李师傅"), 90}) ==
                   SettlementOutcome::Settled;
        // Turned off before the checks, as db_ is used again by the tests that follow.
        db_.failExecuteAfter(-1);

        QVERIFY(!done);
        QCOMPARE(count(unchanged), expected);
        QCOMPARE(count(QStringLiteral("select count(*) from 业务记录")), linesBefore);
        QCOMPARE(count(QStringLiteral("select count(*) from 保修")), 0);
        // The change must also have ended its transaction; one left open would swallow the next
        // change.
        QVERIFY(!db_.inTransaction());
    }

    void theWarrantyAnswersAtIntakeAndOnTheBoard()
    {
        // An end date left under the number (its job emptied by hand) gives way to the new one.
        QVERIFY(db_.write(QStringLiteral("insert into 保修 (业务编号,保修截止) values (1,?)"), {QDate(2000, 1, 1)}));
        settledJob(1, QStringLiteral("13800001111"), 0);
        // One day more than the default 90, so this warranty ended yesterday.
        settledJob(2, QStringLiteral("13800001111"), 91);
        // Still in the shop: no warranty yet; and one without warranty days.
        QVERIFY(IntakeStatements(db_).insertJob(newJob(3, QStringLiteral("张三"), QStringLiteral("13800001111"))));
        QVERIFY(IntakeStatements(db_).insertJob(newJob(4, QStringLiteral("李四"), QStringLiteral("0571-1234"))));
        // Settled with 0 warranty days, unlike job 3, which is not settled at all.
        QCOMPARE(settleJob(db_, {4, 50, 0, QDateTime::currentDateTime(), {}, 0}), SettlementOutcome::Settled);

        const QDate today = QDate::currentDate();
        // The number typed as a mobile finds jobs that stored it as their phone.
        const std::optional<std::vector<EarlierJob>> found =
            JobWarranty(db_).earlierJobs({QString(), QStringLiteral(" 13800001111 "), QString(), 0});
        // The number was given with blanks around it and in another field than the one newJob
        // filled; neither may hinder the match.
        QVERIFY(found);
        QStringList said;
        for (const EarlierJob& job : *found)
            said << QStringLiteral("%1 %2").arg(job.number).arg(JobWarranty::warrantyText(job, today));
        // The highest job number comes first. Job 3 has no end date yet, so its text is empty and
        // only the separating blank remains. Job 1 shows today plus 90 days, not the date in 2000
        // that was left under its number.
        QCOMPARE(said, (QStringList{"3 ", "2 已过保修期", "1 保修期内，至" + today.addDays(90).toString(Qt::ISODate)}));
        QCOMPARE(found->back().appliance, QStringLiteral("洗衣机"));

        // The job being changed is not its own earlier job; a serial number finds its appliance.
        QCOMPARE(JobWarranty(db_).earlierJobs({QStringLiteral("13800001111"), {}, {}, 3})->size(), size_t(2));
        // The fourth value is the job to leave out, 0 for none: with 3 above, jobs 1 and 2 remain.
        QCOMPARE(JobWarranty(db_).earlierJobs({{}, {}, QStringLiteral("SN-2"), 0})->front().number, 2);
        // Part of a number finds nothing, although three of the jobs have a phone beginning with
        // 13.
        QVERIFY(JobWarranty(db_).earlierJobs({QStringLiteral("13"), {}, {}, 0})->empty());
        const std::optional<std::vector<EarlierJob>> withoutWarranty =
            JobWarranty(db_).earlierJobs({QStringLiteral("0571-1234"), {}, {}, 0});
        // Settled without warranty days reads as run out, whereas a job that is still in the shop
        // gets no text.
        QCOMPARE(JobWarranty::warrantyText(withoutWarranty->front(), today), QStringLiteral("已过保修期"));

        // Of the four jobs only the first remains: the second has run out, the third is not
        // settled and the fourth was given no days.
        const ListStatement covered = JobWarranty::inWarranty(today);
        QCOMPARE(db_.query(covered.sql(), covered.values()).columnTexts(QStringLiteral("业务编号")),
                 QStringList{QStringLiteral("1")});
    }

    // A shop that settled jobs before the warranty existed gives them the default days from then.
    void earlierSettlementsGetTheDefaultWarranty()
    {
        settledJob(1, QString(), 10);
        // Puts the database back to a settled job without an end date, as a shop had it before the
        // warranty was kept.
        QVERIFY(db_.write(QStringLiteral("delete from 保修")));
        // The step is found by the table it names and not by a fixed number, so steps added later
        // do not disturb this test. Iterators from separate calls are compared here, which
        // requires schemaSteps() to return the same container each time.
        const auto step = std::find_if(schemaSteps().begin(), schemaSteps().end(), [](const SchemaStep& s) {
            return s.statements.contains(QStringLiteral("业务记录"));
        });
        QVERIFY(step != schemaSteps().end());
        // The version is the step's position plus one: for the step at index 4 it is set to 5.
        // Opening the database again then runs that step, and it is the step that fills in the
        // missing end dates.
        QVERIFY(testkit::TestDatabase::setSchemaVersion(db_, int(step - schemaSteps().begin()) + 1));
        db_.close();
        QVERIFY(shop_.reopen(db_));
        // The days count from the settlement and not from the upgrade: settled 10 days ago, 90
        // days leave 80 from today.
        QCOMPARE(JobWarranty(db_).endDate(1), std::optional<QDate>(QDate::currentDate().addDays(80)));
    }
};

// The settings file's warranty days and the admin tool's view of a job's history (file shops).
class JobHistoryShopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void warrantyDays_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no key
        QTest::addColumn<int>("days");
        QTest::newRow("no key") << QString() << 90;
        QTest::newRow("30") << "30" << 30;
        // Zero is a valid setting and means no warranty. It must not be treated like the negative
        // or unreadable values below, which fall back to the default of 90.
        QTest::newRow("none") << "0" << 0;
        QTest::newRow("negative") << "-5" << 90;
        QTest::newRow("not a number") << "三十" << 90;
    }
    void warrantyDays()
    {
        QFETCH(QString, stored);
        QFETCH(int, days);
        testkit::TestInstallation inst;
        // For the empty row nothing is written at all, so it tests a missing key and not a key
        // with an empty value.
        if (!stored.isEmpty())
            QVERIFY(
                SoftSettings(inst.dir()).setValue(SoftSettings::settingsSection(), QStringLiteral("保修天数"), stored));
        // A new SoftSettings object reads the value back, not the one that stored it.
        QCOMPARE(SoftSettings(inst.dir()).warrantyDays(), days);
    }

    // The demo shop's settled jobs carry the usual warranty, so its board's 在保 box lists the recent ones.
    void demoShopSettlementsHaveTheirWarranty()
    {
        testkit::TestInstallation inst(true);
        ShopSession shop(inst.dir());
        QVERIFY(shop.openDatabase());
        ShopDatabase& db = shop.database();
        const RecordCursor settled = db.query(QStringLiteral(
            "select count(*) from 维修业务 j join 保修 w on w.业务编号 = j.业务编号 where j.维修状态 = 4"));
        // Without this check a demo shop that had no settled jobs would pass the next comparison
        // as 0 = 0. The join counts the settled jobs that have an end date, and that must be all
        // of them.
        QVERIFY(settled.value(0).toLongLong() > 0);
        QCOMPARE(settled.value(0).toLongLong(),
                 db.query(QStringLiteral("select count(*) from 维修业务 where 维修状态 = 4")).value(0).toLongLong());
        const ListStatement covered = JobWarranty::inWarranty(QDate::currentDate());
        // Measured against the day of the run, so the demo shop needs at least one settlement
        // whose warranty still lasts today.
        QVERIFY(db.query(covered.select(QStringLiteral("count(*)")), covered.values()).value(0).toLongLong() > 0);
    }

    void adminToolPrintsTheHistoryOldestFirst()
    {
        testkit::TestInstallation inst;
        {
            // The session has its own scope so that it is gone before the command opens the same
            // directory by itself.
            ShopSession shop(inst.dir());
            QVERIFY(shop.openDatabase());
            QVERIFY(IntakeStatements(shop.database(), QStringLiteral("王芳"))
                        .insertJob(newJob(7, QStringLiteral("张三"), QStringLiteral("13800001111"))));
            QVERIFY(RepairStatements(shop.database(), QStringLiteral("李师傅")).updateStatus(7, 1));
            // The job's row is removed here, so the command has to find the history by number
            // alone.
            QCOMPARE(RepairStatements(shop.database(), QStringLiteral("店长")).cancelJob(7), CancelOutcome::Cancelled);
        }
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // The number may be given with its prefix, as here, or bare, as in the call with 8 below.
        QCOMPARE(runJobHistoryCommand(inst.dir(), QStringLiteral("YW-7"), outStream, errStream), 0);
        outStream.flush();
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Each line is stamped with the time it was written, which the test cannot know, so only
        // the form is checked: date, time to the second and two blanks.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "));
        for (const QString& line : lines)
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
        QVERIFY(lines[0].contains(QStringLiteral("  王芳  登记  客户名称：张三")));
        // endsWith also shows that nothing follows the change of state, such as the snapshot kept
        // with a cancellation.
        QVERIFY(lines[1].endsWith(QStringLiteral("  李师傅  状态  等待处理 → 正在处理")));
        QVERIFY(lines[2].contains(QStringLiteral("  店长  取消  最后状态：正在处理")));

        // A job without history and an argument that is no number both return 1; the messages,
        // collected in err, tell them apart.
        QCOMPARE(runJobHistoryCommand(inst.dir(), QStringLiteral("8"), outStream, errStream), 1);
        QCOMPARE(runJobHistoryCommand(inst.dir(), QStringLiteral("七"), outStream, errStream), 1);
        errStream.flush();
        QVERIFY(err.contains(QStringLiteral("没有YW-8的业务记录")));
        QVERIFY(err.contains(QStringLiteral("业务编号必须是数字")));
    }
};

// Written by hand because there are two test classes. The single | matters: || would skip the
// second class when the first one fails, while this runs both and returns nonzero if either has
// failures.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    JobHistoryTest onBothEngines;
    JobHistoryShopTest onFiles;
    return QTest::qExec(&onBothEngines, argc, argv) | QTest::qExec(&onFiles, argc, argv);
}

#include "tst_jobhistory.moc"
