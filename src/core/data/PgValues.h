#pragma once

#include "data/RecordCursor.h"

#include <QByteArray>
#include <QVariantList>

#include <postgres_ext.h>

#include <vector>

struct pg_result;

namespace qinghe {

// The server's type numbers of the values the shop stores (pg_type's oids, fixed since long ago).
namespace pgtype {
constexpr Oid boolean = 16, bytea = 17, int8 = 20, int2 = 21, int4 = 23, text = 25, oid = 26, float4 = 700,
              float8 = 701, unknown = 705, date = 1082, timestamp = 1114, timestamptz = 1184, numeric = 1700;
} // namespace pgtype

// The values of one statement as libpq sends them: each in the text form the server reads for the
// type it inferred for its placeholder. What the file engine would compare or store by its type
// affinity is converted the same way: a number typed as text is a number, a text that is no number
// where one is expected is NULL (it matches nothing, as on the file), and a fraction compared with a
// whole-number column asks for its placeholder to be prepared as numeric (see `widen`).
struct PgParameters {
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<int> widen; // placeholders (0-based) that must be prepared as numeric
    // A text holding a NUL character: the server stores no such text (libpq would cut it there), so
    // the statement is refused rather than run with the text cut short.
    bool textWithNul = false;
    int count() const { return int(values.size()); }
};
PgParameters bindParameters(const QVariantList& values, const std::vector<Oid>& types);

// Fills the cursor with the result's columns and rows in the file engine's typed values: whole
// numbers as integers, numeric and floating columns as reals, texts and date-times as their text
// (a table's date-time column read in the shop's date form), bytea as a blob.
void appendResult(RecordCursor& cursor, const pg_result* result);

} // namespace qinghe
