#include "reports/JobGroupReport.h"

#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "reports/ReportSql.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qinghe {

namespace {

struct Group {
    qint64 jobs = 0;
    double takings = 0;
    qint64 repeats = 0;
};

// The ways a job names its appliance: the serial number alone, or a telephone with the kind of appliance.
QStringList applianceKeys(const QString& serial, const QString& phone, const QString& mobile, const QString& appliance)
{
    QStringList keys;
    if (!serial.trimmed().isEmpty())
        keys << QStringLiteral("S\x1f") + serial.trimmed();
    for (const QString& number : {phone, mobile})
        if (!number.trimmed().isEmpty())
            keys << QStringLiteral("P\x1f") + number.trimmed() + QStringLiteral("\x1f") + appliance.trimmed();
    return keys;
}

// A stored date-time ("YYYY-MM-DD HH:MM:SS") so many days earlier, in the same form: stored forms
// compare as text in time order, without taking every row's date-time apart.
QString storedDaysBefore(const QString& stored, int days)
{
    const QDate day(stored.left(4).toInt(), stored.mid(5, 2).toInt(), stored.mid(8, 2).toInt());
    return day.isValid() ? sqlDate(day.addDays(-days)).left(10) + stored.mid(10) : QString();
}

} // namespace

std::optional<ReportTable> jobGroupReport(ShopDatabase& db, const ReportPeriod& period, JobGrouping grouping)
{
    const QVariantList range{period.first(), period.next()};
    const bool appliances = grouping == JobGrouping::Appliances;
    const QString first = appliances ? QStringLiteral("维修品牌") : QStringLiteral("报修故障");
    const QString second = appliances ? QStringLiteral("维修机器") : QStringLiteral("故障原因");
    const RecordCursor jobs =
        db.query(QStringLiteral(
                     "select j.业务编号, j.%1, j.%2, j.序列号, j.联系电话, j.手机, j.维修机器, j.接修日期, j.维修状态, "
                     "f.维修费, f.服务费 from 维修业务 j left join 费用 f on f.业务编号 = j.业务编号 "
                     "where j.接修日期 >= ? and j.接修日期 < ?")
                     .arg(first, second),
                 range);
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
    QHash<QString, QList<std::pair<qint64, QString>>> repairs;
    for (RecordCursor rows = repaired; !rows.isEOF(); rows.moveNext()) {
        const qint64 job = rows.value(0).toLongLong();
        const QString completed = rows.value(1).toString();
        for (const QString& key : applianceKeys(rows.readText(2), rows.readText(3), rows.readText(4), rows.readText(5)))
            repairs[key].append({job, completed});
    }
    const auto isRepeat = [&repairs](qint64 job, const QString& intake, const QStringList& keys) {
        const QString earliest = storedDaysBefore(intake, kRepeatDays);
        if (earliest.isEmpty())
            return false;
        for (const QString& key : keys)
            for (const auto& [other, completed] : repairs.value(key))
                if (other != job && completed <= intake && completed >= earliest)
                    return true;
        return false;
    };

    QHash<QString, Group> groups[2];
    for (RecordCursor rows = jobs; !rows.isEOF(); rows.moveNext()) {
        const qint64 job = rows.value(0).toLongLong();
        const bool settled = rows.value(8).toLongLong() == 4 && rows.value(8).isValid();
        const double takings =
            settled ? rows.value(9).toDouble() + rows.value(10).toDouble() + partsSold.value(job) : 0.0;
        const bool repeat =
            isRepeat(job, rows.value(7).toString(),
                     applianceKeys(rows.readText(3), rows.readText(4), rows.readText(5), rows.readText(6)));
        for (int level = 0; level < 2; ++level) {
            Group& group = groups[level][rows.readText(1 + level).trimmed()];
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
