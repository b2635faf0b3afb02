/*
 * Measures what a job's history and warranty cost the program. The reads are set beside the bare
 * SQL on a separate engine connection, while settlements are set beside a rebuilt write path that
 * leaves the history out. The history is filled before anything is timed, because every line
 * depends on tables of realistic size. Reads pick their jobs at random from a fixed seed;
 * settlements take unfinished jobs in order and commit, so the shop file is changed afterwards.
 * Results are medians, printed line by line.
 */
#include "HistoryBench.h"

#include "BenchMeasure.h"
#include "EngineConnection.h"

#include "jobs/JobHistoryWindow.h"
#include "jobs/JobRules.h"
#include "jobs/JobSettlement.h"
#include "jobs/JobWarranty.h"
#include "jobs/RepairStatements.h"
#include "ui/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <random>

namespace qinghe::bench {

namespace {

// Keeps the fraction of a millisecond: 1 500 000 ns gives 1.5.
double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Four lines a job (registered, a status, the fees, a part) and a fifth with the warranty's end for a
// settled one, straight from the jobs' own rows.
bool fillHistory(ShopDatabase& db)
{
    // A single history row counts as filled, so a second run on the same file goes straight to the
    // measurements. That holds because all the fills share one transaction and are committed
    // together.
    if (db.query(QStringLiteral("select count(*) from 业务记录")).value(0).toLongLong() > 0)
        return true;
    QElapsedTimer timer;
    timer.start();
    TransactionGuard transaction(db);
    // The numbers 1 to 5 are fixed per statement, which keeps a job's lines in order without
    // counting them. With 200 000 jobs, half of them in status 4, this gives 4 × 200 000 + 100 000
    // = 900 000 lines. The warranty runs from the latest completion and is cut to midnight:
    // finished on 1 March, it ends on 30 May at 00:00:00. Jobs without a completion time get none.
    const char* const fills[] = {
        "insert into 业务记录 (业务编号,编号,时间,用户,事件,内容) select 业务编号,1,接修日期,'admin','登记',"
        "'客户名称：' || coalesce(客户名称,'') || '；维修机器：' || coalesce(维修机器,'') from 维修业务",
        "insert into 业务记录 (业务编号,编号,时间,用户,事件,内容) select 业务编号,2,接修日期,维修人员,'状态',"
        "'等待处理 → 正在处理' from 维修业务",
        "insert into 业务记录 (业务编号,编号,时间,用户,事件,内容) select 业务编号,3,接修日期,维修人员,'费用',"
        "'维修费：50；合计：50' from 维修业务",
        "insert into 业务记录 (业务编号,编号,时间,用户,事件,内容) select 业务编号,4,接修日期,维修人员,'配件',"
        "'增加 PJ-1 压缩机 YS-1，价格 30' from 维修业务",
        "insert into 业务记录 (业务编号,编号,时间,用户,事件,内容) select 业务编号,5,完成时间,维修人员,'结算',"
        "'入账 50' from 维修业务 where 维修状态=4",
        "insert into 保修 (业务编号,保修截止) select 业务编号, date(max(完成时间), '+90 days') || ' 00:00:00' "
        "from 维修业务 where 维修状态=4 and 完成时间 is not null group by 业务编号",
    };
    for (const char* fill : fills)
        if (!db.write(QString::fromUtf8(fill)))
            return false;
    if (!transaction.commit())
        return false;
    std::printf("# history filled: %lld lines, %lld warranties in %.1f s\n",
                db.query(QStringLiteral("select count(*) from 业务记录")).value(0).toLongLong(),
                db.query(QStringLiteral("select count(*) from 保修")).value(0).toLongLong(), msSince(timer) / 1000);
    return true;
}

// A settlement as it was before jobs kept a history and a warranty: complete, book, deduct.
bool settleWithoutHistory(ShopDatabase& db, const SettlementRequest& request)
{
    // Everything from here to the commit is one transaction, and each failing step returns before
    // the commit is reached.
    RepairStatements statements(db);
    TransactionGuard transaction(db);
    const std::optional<JobParties> parties = statements.jobParties(request.job);
    const std::optional<std::vector<StoredPartLine>> lines = statements.partLines(request.job);
    // The order of the conditions matters: the job is completed only once its parties and part
    // lines have both been read.
    if (!parties || !lines || !statements.completeJob(request.job, request.when))
        return false;
    // The earnings come from the stored part lines with their purchase prices, together with the
    // two fees of the request, so the lines must be at hand before the income is booked.
    std::vector<PartLine> margins;
    for (const StoredPartLine& line : *lines)
        margins.push_back({double(line.quantity), line.total, line.purchasePrice});
    if (!statements.insertIncome({incomeVoucher(request.when.date(), request.job), request.when.date(),
                                  parties->customer, jobEarnings(margins, request.repairFee, request.serviceFee),
                                  QString::number(request.job), parties->technician}))
        return false;
    // A line already marked as deducted is passed over, so its stock is not taken twice. Taking
    // the stock and setting the mark belong to the same transaction and stand or fall together.
    for (const StoredPartLine& line : *lines)
        if (!line.deducted &&
            (!statements.takeFromStock(line.part, line.quantity) || !statements.markDeducted(line.line)))
            return false;
    return transaction.commit();
}

// The fees and cause as the job holds them, for the save that comes first in a settlement.
struct StoredSave {
    FeeValues fees;
    QString cause;
    bool hasFees = false;
};

// Reads back what the job holds, so that both save paths write the same values again and leave the
// fees and cause as they were. Both call it inside the timed span, so its cost weighs equally on
// either side of the comparison.
StoredSave storedSave(ShopDatabase& db, qint64 job)
{
    RepairStatements statements(db);
    const RecordCursor fee = statements.fees(job);
    StoredSave save;
    save.hasFees = !fee.isEOF();
    save.fees = {fee.readDouble(QStringLiteral("配件费用")), fee.readDouble(QStringLiteral("维修费")),
                 fee.readDouble(QStringLiteral("服务费")), fee.readDouble(QStringLiteral("合计")),
                 fee.readString(QStringLiteral("费用说明"))};
    save.cause = statements.job(job).readText(QStringLiteral("故障原因"));
    return save;
}

// The workbench's save as it was before: count the fee row, write it, write the cause.
bool saveWithoutHistory(ShopDatabase& db, qint64 job)
{
    const StoredSave save = storedSave(db, job);
    RepairStatements statements(db);
    const FeeValues& f = save.fees;
    // The count decides between update and insert. An update must reach at least one row and may
    // reach several, whereas an insert must add exactly one.
    const bool fees =
        statements.feeRowCount(job) > 0
            ? db.write(
                    QStringLiteral("update 费用 set 配件费用=?,维修费=?,服务费=?,合计=?,费用说明=? where 业务编号=?"),
                    {f.partsFee, f.repairFee, f.serviceFee, f.total, f.remark, job}, Rows::AtLeastOne)
                  .ok()
            : db.write(QStringLiteral(
                           "insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) values (?,?,?,?,?,?)"),
                       {job, f.partsFee, f.repairFee, f.serviceFee, f.total, f.remark}, Rows::ExactlyOne)
                  .ok();
    // The cause is written only when the fees went through, and the result is true only when both
    // did.
    return fees && db.write(QStringLiteral("update 维修业务 set 故障原因=? where 业务编号=?"), {save.cause, job},
                            Rows::ExactlyOne);
}

// The counterpart of saveWithoutHistory: the same read, count and two writes, but through
// RepairStatements, which is given a user name here.
bool saveWithHistory(ShopDatabase& db, qint64 job)
{
    const StoredSave save = storedSave(db, job);
    RepairStatements statements(db, QStringLiteral("admin"));
    const bool fees =
        statements.feeRowCount(job) > 0 ? statements.updateFees(job, save.fees) : statements.insertFees(job, save.fees);
    return fees && statements.updateCause(job, save.cause);
}

} // namespace

void runHistoryBench(Session& session, const HistoryBenchSetup& setup)
{
    ShopDatabase& db = session.database();
    const bool any = setup.wanted(QStringLiteral("intake_phone_lookup")) ||
                     setup.wanted(QStringLiteral("timeline_open")) || setup.wanted(QStringLiteral("settlement_"));
    // Without a wanted line neither the fill nor the second connection is made, which matters
    // because the fill writes to the shop file.
    if (!any)
        return;
    if (!fillHistory(db)) {
        std::fprintf(stderr, "qinghe-bench: cannot fill the history: %s\n", qPrintable(db.errorText()));
        return;
    }
    EngineConnection engine;
    QString error;
    if (!engine.open(setup.dbPath, setup.key, kProgramCacheKiB, &error)) {
        std::fprintf(stderr, "qinghe-bench: %s\n", qPrintable(error));
        return;
    }
    // The highest number bounds the random pick. someJob draws from 1 to last and takes the first
    // job at or after it, so gaps in the numbering do no harm: a draw of 13 with 13 missing gives
    // 14, and a draw of last still finds a row.
    const qint64 last = db.query(QStringLiteral("select max(流水号) from 维修业务")).value(0).toLongLong();
    // The fixed seed repeats the same draws in every run. Both read lines share the generator, so
    // the jobs timeline_open gets depend on whether the phone lookup ran before it.
    std::mt19937_64 random(36);
    const auto someJob = [&] {
        return db.query(
            QStringLiteral("select 业务编号,联系电话 from 维修业务 where 流水号>=? order by 流水号 limit 1"),
            {qint64(random() % quint64(last)) + 1});
    };
    // At least 15 samples a line: runs = 2 is raised to 5 and tripled, while runs = 8 gives 24.
    const int runs = std::max(setup.runs, 5) * 3;

    if (setup.wanted(QStringLiteral("intake_phone_lookup"))) {
        LineResult result{QStringLiteral("intake_phone_lookup")};
        QList<double> app, direct;
        qint64 rows = 0;
        for (int r = 0; r < runs; ++r) {
            // The phone is fetched before the timer starts, so picking the job is not counted.
            const QString phone = someJob().readString(QStringLiteral("联系电话"));
            QElapsedTimer timer;
            timer.start();
            // A lookup without a result adds zero rows instead of ending the line.
            rows += qint64(
                JobWarranty(db).earlierJobs({phone, phone, QString(), 0}).value_or(std::vector<EarlierJob>{}).size());
            app << msSince(timer);
            timer.restart();
            // The one phone is bound twice because it may stand in either of two columns.
            engine.run(
                {QByteArrayLiteral("select j.*, w.保修截止 from 维修业务 j left join 保修 w on w.业务编号=j.业务编号 "
                                   "where j.联系电话=? or j.手机=? order by j.接修日期 desc limit 20"),
                 {phone, phone}});
            direct << msSince(timer);
        }
        result.appMs = median(app);
        result.engineMs = median(direct);
        result.limitMs = 50;
        // The average per lookup, in whole rows: 47 rows over 15 runs show as 3.
        result.rows = rows / runs;
        printLine(result);
    }

    if (setup.wanted(QStringLiteral("timeline_open"))) {
        LineResult result{QStringLiteral("timeline_open")};
        QList<double> app, direct;
        for (int r = 0; r < runs; ++r) {
            const qint64 job = someJob().readInteger(QStringLiteral("业务编号"));
            QElapsedTimer timer;
            timer.start();
            {
                // The inner block destroys the window before the time is taken, so the app's
                // figure covers building, showing, handling the pending events and tearing down.
                JobHistoryWindow window(session, job, nullptr);
                window.show();
                QCoreApplication::processEvents();
            }
            app << msSince(timer);
            timer.restart();
            engine.run(
                {QByteArrayLiteral("select 时间,用户,事件,内容,快照 from 业务记录 where 业务编号=? order by 编号 desc"),
                 {job}});
            direct << msSince(timer);
        }
        result.appMs = median(app);
        result.engineMs = median(direct);
        result.limitMs = 50;
        result.rows = -1;
        printLine(result);
    }

    // Unfinished jobs, the oldest first, half settled each way, in turns of before, after, after,
    // before, so that neither way always follows the other.
    const auto compare = [&](const QString& name, const std::function<bool(const SettlementRequest&)>& asBefore,
                             const std::function<bool(const SettlementRequest&)>& withHistory) {
        if (!setup.wanted(name))
            return;
        // Eight jobs for each run: with runs at 15 that is up to 120 jobs, 60 for each way. The
        // query is made anew for each comparison, so jobs that have reached status 4 in the
        // meantime are left out.
        RecordCursor open = db.query(
            QStringLiteral("select 业务编号 from 维修业务 where 维修状态<>4 order by 流水号 limit ?"), {runs * 8});
        QList<double> before, after;
        for (int turn = 0; !open.isEOF(); ++turn, open.moveNext()) {
            // Both ways get the same values apart from the job and the time.
            const SettlementRequest request{open.readInteger(QStringLiteral("业务编号")),
                                            50,
                                            20,
                                            QDateTime::currentDateTime(),
                                            QStringLiteral("admin"),
                                            90};
            // Turns 0 and 3 of each four go the old way, turns 1 and 2 the new one.
            const bool first = turn % 4 == 0 || turn % 4 == 3;
            QElapsedTimer timer;
            timer.start();
            const bool settled = first ? asBefore(request) : withHistory(request);
            (first ? before : after) << msSince(timer);
            if (!settled)
                std::fprintf(stderr, "qinghe-bench: job %lld did not settle\n", request.job);
        }
        LineResult without{name + QStringLiteral("_before")};
        without.appMs = median(before);
        printLine(without);
        LineResult with{name + QStringLiteral("_history")};
        with.appMs = median(after);
        with.engineMs = without.appMs; // ratio = with the history over without it
        // With 10 ms before, the settlement with history may take up to 12 ms.
        with.bound = 1.2;
        printLine(with);
    };
    // Any outcome other than Settled counts as a failure and is reported with the job's number.
    compare(
        QStringLiteral("settlement_core"), [&](const SettlementRequest& r) { return settleWithoutHistory(db, r); },
        [&](const SettlementRequest& r) { return settleJob(db, r) == SettlementOutcome::Settled; });
    // The whole of a settlement's data work, as the workbench does it: the fees and the cause saved
    // (unchanged, as after a detail saved before), then the settlement.
    compare(
        QStringLiteral("settlement_saved"),
        [&](const SettlementRequest& r) { return saveWithoutHistory(db, r.job) && settleWithoutHistory(db, r); },
        [&](const SettlementRequest& r) {
            // The save has to succeed first; otherwise the settlement is not tried and the job is
            // reported as not settled.
            return saveWithHistory(db, r.job) && settleJob(db, r) == SettlementOutcome::Settled;
        });
    if (setup.wanted(QStringLiteral("settlement_")))
        std::printf("#   settlement_core_*: settleJob against a settlement as before the history (complete, book, "
                    "deduct), jobs taken in turns; settlement_saved_*: the same after the workbench's save of the fees "
                    "and the cause; bound = the ratio to stay within\n");
    std::printf("#   intake_phone_lookup: the earlier jobs of a typed phone (JobWarranty); timeline_open: a job's "
                "history window built and shown; engine_ms = the statement alone; limit_ms = the target\n");
    std::fflush(stdout);
}

} // namespace qinghe::bench
