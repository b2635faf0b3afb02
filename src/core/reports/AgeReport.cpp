/*
 * Builds a table of unfinished jobs by days since intake and by status, with totals both ways. One
 * grouped query fills the cells; each cell also gets a ListStatement that selects the same jobs,
 * built from a status and a band condition. The query and those conditions state the band limits
 * separately, so they must change together or a list would not match its number.
 */
#include "reports/AgeReport.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "reports/ReportPeriod.h"

namespace qinghe {

namespace {

constexpr int kStatuses = 4; // 0 等待处理 … 3 等待取机: every status short of completed
constexpr int kBands = 4;

// Band b holds the jobs taken in on or after its first day and before the next band's.
Condition bandCondition(int band, const QDate& today)
{
    // Days back to the first day of each band. The last band has no first day: its −1 is a filler,
    // and the `since` made from it is not used.
    const int newest[kBands] = {3, 7, 30, -1};
    const QString since = sqlDate(today.addDays(-newest[band]));
    switch (band) {
    case 0:
        return Condition::test(QStringLiteral("接修日期 >= ?"), {since});
    case kBands - 1:
        // A job without an intake date falls to the else branch of the counting query, so the list
        // of the oldest band must take NULL as well.
        return Condition::test(QStringLiteral("(接修日期 < ? or 接修日期 is null)"), {sqlDate(today.addDays(-30))});
    default:
        // With today March 20, band 1 runs from March 13 up to but not including March 17: jobs 4
        // to 7 days old.
        return Condition::test(QStringLiteral("接修日期 >= ? and 接修日期 < ?"),
                               {since, sqlDate(today.addDays(-newest[band - 1]))});
    }
}

Condition statusCondition(int status)
{
    if (status < 0)
        return Condition::test(QStringLiteral("维修状态 in (0, 1, 2, 3)"));
    return Condition::test(QStringLiteral("维修状态 = %1").arg(status));
}

} // namespace

std::optional<ReportTable> ageReport(ShopDatabase& db, const QDate& today)
{
    ReportTable table;
    table.title = QStringLiteral("未完成业务 截至") + ReportPeriod::day(today).text();
    table.columns = {{QStringLiteral("接修天数"), ReportColumnKind::Text}};
    const char* statuses[kStatuses] = {"等待处理", "正在处理", "已派工", "等待取机"};
    for (const char* status : statuses)
        table.columns.push_back({QString::fromUtf8(status), ReportColumnKind::Count});
    table.columns.push_back({QStringLiteral("合计"), ReportColumnKind::Count});
    const char* bands[kBands + 1] = {"0-3天", "4-7天", "8-30天", "30天以上", "合计"};

    // One pass over the unfinished jobs, each counted in its band and status.
    const QDate d3 = today.addDays(-3), d7 = today.addDays(-7), d30 = today.addDays(-30);
    // The case takes the first limit that fits, so each branch needs only its lower bound.
    const RecordCursor counts =
        db.query(QStringLiteral("select 维修状态, case when 接修日期 >= ? then 0 when 接修日期 >= ? then 1 "
                                "when 接修日期 >= ? then 2 else 3 end, count(*) from 维修业务 "
                                "where 维修状态 in (0, 1, 2, 3) group by 1, 2"),
                 {sqlDate(d3), sqlDate(d7), sqlDate(d30)});
    // A failed query gives no report rather than a table of zeros.
    if (counts.failed())
        return std::nullopt;
    // The extra row and column hold the totals.
    qint64 cells[kBands + 1][kStatuses + 1] = {};
    for (RecordCursor rows = counts; !rows.isEOF(); rows.moveNext()) {
        const int status = int(rows.value(0).toLongLong());
        const int band = int(rows.value(1).toLongLong());
        if (status < 0 || status >= kStatuses || band < 0 || band >= kBands)
            continue;
        const qint64 n = rows.value(2).toLongLong();
        // A group of 5 jobs in band 1 with status 2 adds 5 to cells [1][2], [1][4], [4][2] and
        // [4][4].
        cells[band][status] += n;
        cells[band][kStatuses] += n;
        cells[kBands][status] += n;
        cells[kBands][kStatuses] += n;
    }
    for (int band = 0; band <= kBands; ++band) {
        std::vector<QVariant> row{QString::fromUtf8(bands[band])};
        for (int status = 0; status <= kStatuses; ++status) {
            row.emplace_back(cells[band][status]);
            Condition which = statusCondition(status < kStatuses ? status : -1);
            // The total row keeps the status condition alone, so it spans all bands.
            if (band < kBands)
                which &= bandCondition(band, today);
            // The key is the row and the table column; column 0 holds the band's name, hence the +
            // 1.
            table.jobLists[{band, status + 1}] = {schema::Jobs::table, which, QString()};
        }
        table.rows.push_back(std::move(row));
    }
    table.notes << QStringLiteral("按今天计算，与所选期间无关；双击数字在维修检测中列出这些业务。");
    return table;
}

} // namespace qinghe
