#pragma once

#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <optional>

namespace qinghe {

class ShopDatabase;

// The jobs taken in during the period, counted per brand and per appliance (Appliances) or per
// reported fault and per cause found (Faults): the jobs, the takings of those settled, and the repeat
// repairs among them. A job is a repeat when the same appliance came back within 90 days of a repair
// completed on it: the same serial number, or the same telephone and the same kind of appliance.
enum class JobGrouping { Appliances, Faults };
std::optional<ReportTable> jobGroupReport(ShopDatabase& db, const ReportPeriod& period, JobGrouping grouping);

// How many days after a completed repair a job counts as the same appliance coming back.
constexpr int kRepeatDays = 90;

} // namespace qinghe
