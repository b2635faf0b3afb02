#pragma once

#include "data/SchemaSteps.h"

namespace qinghe {

// A job's history (业务记录: one line per event, kept when the job is cancelled), the repair warranty's
// end date of each settled job (保修), and the indexes that find a returning customer's earlier jobs by
// phone, mobile or serial number. Jobs settled before the warranty existed get the default 90 days.
SchemaStep jobHistoryStep();

} // namespace qinghe
