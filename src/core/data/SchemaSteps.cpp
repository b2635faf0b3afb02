#include "data/SchemaSteps.h"

#include "data/HistorySchema.h"
#include "data/Schema.h"
#include "data/SchemaKeys.h"
#include "data/ServerChanges.h"

namespace qinghe {

const std::vector<SchemaStep>& schemaSteps()
{
    static const std::vector<SchemaStep> steps{
        // The unfinished jobs by appointment: today's reminders count and list them from this small
        // index alone, however many finished jobs the shop's history holds.
        {QStringLiteral(
             "CREATE INDEX IF NOT EXISTS 维修业务_未完成预约 ON 维修业务 (预约时间, 维修状态) WHERE 维修状态<>4"),
         {}},
        {uniqueKeysStep(), {}, true},
        jobHistoryStep(),
        // The reports read a period's jobs by completion day (what was settled) and by intake day
        // (what came in) as ranges of these indexes, however long the shop's history.
        {QStringLiteral("CREATE INDEX IF NOT EXISTS 维修业务_完成时间 ON 维修业务 (完成时间);\n"
                        "CREATE INDEX IF NOT EXISTS 维修业务_接修日期 ON 维修业务 (接修日期)"),
         {}},
        // The counters of a server shop hear of each other's changes; a file shop has one program.
        {QStringLiteral("SELECT 1"), announcementStatements()},
    };
    return steps;
}

int currentSchemaVersion() { return int(schemaSteps().size()) + 1; }

} // namespace qinghe
