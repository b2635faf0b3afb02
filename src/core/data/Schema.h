#pragma once

namespace qinghe {

// The shop database's tables and indexes (src/data/schema.sql, compiled in).
const char* schemaSql();
// The schema version kept in PRAGMA user_version: schema.sql makes version 1, and each later
// version is one step (ShopDatabase applies them on opening and after creating).
int latestSchemaVersion();

} // namespace qinghe
