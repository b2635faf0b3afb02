/*
 * Builds the per-technician table from three grouped queries: jobs completed in the period, the
 * parts charged on those jobs, and the jobs unfinished now. The results are merged in memory by
 * trimmed name, so a technician found in just one of them still gets a row. Sorting and the money
 * conversion come last, once the sums are complete.
 */
#include "reports/TechnicianReport.h"

#include "data/ShopDatabase.h"
#include "reports/ReportSql.h"

#include <QHash>

#include <algorithm>

namespace qinghe {

namespace {

struct Technician {
    qint64 completed = 0;
    double fees = 0;
    double sold = 0;
    double cost = 0;
    double days = 0;
    qint64 timed = 0; // jobs with both dates, for the average
    qint64 open = 0;
};

} // namespace

std::optional<ReportTable> technicianReport(ShopDatabase& db, const ReportPeriod& period)
{
    // These two fill the two placeholders of the condition below; a completion time equal to
    // next() is left out.
    const QVariantList range{period.first(), period.next()};
    // The unary + keeps SQLite from choosing an index on the status column, so the time range can
    // drive the search.
    const QString settled = QStringLiteral(" where j.完成时间 >= ? and j.完成时间 < ? and +j.维修状态 = 4");
    // The left join keeps jobs that have no fee row, and total() gives 0 for them where sum()
    // would give null.
    const RecordCursor jobs =
        db.query(QStringLiteral("select j.维修人员, count(*), total(f.维修费) + total(f.服务费), total(%1), count(%1) "
                                "from 维修业务 j left join 费用 f on f.业务编号 = j.业务编号")
                         .arg(daysBetween(db.engine(), QStringLiteral("j.接修日期"), QStringLiteral("j.完成时间"))) +
                     settled + QStringLiteral(" group by j.维修人员"),
                 range);
    // Parts are summed apart from the fees: joined into the first query, a job with three parts
    // would be counted three times.
    const RecordCursor parts =
        db.query(QStringLiteral("select j.维修人员, total(p.总汇), total(p.进货价 * p.数量) from 维修业务 j "
                                "join 检修配件 p on p.业务编号 = j.业务编号") +
                     settled + QStringLiteral(" and p.扣除 = 1 group by j.维修人员"),
                 range);
    const RecordCursor open = db.query(
        QStringLiteral("select 维修人员, count(*) from 维修业务 where 维修状态 in (0, 1, 2, 3) group by 维修人员"));
    if (jobs.failed() || parts.failed() || open.failed())
        return std::nullopt;

    QHash<QString, Technician> byName;
    for (RecordCursor rows = jobs; !rows.isEOF(); rows.moveNext()) {
        // Added, not assigned, since two groups whose names differ only in outer blanks meet in
        // one entry here.
        Technician& t = byName[rows.readText(0).trimmed()];
        t.completed += rows.value(1).toLongLong();
        t.fees += rows.value(2).toDouble();
        t.days += rows.value(3).toDouble();
        t.timed += rows.value(4).toLongLong();
    }
    for (RecordCursor rows = parts; !rows.isEOF(); rows.moveNext()) {
        Technician& t = byName[rows.readText(0).trimmed()];
        t.sold += rows.value(1).toDouble();
        t.cost += rows.value(2).toDouble();
    }
    for (RecordCursor rows = open; !rows.isEOF(); rows.moveNext())
        byName[rows.readText(0).trimmed()].open += rows.value(1).toLongLong();

    QStringList names = byName.keys();
    // The name settles ties, because the keys of a QHash come in no fixed order.
    std::sort(names.begin(), names.end(), [&byName](const QString& a, const QString& b) {
        const Technician& x = byName[a];
        const Technician& y = byName[b];
        if (x.completed != y.completed)
            return x.completed > y.completed;
        if (x.open != y.open)
            return x.open > y.open;
        return a < b;
    });

    ReportTable table;
    table.title = QStringLiteral("维修人员统计 ") + period.text();
    table.columns = {
        {QStringLiteral("维修人员"), ReportColumnKind::Text}, {QStringLiteral("完成业务"), ReportColumnKind::Count},
        {QStringLiteral("营业额"), ReportColumnKind::Money},  {QStringLiteral("配件成本"), ReportColumnKind::Money},
        {QStringLiteral("毛利"), ReportColumnKind::Money},    {QStringLiteral("平均天数"), ReportColumnKind::Days},
        {QStringLiteral("未完成"), ReportColumnKind::Count}};
    for (const QString& name : names) {
        const Technician& t = byName[name];
        // Both amounts are converted before the subtraction, so the margin equals the two shown
        // figures exactly.
        const qint64 takings = toFen(t.fees + t.sold);
        const qint64 cost = toFen(t.cost);
        table.rows.push_back({nameLabel(name), t.completed, takings, cost, takings - cost,
                              t.timed > 0 ? QVariant(t.days / double(t.timed)) : QVariant(), t.open});
    }
    table.notes << QStringLiteral("完成业务、营业额与成本按完成时间计入本期；未完成为今天仍未完成的业务。");
    return table;
}

} // namespace qinghe
