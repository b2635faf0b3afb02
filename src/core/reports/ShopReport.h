#pragma once

#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <QDate>

#include <optional>

namespace qinghe {

class ShopDatabase;

// The views of the reports, by the names the admin tool's report command takes.
enum class ReportKind { Money, Technicians, Appliances, Faults, Age, Parts };

std::optional<ReportKind> reportKindOf(const QString& name);
QString reportKindName(ReportKind kind);
// The view's caption: 收支, 维修人员, …
QString reportKindCaption(ReportKind kind);

// One view of a period; the open jobs' ages are as of `today` whatever the period. Nothing when a
// statement failed.
std::optional<ReportTable> shopReport(ShopDatabase& db, ReportKind kind, const ReportPeriod& period,
                                      const QDate& today);

// The table as CSV: the header row first, the cells in their written form, CR LF after each row.
QString reportCsv(const ReportTable& table);
// The table for a terminal: columns lined up (a Chinese character is two columns wide), the notes below.
QString reportText(const ReportTable& table);

} // namespace qinghe
