#pragma once

#include "reports/ReportTable.h"

#include <QDate>

#include <optional>

namespace qinghe {

class ShopDatabase;

// The unfinished jobs as of today by days since intake (0–3, 4–7, 8–30, over 30; a job without an
// intake date counts as over 30) and by status, with totals. Every count carries the job board's list
// of exactly those jobs (ReportTable::jobLists).
std::optional<ReportTable> ageReport(ShopDatabase& db, const QDate& today);

} // namespace qinghe
