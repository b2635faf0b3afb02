/*
 * Builds calendar periods, gives their bounds for the queries, writes them out and cuts them into
 * months.
 */
#include "reports/ReportPeriod.h"

#include "data/TextForms.h"

namespace qinghe {

ReportPeriod ReportPeriod::monthOf(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    // Stepping back from the next month's first day finds the length of the month: any day in
    // February 2024 gives the 1st to the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

ReportPeriod ReportPeriod::yearOf(const QDate& date) { return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)}; }

QString ReportPeriod::first() const { return sqlDate(from); }

// The day after the last one, as an exclusive bound, so that every time of day on the last day is
// still inside.
QString ReportPeriod::next() const { return sqlDate(to.addDays(1)); }

QString ReportPeriod::text() const
{
    const auto day = [](const QDate& d) {
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    };
    return from == to ? day(from) : day(from) + QStringLiteral("至") + day(to);
}

QList<ReportPeriod> ReportPeriod::months() const
{
    QList<ReportPeriod> slices;
    if (!isValid())
        return slices;
    // 15 January to 10 March 2024 gives 15–31 January, 1–29 February and 1–10 March: no gaps, no
    // overlaps.
    for (QDate start = from; start <= to;) {
        const QDate monthEnd = monthOf(start).to;
        slices.append({start, std::min(monthEnd, to)});
        start = monthEnd.addDays(1);
    }
    return slices;
}

} // namespace qinghe
