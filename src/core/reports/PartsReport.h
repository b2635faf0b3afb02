#pragma once

#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <optional>

namespace qinghe {

class ShopDatabase;

// Every part in stock, the most used in the period first (the quantities of the lines taken out of
// stock by the jobs settled in the period), with its stock, alarm level, stock value at purchase price
// and whether it is below its alarm level; a last row 合计 adds up the use and the stock value.
std::optional<ReportTable> partsReport(ShopDatabase& db, const ReportPeriod& period);

} // namespace qinghe
