#pragma once

#include <QByteArray>
#include <QString>

namespace qinghe {

// The program's statements in the server's dialect. They are written once for both engines; what
// the server reads otherwise is turned here, outside string literals and quoted names:
// - "?" placeholders become $1, $2, …;
// - SQLite's [column] becomes "column";
// - `x like ?` becomes `(x)::text ilike ?`: the file engine's like ignores ASCII case and compares a
//   number column by its digits, and so does this (the trigram indexes answer ilike as well);
// - `insert or ignore` becomes `insert … on conflict do nothing`;
// - an insert returns the key of its row (the file engine's last insert key);
// - a `select *` of one table without an order reads in insertion order (order by rowid), which the
//   file engine gives by its own physical order and the server does not.
struct PgStatement {
    QByteArray text;
    int placeholders = 0;
    bool returnsKey = false; // an insert: its rows' keys come back as its result
};

class PgDialect {
public:
    static PgStatement translate(const QString& sql);
    // A list's statement for a stream of keys: `select rowid, * …` reads only the key column.
    static QString keysOnly(const QString& sql);
};

} // namespace qinghe
