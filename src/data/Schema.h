#pragma once

namespace qinghe {

// The shop database's tables and indexes (src/data/schema.sql, compiled in).
const char* schemaSql();
// The schema version kept in PRAGMA user_version; migrations step up to it.
constexpr int kSchemaVersion = 1;

} // namespace qinghe
