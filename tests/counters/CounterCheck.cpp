/*
 * Holds what a shop database contains after a run of concurrent clients against what those clients
 * logged as stored. The logs are read first and summed into one tally of acknowledged writes per
 * job, part and voucher; the database is then queried and compared with that tally, and with
 * itself. Comparisons are exact, so a lost write and an unacknowledged one both show, and the
 * clients must have ended before the check starts. Mismatches are collected as text rather than
 * stopping the check; only a shop that cannot be opened ends it early.
 */
#include "CounterCheck.h"

#include "data/PgConnection.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace qinghe::countertrial {

namespace {

// The acknowledged writes of every client.
struct Acknowledged {
    QHash<qint64, int> settled;      // job number → settlements acknowledged
    QHash<qint64, int> cancelled;    // job number → jobs of that number deleted
    QHash<qint64, int> registered;   // job number → jobs registered under it
    QHash<qint64, qint64> restocked; // part → quantity
    // Counts restocks, not pieces: each is matched with one expense row, whatever its quantity.
    qint64 restocks = 0;
    // A list rather than a set, so that a voucher acknowledged by two clients stays visible as a
    // duplicate.
    QStringList vouchers;
};

// Reads one name=value word of a "done" line: from "done operations=200 stored=150", the name
// "stored" gives 150. The "=" is part of the match, so a name that merely begins another is not
// taken for it. A missing name gives 0.
qint64 figure(const QString& done, const QString& name)
{
    for (const QString& word : done.split(u' '))
        if (word.startsWith(name + u'='))
            return word.mid(name.size() + 1).toLongLong();
    return 0;
}

} // namespace

CheckResult checkShop(const ServerAddress& server, const QStringList& logs)
{
    CheckResult result;
    Acknowledged ack;
    for (const QString& path : logs) {
        QFile log(path);
        if (!log.open(QIODevice::ReadOnly)) {
            result.failures << QStringLiteral("log %1 cannot be read").arg(path);
            // The other logs are still read, but the writes in this one stay out of the tally, so
            // later comparisons may fail as a consequence.
            continue;
        }
        // A client prints its "done" line after its last operation, so a log without one comes
        // from a client that ended early.
        bool done = false;
        for (const QByteArray& raw : log.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            // The size tests below come before any indexing, since a cut-off line or the empty
            // piece after the last newline has fewer words. "ok pick" lines match no branch:
            // picked parts reach the stock check through trial_deductions.
            const QStringList w = line.split(u' ');
            if (line.startsWith(QLatin1String("done "))) {
                done = true;
                result.operations += figure(line, QStringLiteral("operations"));
                result.stored += figure(line, QStringLiteral("stored"));
                result.refused += figure(line, QStringLiteral("refused"));
                result.busy += figure(line, QStringLiteral("busy"));
                result.gaveUp += figure(line, QStringLiteral("gave-up"));
                result.clientFailures += figure(line, QStringLiteral("failures"));
            } else if (w.size() >= 3 && w[0] == u"ok" && w[1] == u"settle") {
                ++ack.settled[w[2].toLongLong()];
            } else if (w.size() >= 3 && w[0] == u"ok" && w[1] == u"cancel") {
                ++ack.cancelled[w[2].toLongLong()];
            } else if (w.size() >= 4 && w[0] == u"ok" && w[1] == u"restock") {
                ack.restocked[w[2].toLongLong()] += w[3].toLongLong();
                ++ack.restocks;
            } else if (w.size() >= 3 && w[0] == u"ok" && w[1] == u"intake") {
                ++ack.registered[w[2].toLongLong()];
            } else if (w.size() >= 3 && w[0] == u"ok" && w[1] == u"ledger") {
                ack.vouchers << w[2];
            } else if (line.startsWith(QLatin1String("failed "))) {
                result.failures << QStringLiteral("%1: %2").arg(path, line);
            }
        }
        if (!done)
            result.failures << QStringLiteral("%1 did not finish").arg(path);
    }

    PgConnection db;
    if (!db.open(server)) {
        result.failures << QStringLiteral("the shop cannot be opened: ") + db.errorText();
        return result;
    }
    // A failed query is recorded here and the check goes on, so the comparison using its value may
    // add a second failure.
    const auto scalar = [&](const QString& sql, const QVariantList& values = {}) {
        const RecordCursor rows = db.query(sql, values);
        if (rows.failed())
            result.failures << QStringLiteral("%1 failed: %2").arg(sql, db.errorText());
        return rows.value(0).toLongLong();
    };
    const auto expect = [&](const QString& what, qint64 found, qint64 wanted) {
        if (found != wanted)
            result.failures << QStringLiteral("%1: %2, expected %3").arg(what).arg(found).arg(wanted);
    };

    // A number is given again once its job is cancelled: each number is followed through every job
    // it was given to, in whatever order the counters came.
    QSet<qint64> numbers;
    // Gathers the numbers from all three tallies, because a job may appear in only one of them,
    // such as one registered and never touched again.
    for (const auto* counts : {&ack.settled, &ack.cancelled, &ack.registered})
        for (auto it = counts->cbegin(); it != counts->cend(); ++it)
            numbers.insert(it.key());
    const qint64 seededJobs = scalar(QStringLiteral("select seeded_jobs from trial_size"));
    for (const qint64 job : numbers) {
        // Seeded jobs hold the numbers up to seededJobs and count as given once before the run.
        // With 40 seeded, number 43 registered twice and cancelled once has given = 2 and left =
        // 1.
        const qint64 given = (job <= seededJobs ? 1 : 0) + ack.registered.value(job);
        const qint64 left = given - ack.cancelled.value(job);
        if (left < 0 || left > 1)
            result.failures << QStringLiteral("job %1: given %2 times, cancelled %3")
                                   .arg(job)
                                   .arg(given)
                                   .arg(ack.cancelled.value(job));
        expect(QStringLiteral("rows of job %1").arg(job),
               scalar(QStringLiteral("select count(*) from 维修业务 where 业务编号=?"), {job}), left);
        // Settled at most once each time the number was given; the income of each settlement stays.
        if (ack.settled.value(job) > given)
            result.failures << QStringLiteral("job %1 settled %2 times").arg(job).arg(ack.settled.value(job));
        expect(QStringLiteral("income rows of job %1").arg(job),
               scalar(QStringLiteral("select count(*) from 日常收支 where 收入类型='维修业务' and 收入编号=?"),
                      {QString::number(job)}),
               ack.settled.value(job));
        // The status is checked only for a number with a single, surviving job. Once a number has
        // been reused, the logs do not tell which of its jobs was settled.
        if (given == 1 && left == 1 && ack.settled.value(job) == 1)
            expect(QStringLiteral("status of settled job %1").arg(job),
                   scalar(QStringLiteral("select 维修状态 from 维修业务 where 业务编号=?"), {job}), 4);
    }
    // The total also catches income rows for jobs that no log mentions, which the loop above never
    // visits.
    qint64 settlements = 0;
    for (const int n : ack.settled)
        settlements += n;
    expect(QStringLiteral("settlement income rows"),
           scalar(QStringLiteral("select count(*) from 日常收支 where 收入类型='维修业务'")), settlements);
    expect(QStringLiteral("completed jobs without their income row"),
           scalar(QStringLiteral("select count(*) from 维修业务 j where 维修状态=4 and not exists (select 1 from "
                                 "日常收支 e where e.收入类型='维修业务' and e.收入编号=cast(j.业务编号 as text))")),
           0);
    expect(QStringLiteral("lines deducted on a job not completed"),
           scalar(QStringLiteral("select count(*) from 检修配件 l join 维修业务 j on j.业务编号=l.业务编号 "
                                 "where l.扣除=1 and j.维修状态<>4")),
           0);

    // Stock: the start, plus every acknowledged restock, minus every deduction a settlement marked.
    const RecordCursor parts = db.query(QStringLiteral(
        "select p.配件编号, p.数量, s.stock, coalesce((select sum(quantity) from trial_deductions d where "
        "d.part=p.配件编号), 0) from 配件管理 p join trial_start s on s.part=p.配件编号 order by p.配件编号"));
    if (parts.failed())
        result.failures << QStringLiteral("stock cannot be read: ") + db.errorText();
    // The join limits this to parts with a recorded starting stock. A start of 100, restocks of 5
    // and 3 and deductions of 2 must leave 106.
    for (RecordCursor rows = parts; !rows.isEOF(); rows.moveNext()) {
        const qint64 part = rows.value(0).toLongLong();
        expect(QStringLiteral("stock of part %1").arg(part), rows.value(1).toLongLong(),
               rows.value(2).toLongLong() + ack.restocked.value(part) - rows.value(3).toLongLong());
    }
    expect(QStringLiteral("restock expense rows"),
           scalar(QStringLiteral("select count(*) from 日常收支 where 收入类型='配件续货'")), ack.restocks);

    // Numbers: none held by two rows.
    expect(QStringLiteral("job numbers used twice"),
           scalar(QStringLiteral("select count(*) - count(distinct 业务编号) from 维修业务")), 0);
    expect(QStringLiteral("part lines without their job"),
           scalar(QStringLiteral("select count(*) from 检修配件 l where not exists (select 1 from 维修业务 j where "
                                 "j.业务编号=l.业务编号)")),
           0);
    // The difference is the number of surplus rows: numbers 7, 7 and 8 give 3 - 2 = 1.
    expect(QStringLiteral("part numbers used twice"),
           scalar(QStringLiteral("select count(*) - count(distinct 配件编号) from 配件管理")), 0);

    // Vouchers typed at the ledger: each acknowledged one stored once.
    expect(QStringLiteral("vouchers acknowledged twice"),
           ack.vouchers.size() - QSet<QString>(ack.vouchers.begin(), ack.vouchers.end()).size(), 0);
    // Clients write "trial" as the note of their ledger entries, which separates these rows from
    // settlement and restock entries in the same table.
    expect(QStringLiteral("ledger entries"), scalar(QStringLiteral("select count(*) from 日常收支 where 备注='trial'")),
           ack.vouchers.size());
    expect(QStringLiteral("vouchers stored twice"),
           scalar(QStringLiteral("select count(*) - count(distinct 单据编号) from 日常收支 where 备注='trial'")), 0);
    return result;
}

} // namespace qinghe::countertrial
