#pragma once

#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <optional>

namespace qinghe {

class ShopDatabase;

// Per technician (维修人员): the jobs they completed in the period with the takings, parts cost and
// margin of those jobs and the average days from intake to completion, and how many of their jobs are
// unfinished today. Busiest first; a job without a technician is counted under "（未指定）".
std::optional<ReportTable> technicianReport(ShopDatabase& db, const ReportPeriod& period);

} // namespace qinghe
