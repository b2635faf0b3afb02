#include "CounterClient.h"

#include "data/ShopDatabase.h"
#include "finance/LedgerRules.h"
#include "finance/LedgerStatements.h"
#include "jobs/IntakeStatements.h"
#include "jobs/JobSettlement.h"
#include "jobs/RepairStatements.h"
#include "masterdata/PartStockStatements.h"

#include <cstdio>
#include <random>

namespace qinghe::countertrial {

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// What one counter met: others' work that came first (a job settled or gone, a number taken) is
// the race itself; a failure is a write that could not be done for no such reason.
struct Tally {
    int done = 0;
    int refused = 0;
    int gaveUp = 0;
    int failures = 0;
};

class Client {
public:
    Client(ShopDatabase& db, const ShopSize& size, int client, unsigned seed)
        : db_(db), size_(size), client_(client), random_(seed)
    {
    }

    void step()
    {
        const int roll = pick(0, 99);
        if (roll < 25)
            settle();
        else if (roll < 30)
            cancel();
        else if (roll < 50)
            restock();
        else if (roll < 70)
            pickPart();
        else if (roll < 88)
            intake();
        else
            ledger();
    }
    const Tally& tally() const { return tally_; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Mostly the jobs every counter works on, now and then one registered during the run.
    qint64 someJob()
    {
        if (pick(0, 3) > 0)
            return pick(1, size_.jobs);
        const RecordCursor newest = db_.query(QStringLiteral("select max(业务编号) from 维修业务"));
        return newest.failed() ? 1 : std::max<qint64>(1, newest.value(0).toLongLong() - pick(0, 5));
    }

    void settle()
    {
        const qint64 job = someJob();
        const SettlementOutcome outcome =
            settleJob(db_, {job, 20, 5, QDateTime::currentDateTime(), QStringLiteral("counter")});
        if (outcome == SettlementOutcome::Settled)
            acknowledge(QStringLiteral("settle %1").arg(job));
        else if (outcome == SettlementOutcome::AlreadySettled || outcome == SettlementOutcome::Gone)
            ++tally_.refused;
        else
            unstored(outcome == SettlementOutcome::Busy, QStringLiteral("settle %1").arg(job));
    }
    void cancel()
    {
        // Only jobs registered during the run, so the hot ones stay for the others to race on, and
        // not the newest few: a number given again and settled again the same day would repeat its
        // settlement's voucher, which the ledger's key refuses.
        const RecordCursor newest = db_.query(QStringLiteral("select max(业务编号) from 维修业务"));
        const qint64 job = newest.value(0).toLongLong() - pick(8, 16);
        if (job <= size_.jobs) {
            ++tally_.refused;
            return;
        }
        const CancelOutcome outcome = RepairStatements(db_).cancelJob(job);
        if (outcome == CancelOutcome::Cancelled)
            acknowledge(QStringLiteral("cancel %1").arg(job));
        else if (outcome == CancelOutcome::Gone)
            ++tally_.refused;
        else
            unstored(outcome == CancelOutcome::Busy, QStringLiteral("cancel %1").arg(job));
    }
    void restock()
    {
        const int part = pick(1, size_.parts);
        const int quantity = pick(1, 5);
        if (PartStockStatements(db_).restock(QString::number(part), quantity, QStringLiteral("10"),
                                             QStringLiteral("柜台%1").arg(client_), QDate::currentDate()))
            acknowledge(QStringLiteral("restock %1 %2").arg(part).arg(quantity));
        else
            unstored(db_.failure() == DataFailure::Busy, QStringLiteral("restock %1").arg(part));
    }
    void pickPart()
    {
        const qint64 job = someJob();
        const int part = pick(1, size_.parts);
        const int quantity = pick(1, 3);
        RepairStatements statements(db_);
        const WriteResult added =
            statements.insertPart(job, part, QStringLiteral("配件%1").arg(part), QString(), 15, 10);
        if (added.failed()) {
            unstored(db_.failure() == DataFailure::Busy, QStringLiteral("pick %1 %2").arg(job).arg(part));
            return;
        }
        // Refused: the job is gone, or lists the part already (then its quantity is changed).
        if (statements.updatePartLine(job, part, quantity, 15, 15.0 * quantity))
            acknowledge(QStringLiteral("pick %1 %2 %3").arg(job).arg(part).arg(quantity));
        else
            ++tally_.refused; // settled or cancelled meanwhile
    }
    void intake()
    {
        IntakeStatements statements(db_);
        JobRecord job;
        job.number = statements.nextJobNumber().toLongLong();
        job.intakeType = QStringLiteral("送修");
        job.intakeTime = job.appointment = QDateTime::currentDateTime();
        job.purchaseDate = QDate::currentDate();
        job.customerName = QStringLiteral("柜台%1的客户").arg(client_);
        job.technician = QStringLiteral("李师傅");
        const QString stored = statements.registerJob(job);
        if (!stored.isEmpty())
            acknowledge(QStringLiteral("intake %1").arg(stored));
        else
            unstored(db_.failure() == DataFailure::Busy, QStringLiteral("intake"));
    }
    void ledger()
    {
        // The voucher the ledger window offers; another counter's taken one gives way to the next.
        LedgerStatements statements(db_);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::optional<qint64> count = statements.entryCount();
            if (!count) {
                fail(QStringLiteral("ledger count"));
                return;
            }
            const QString voucher = offeredVoucherNumber(QDate::currentDate(), *count);
            if (statements.insert({voucher, QDate::currentDate(), 1, QStringLiteral("柜台%1").arg(client_), 3,
                                   QStringLiteral("trial")})) {
                acknowledge(QStringLiteral("ledger %1").arg(voucher));
                return;
            }
            if (!statements.voucherExists(voucher)) {
                unstored(db_.failure() == DataFailure::Busy, QStringLiteral("ledger"));
                return;
            }
            ++tally_.refused;
        }
        ++tally_.gaveUp; // the window says "单据名重复,请重新输入!" after as many
    }

    void acknowledge(const QString& write)
    {
        ++tally_.done;
        say(QStringLiteral("ok ") + write);
    }
    // Not stored: other counters kept holding its rows through every attempt, or a failure.
    void unstored(bool busy, const QString& write)
    {
        if (busy)
            ++tally_.gaveUp;
        else
            fail(write);
    }
    void fail(const QString& write)
    {
        ++tally_.failures;
        say(QStringLiteral("failed %1: %2").arg(write, db_.errorText()));
    }

    ShopDatabase& db_;
    ShopSize size_;
    int client_;
    std::mt19937 random_;
    Tally tally_;
};

} // namespace

int runClient(const ServerAddress& server, const ShopSize& size, int client, int operations, unsigned seed)
{
    ShopDatabase db;
    if (!db.open(server)) {
        std::fprintf(stderr, "open: %s\n", db.errorText().toUtf8().constData());
        return 2;
    }
    Client counter(db, size, client, seed);
    for (int i = 0; i < operations; ++i)
        counter.step();
    const Tally& t = counter.tally();
    say(QStringLiteral("done operations=%1 stored=%2 refused=%3 busy=%4 gave-up=%5 failures=%6")
            .arg(operations)
            .arg(t.done)
            .arg(t.refused)
            .arg(db.busyCount())
            .arg(t.gaveUp)
            .arg(t.failures));
    return t.failures == 0 ? 0 : 1;
}

} // namespace qinghe::countertrial
