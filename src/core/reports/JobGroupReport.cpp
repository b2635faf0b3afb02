/*
 * Counts the jobs taken in during a period under two groupings at once, with takings and repeat
 * repairs for each name. Three queries are read first: the jobs, the parts sold on them, and the
 * repairs completed from 90 days before the period. The repairs go into a hash by the names of
 * their appliance. Each job is then looked up there and added to one group per level, and the
 * groups are sorted into table rows. A failed query gives no table at all.
 */
#include "reports/JobGroupReport.h"

#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "reports/ReportSql.h"

#include <QHash>

#include <algorithm>

namespace qinghe {

namespace {

// The running figures of one name at one level; takings are in yuan and become fen only when the
// row is written.
struct Group {
    qint64 jobs = 0;
    double takings = 0;
    qint64 repeats = 0;
};

// The texts by which a job names its appliance, from one row: the serial number, the two telephones
// and the kind of appliance, each trimmed.
struct ApplianceNames {
    QString texts[4];
    // Reads four columns in a row starting at serialColumn, so a query has to select serial
    // number, telephone, mobile and appliance side by side in that order.
    void read(const RecordCursor& row, int serialColumn)
    {
        for (int i = 0; i < 4; ++i)
            texts[i] = row.value(serialColumn + i).toString().trimmed();
    }
    QStringView serial() const { return texts[0]; }
    QStringView phone(int i) const { return texts[1 + i]; }
    QStringView appliance() const { return texts[3]; }
};

// The keys of one hash that name the appliance: the serial number alone, or a telephone with the kind
// of appliance; empty names give none. A hash only finds candidates: a match is its texts compared.
int applianceKeys(const ApplianceNames& names, size_t (&keys)[3])
{
    int count = 0;
    // The seeds 1 and 2 keep serial numbers and telephones apart, so that the same digits in both
    // fields seldom share a key. At most three keys come out, which is the size of the array.
    if (!names.serial().isEmpty())
        keys[count++] = qHash(names.serial(), size_t(1));
    for (int i = 0; i < 2; ++i)
        if (!names.phone(i).isEmpty())
            keys[count++] = qHashMulti(size_t(2), names.phone(i), names.appliance());
    return count;
}

// Confirms a candidate by its texts, since different names can share a hash. Its rules must stay
// in step with applianceKeys: a match made here on a name that gives no key there would not be
// found.
bool sameAppliance(const ApplianceNames& a, const ApplianceNames& b)
{
    // Two empty serial numbers are no match. Differing ones do not rule a match out either: the
    // telephone and the kind of appliance may still agree.
    if (!a.serial().isEmpty() && a.serial() == b.serial())
        return true;
    if (a.appliance() != b.appliance())
        return false;
    // Each number is compared with both of the other job's, because a customer's mobile may stand
    // in the telephone field of another job.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!a.phone(i).isEmpty() && a.phone(i) == b.phone(j))
                return true;
    return false;
}

// A stored date-time ("YYYY-MM-DD HH:MM:SS") as seconds on one scale, so that many rows compare
// without a date-time object each; nothing for a text that is not one.
std::optional<qint64> storedSeconds(const QString& stored)
{
    const QStringView text(stored);
    // The parts are cut by position, which spares parsing a format for each row. A text too short
    // or not numeric gives zeros, and a date with month or day zero is not valid.
    const QDate day(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!day.isValid())
        return std::nullopt;
    // A text without a full time counts as midnight. "2024-03-01 01:02:03" gives 3600 + 120 + 3 =
    // 3723 seconds after the start of its day.
    const qint64 seconds =
        text.size() >= 19 ? text.mid(11, 2).toInt() * 3600 + text.mid(14, 2).toInt() * 60 + text.mid(17, 2).toInt() : 0;
    return day.toJulianDay() * 86400 + seconds;
}

} // namespace

std::optional<ReportTable> jobGroupReport(ShopDatabase& db, const ReportPeriod& period, JobGrouping grouping)
{
    const QVariantList range{period.first(), period.next()};
    const bool appliances = grouping == JobGrouping::Appliances;
    const QString first = appliances ? QStringLiteral("维修品牌") : QStringLiteral("报修故障");
    const QString second = appliances ? QStringLiteral("维修机器") : QStringLiteral("故障原因");
    // Only the two fixed column names are put into the text; the dates are bound. The left join
    // keeps jobs without a fee row. The loops below read by position: the groups at 1 and 2, the
    // appliance's names from 3, intake at 7, status at 8, fees at 9 and 10.
    const RecordCursor jobs =
        db.query(QStringLiteral(
                     "select j.业务编号, j.%1, j.%2, j.序列号, j.联系电话, j.手机, j.维修机器, j.接修日期, j.维修状态, "
                     "f.维修费, f.服务费 from 维修业务 j left join 费用 f on f.业务编号 = j.业务编号 "
                     "where j.接修日期 >= ? and j.接修日期 < ?")
                     .arg(first, second),
                 range);
    // Summed per job in a statement of its own, since joining the part lines to the jobs would
    // return a job once for each line and count it that often.
    const RecordCursor sold = db.query(QStringLiteral("select p.业务编号, total(p.总汇) from 维修业务 j "
                                                      "join 检修配件 p on p.业务编号 = j.业务编号 "
                                                      "where j.接修日期 >= ? and j.接修日期 < ? and +j.维修状态 = 4 "
                                                      "and p.扣除 = 1 group by p.业务编号"),
                                       range);
    // The repairs an appliance of the period may be coming back from.
    const RecordCursor repaired =
        db.query(QStringLiteral("select 业务编号, 完成时间, 序列号, 联系电话, 手机, 维修机器 from 维修业务 "
                                "where 完成时间 >= ? and 完成时间 < ? and +维修状态 = 4"),
                 {sqlDate(period.from.addDays(-kRepeatDays)), period.next()});
    if (jobs.failed() || sold.failed() || repaired.failed())
        return std::nullopt;

    QHash<qint64, double> partsSold;
    for (RecordCursor rows = sold; !rows.isEOF(); rows.moveNext())
        partsSold.insert(rows.value(0).toLongLong(), rows.value(1).toDouble());
    // The repairs by the hash of each name of their appliance, with where to read the names again.
    struct Repair {
        qint64 job;
        qint64 completed;
        int row;
    };
    QMultiHash<size_t, Repair> repairs;
    repairs.reserve(repaired.rowCount() * 2);
    ApplianceNames names;
    size_t keys[3];
    RecordCursor repairRows = repaired;
    for (RecordCursor rows = repaired; !rows.isEOF(); rows.moveNext()) {
        // A repair whose completion cannot be read has no place in the time window and is left
        // out.
        const std::optional<qint64> completed = storedSeconds(rows.value(1).toString());
        if (!completed)
            continue;
        names.read(rows, 2);
        const int count = applianceKeys(names, keys);
        // One repair is entered under each of its keys, so it can be found by serial number or by
        // either telephone.
        for (int k = 0; k < count; ++k)
            repairs.insert(keys[k], {rows.value(0).toLongLong(), *completed, rows.position()});
    }
    // Whether the job whose names are read was repaired within the days before its intake.
    ApplianceNames earlier;
    // Works on the names last read into the shared variable, so names.read must run for the job
    // before each call. It also overwrites keys.
    const auto isRepeat = [&](qint64 job, const QString& intakeText) {
        const std::optional<qint64> intake = storedSeconds(intakeText);
        const int count = applianceKeys(names, keys);
        if (!intake || count == 0)
            return false;
        // Both ends of the window count: a repair completed exactly 90 × 86400 = 7776000 seconds
        // before the intake still makes a repeat, one second more does not.
        const qint64 earliest = *intake - qint64(kRepeatDays) * 86400;
        for (int k = 0; k < count; ++k) {
            // Equal keys lie next to each other in a QMultiHash, so the walk can stop at the first
            // different key.
            for (auto found = repairs.constFind(keys[k]); found != repairs.cend() && found.key() == keys[k]; ++found) {
                // The job's own completion is no earlier repair. The cheap tests on numbers come
                // first, so that names are read again only for repairs within the window.
                if (found->job == job || found->completed > *intake || found->completed < earliest)
                    continue;
                repairRows.moveTo(found->row);
                earlier.read(repairRows, 2);
                if (sameAppliance(names, earlier))
                    return true;
            }
        }
        return false;
    };

    QHash<QString, Group> groups[2];
    for (RecordCursor rows = jobs; !rows.isEOF(); rows.moveNext()) {
        const qint64 job = rows.value(0).toLongLong();
        const bool settled = rows.value(8).toLongLong() == 4 && rows.value(8).isValid();
        // A job not yet settled counts as a job, and perhaps as a repeat, but adds no takings. A
        // missing fee or a job without parts sold adds 0.
        const double takings =
            settled ? rows.value(9).toDouble() + rows.value(10).toDouble() + partsSold.value(job) : 0.0;
        names.read(rows, 3);
        const bool repeat = isRepeat(job, rows.value(7).toString());
        // Each job enters one group per level, so the two halves of the table add up to the same
        // number of jobs. Missing and blank names share the empty key, which nameLabel writes out.
        for (int level = 0; level < 2; ++level) {
            Group& group = groups[level][rows.value(1 + level).toString().trimmed()];
            ++group.jobs;
            group.takings += takings;
            group.repeats += repeat ? 1 : 0;
        }
    }

    ReportTable table;
    table.title = (appliances ? QStringLiteral("品牌与家电统计 ") : QStringLiteral("故障与原因统计 ")) + period.text();
    table.columns = {{QStringLiteral("类别"), ReportColumnKind::Text},
                     {appliances ? QStringLiteral("品牌/家电") : QStringLiteral("故障/原因"), ReportColumnKind::Text},
                     {QStringLiteral("业务数"), ReportColumnKind::Count},
                     {QStringLiteral("营业额"), ReportColumnKind::Money},
                     {QStringLiteral("返修数"), ReportColumnKind::Count}};
    const QString kinds[2] = {appliances ? QStringLiteral("品牌") : QStringLiteral("报修故障"),
                              appliances ? QStringLiteral("家电") : QStringLiteral("故障原因")};
    for (int level = 0; level < 2; ++level) {
        QStringList names = groups[level].keys();
        // The hash has no fixed order. Most jobs come first, and the name settles ties, so the
        // same data gives the same rows each time.
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            const qint64 x = groups[level][a].jobs;
            const qint64 y = groups[level][b].jobs;
            return x != y ? x > y : a < b;
        });
        for (const QString& name : names) {
            const Group& group = groups[level][name];
            table.rows.push_back({kinds[level], nameLabel(name), group.jobs, toFen(group.takings), group.repeats});
        }
    }
    table.notes << QStringLiteral("按接修日期计入本期；营业额为其中已完成业务的收费；返修为同一序列号，"
                                  "或同一电话的同类家电，在上次维修完成后%1天内再次送修。")
                       .arg(kRepeatDays);
    return table;
}

} // namespace qinghe
