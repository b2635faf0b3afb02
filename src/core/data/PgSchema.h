#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// The shop's tables on a PostgreSQL server: the file's schema (schema.sql, version 1) with the
// server's types, a key column `rowid` on every table, the shop's date and sum functions, and the
// trigram indexes that answer "contains" searches. The later schema steps follow as on the file.
class PgSchema {
public:
    // The table holding the schema version (the file keeps it in PRAGMA user_version).
    static inline const QString versionTable = QStringLiteral("qinghe_schema_version");

    // Every statement of version 1, ";" separated; needs the pg_trgm extension (extensionStatement()).
    static QString baseStatements();
    static QString extensionStatement() { return QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"); }
    // What a shop's administrator must run when the shop's role may not create the extension.
    static QString extensionMissingMessage(const QString& database);
    // The 17 tables of the shop, as schema.sql names them.
    static QStringList tableNames();
};

} // namespace qinghe
