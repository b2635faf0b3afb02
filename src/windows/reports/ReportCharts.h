#pragma once

#include "reports/MoneyReport.h"
#include "reports/ReportPeriod.h"
#include "reports/ShopReport.h"

#include <vector>

class QChart;

namespace qinghe {

// The chart above each view's table, made from the same figures as the table.
QChart* reportChart(ReportKind kind, const ReportTable& table);
// The money view's chart: takings, margin and profit by month of the period, as bars.
QChart* moneyChart(const std::vector<MoneyFigures>& months, const ReportPeriod& period);

} // namespace qinghe
