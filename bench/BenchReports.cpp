/*
 * Times the views of the reports window, each over last month and over last year. For every pair
 * of kind and period it builds a line name and hands the reading work to the caller's callback,
 * which decides how the work is run and measured. A failed read ends the process, so no time is
 * reported for it.
 */
#include "BenchReports.h"

#include "reports/MoneyReport.h"
#include "reports/ShopReport.h"

#include <cstdio>
#include <cstdlib>

namespace qinghe::bench {

void benchReports(ShopDatabase& db, const QDate& today, const ReportLine& line)
{
    const QDate lastYear(today.year() - 1, 1, 1);
    const std::pair<const char*, ReportPeriod> periods[] = {{"month", ReportPeriod::lastMonth(today)},
                                                            {"year", ReportPeriod::yearOf(lastYear)}};
    for (ReportKind kind : {ReportKind::Money, ReportKind::Technicians, ReportKind::Appliances, ReportKind::Faults,
                            ReportKind::Age, ReportKind::Parts}) {
        for (const auto& [span, period] : periods) {
            const QString name = QStringLiteral("report_%1_%2").arg(reportKindName(kind), QString::fromLatin1(span));
            // The work holds references to name and today, and name lives for one pass of the
            // loop, so the callback must run the work before it returns and not store it.
            line(name, [&db, kind, period, &today, &name] {
                // The window's money view draws its bars from the months' figures beside the table.
                const bool read =
                    shopReport(db, kind, period, today) && (kind != ReportKind::Money || moneyByMonth(db, period));
                if (!read) {
                    std::fprintf(stderr, "qinghe-bench: %s could not be read\n", qPrintable(name));
                    std::exit(1);
                }
            });
        }
    }
    std::printf("#   report_*: each view of the reports window for last month and last year, as it reads them\n");
}

} // namespace qinghe::bench
