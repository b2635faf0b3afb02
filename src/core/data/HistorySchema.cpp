/*
 * Builds one schema step in two forms, for the file engine and for the server. Tables and indexes
 * are written once and translated for the server, while the warranty fill is written twice because
 * the date arithmetic differs. The fill comes last, since it inserts into a table the step
 * creates.
 */
#include "data/HistorySchema.h"

#include "data/PgSchema.h"

namespace qinghe {

namespace {

const char* const kTables = R"(
CREATE TABLE IF NOT EXISTS 业务记录 (
    业务编号 INTEGER,
    时间 DATETIME,
    用户 TEXT,
    事件 TEXT,
    内容 TEXT,
    快照 TEXT,
    编号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX IF NOT EXISTS 业务记录_业务编号 ON 业务记录 (业务编号, 编号);
CREATE TABLE IF NOT EXISTS 保修 (
    业务编号 INTEGER,
    保修截止 DATETIME
);
CREATE UNIQUE INDEX IF NOT EXISTS 保修_业务编号 ON 保修 (业务编号);
CREATE INDEX IF NOT EXISTS 保修_保修截止 ON 保修 (保修截止, 业务编号);
CREATE INDEX IF NOT EXISTS 维修业务_联系电话 ON 维修业务 (联系电话);
CREATE INDEX IF NOT EXISTS 维修业务_手机 ON 维修业务 (手机);
CREATE INDEX IF NOT EXISTS 维修业务_序列号 ON 维修业务 (序列号)
)";

// Grouping gives one row per 业务编号, as the unique index demands, counted from the latest 完成时间.
// Finished on 1 March at 15:30, a job is covered until 30 May 00:00:00.
const char* const kFileWarranties =
    "INSERT INTO 保修 (业务编号, 保修截止) SELECT 业务编号, date(max(完成时间), '+90 days') || ' 00:00:00' "
    "FROM 维修业务 j WHERE 维修状态=4 AND 完成时间 IS NOT NULL AND 业务编号 IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM 保修 w WHERE w.业务编号=j.业务编号) GROUP BY 业务编号";

// The cast to date drops the time of day, so adding 90 counts whole days and the result is
// midnight, as in the file's form.
const char* const kServerWarranties =
    "INSERT INTO 保修 (业务编号, 保修截止) SELECT 业务编号, (max(完成时间)::date + 90)::timestamp(0) "
    "FROM 维修业务 j WHERE 维修状态=4 AND 完成时间 IS NOT NULL AND 业务编号 IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM 保修 w WHERE w.业务编号=j.业务编号) GROUP BY 业务编号";

} // namespace

SchemaStep jobHistoryStep()
{
    const QString tables = QString::fromUtf8(kTables).trimmed();
    return {tables + QStringLiteral(";\n") + QString::fromUtf8(kFileWarranties),
            PgSchema::serverForm(tables) + QStringLiteral(";\n") + QString::fromUtf8(kServerWarranties)};
}

} // namespace qinghe
