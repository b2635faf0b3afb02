/*
 * Turns the shop's values into parameters for a libpq statement, and a libpq result back into the
 * typed cells of a RecordCursor. Both directions first sort the server's type numbers into a few
 * families with familyOf(). On the way out, bind() decides how one value goes: as text, as binary
 * bytes, as NULL, or as a request to widen its placeholder; bindParameters() gathers these
 * decisions into parallel arrays. On the way in, appendResult() settles each column's kind and
 * family once, then converts cell by cell.
 */
#include "data/PgValues.h"

#include "data/TextForms.h"

#include <libpq-fe.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace qinghe {

namespace {

enum class Family { Integer, Decimal, DateTime, Boolean, Bytes, Text };

// A type not listed here, such as varchar or a placeholder left as unknown, counts as Text.
Family familyOf(Oid type)
{
    switch (type) {
    case pgtype::int2:
    case pgtype::int4:
    case pgtype::int8:
    case pgtype::oid:
        return Family::Integer;
    case pgtype::float4:
    case pgtype::float8:
    case pgtype::numeric:
        return Family::Decimal;
    case pgtype::date:
    case pgtype::timestamp:
    case pgtype::timestamptz:
        return Family::DateTime;
    case pgtype::boolean:
        return Family::Boolean;
    case pgtype::bytea:
        return Family::Bytes;
    default:
        return Family::Text;
    }
}

// Bool counts as whole, so true reaches a whole-number placeholder as 1.
bool isWhole(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFraction(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// The shortest text that reads back as the same double: 12.5, 0.30000000000000004.
QByteArray decimalText(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// A double stored in a text column reads as the file engine writes it there: 12.0, 12.5.
QByteArray realAsText(double d)
{
    QByteArray text = decimalText(d);
    // 12 becomes 12.0; 1e+30 already reads as a real, and NaN or Infinity must not get a suffix.
    if (std::isfinite(d) && !text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

// The double as a 64-bit integer, or nothing when it has a fraction, is not finite or is too
// large: 12.0 gives 12, 12.5 gives nothing. The limit lies just below 2^63 (about 9.223e18), from
// where the cast would be undefined.
std::optional<qint64> wholeOf(double d)
{
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return qint64(d);
}

// Checks the shape only, with an optional time after the date: 2012-3-7 and 2012-03-17 15:26 pass,
// and so does a month 13, which is left to the server.
bool isDateText(const QString& text)
{
    static const QRegularExpression date(
        QStringLiteral("^\\s*\\d{4}-\\d{1,2}-\\d{1,2}([ T]\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d+)?)?)?\\s*$"));
    return date.match(text).hasMatch();
}

// What bind() made of one value. The default is NULL, so returning {} there means NULL; Widen
// carries no bytes, and bindParameters() supplies them.
struct Bound {
    enum class As { Null, Text, Binary, Widen } as = As::Null;
    QByteArray bytes;
};

// Chooses the form by the placeholder's family first and the value's own type second. A value that
// has no reading in a number or date family becomes NULL, so the comparison matches nothing
// instead of the server refusing the statement.
Bound bind(const QVariant& v, Oid type)
{
    using As = Bound::As;
    if (!v.isValid() || v.isNull())
        return {};
    const Family family = familyOf(type);
    // Byte arrays go out unchanged whatever the family; only a bytea placeholder takes them in
    // binary format.
    if (v.typeId() == QMetaType::QByteArray) {
        if (family == Family::Bytes)
            return {As::Binary, v.toByteArray()};
        return {As::Text, v.toByteArray()};
    }
    switch (family) {
    case Family::Integer:
        if (isWhole(v))
            return {As::Text, QByteArray::number(v.toLongLong())};
        if (isFraction(v)) {
            if (const auto whole = wholeOf(v.toDouble()))
                return {As::Text, QByteArray::number(*whole)};
            // Rounding 12.5 to fit a whole-number column would let it match 12 or 13, so the
            // placeholder has to change instead.
            return {As::Widen, {}};
        }
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const QString text = v.toString().trimmed();
            const qint64 whole = text.toLongLong(&ok);
            if (ok)
                return {As::Text, QByteArray::number(whole)};
            // A text like 12.0 is no integer to toLongLong() but is a whole double, so it goes as
            // 12; 12.5 asks to widen, and abc falls through to NULL.
            const double d = text.toDouble(&ok);
            if (ok)
                return wholeOf(d) ? Bound{As::Text, QByteArray::number(*wholeOf(d))} : Bound{As::Widen, {}};
        }
        return {};
    case Family::Decimal:
        if (isWhole(v))
            return {As::Text, QByteArray::number(v.toLongLong())};
        if (isFraction(v))
            return {As::Text, decimalText(v.toDouble())};
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const QString text = v.toString().trimmed();
            const double d = text.toDouble(&ok);
            if (ok)
                return {As::Text, decimalText(d)};
        }
        return {};
    case Family::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return {As::Text, sqlDate(v.toDate()).toUtf8()};
        if (v.typeId() == QMetaType::QDateTime)
            return {As::Text, sqlDateTime(v.toDateTime()).toUtf8()};
        // Text without the shape of a date ends as NULL below.
        if (v.typeId() == QMetaType::QString && isDateText(v.toString()))
            return {As::Text, v.toString().trimmed().toUtf8()};
        return {};
    case Family::Boolean:
        if (isWhole(v) || isFraction(v))
            return {As::Text, v.toDouble() != 0 ? "t" : "f"};
        return {As::Text, v.toString().toUtf8()};
    case Family::Bytes:
        // Sent as binary so that the server does not read backslashes in the text as bytea
        // escapes.
        return {As::Binary, v.toString().toUtf8()};
    case Family::Text:
        break;
    }
    if (v.typeId() == QMetaType::Bool)
        return {As::Text, v.toBool() ? "1" : "0"};
    if (isWhole(v))
        return {As::Text, QByteArray::number(v.toLongLong())};
    if (isFraction(v))
        return {As::Text, realAsText(v.toDouble())};
    if (v.typeId() == QMetaType::QDate)
        return {As::Text, sqlDate(v.toDate()).toUtf8()};
    if (v.typeId() == QMetaType::QDateTime)
        return {As::Text, sqlDateTime(v.toDateTime()).toUtf8()};
    return {As::Text, v.toString().toUtf8()};
}

// The kind decides how RecordCursor shows a cell. tableColumn is false for a computed column,
// whose dates then stay in the server's text.
RecordCursor::ColumnKind kindOf(Oid type, bool tableColumn)
{
    switch (familyOf(type)) {
    case Family::Integer:
    case Family::Boolean:
        return RecordCursor::ColumnKind::Integer;
    case Family::Decimal:
        return RecordCursor::ColumnKind::Real;
    case Family::DateTime:
        // As on the file, where only a column declared DATETIME reads in the date form.
        return tableColumn ? RecordCursor::ColumnKind::DateTime : RecordCursor::ColumnKind::Other;
    case Family::Text:
        return type == pgtype::text ? RecordCursor::ColumnKind::Text : RecordCursor::ColumnKind::Other;
    case Family::Bytes:
        break;
    }
    return RecordCursor::ColumnKind::Other;
}

} // namespace

// A value beyond the end of `types` is bound as unknown, which means as text. Entry i of data,
// values, lengths and formats belongs to placeholder i.
PgParameters bindParameters(const QVariantList& values, const std::vector<Oid>& types)
{
    PgParameters p;
    std::vector<bool> null;
    for (int i = 0; i < int(values.size()); ++i) {
        const Oid type = i < int(types.size()) ? types[size_t(i)] : pgtype::unknown;
        Bound b = bind(values[i], type);
        if (b.as == Bound::As::Widen) {
            // For 12.5 bound to an int4 in the first placeholder this notes index 0 and sends the
            // text 12.5.
            p.widen.push_back(i);
            // Bound as the number it is once the placeholder is numeric.
            b = {Bound::As::Text, decimalText(values[i].toString().trimmed().toDouble())};
        }
        // Kept apart from the bytes, because an empty text and NULL both have none.
        null.push_back(b.as == Bound::As::Null);
        // Only text form is cut at a NUL; binary values carry their length and may hold one.
        if (b.as == Bound::As::Text && b.bytes.contains('\0'))
            p.textWithNul = true;
        // libpq's format codes: 1 is binary, 0 is text. It uses the lengths for binary values
        // only.
        p.formats.push_back(b.as == Bound::As::Binary ? 1 : 0);
        p.lengths.push_back(int(b.bytes.size()));
        p.data.push_back(std::move(b.bytes));
    }
    // A null pointer is how libpq is told of SQL NULL. The others point into p.data, so those
    // arrays must stay unchanged as long as the pointers are in use.
    for (size_t i = 0; i < p.data.size(); ++i)
        p.values.push_back(null[i] ? nullptr : p.data[i].constData());
    return p;
}

// Expects a result in text format. Rows are added behind those the cursor already has, and the
// position is left alone: finished() is what stands it on the first row.
void appendResult(RecordCursor& cursor, const pg_result* r)
{
    auto* result = const_cast<PGresult*>(r);
    const int columns = PQnfields(result);
    QStringList names;
    std::vector<RecordCursor::ColumnKind> kinds;
    std::vector<Family> families;
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(PQfname(result, c));
        const Oid type = PQftype(result, c);
        // libpq names no source table for a computed column, which gives InvalidOid here.
        kinds.push_back(kindOf(type, PQftable(result, c) != InvalidOid));
        families.push_back(familyOf(type));
    }
    cursor.setColumns(std::move(names), std::move(kinds));
    const int rows = PQntuples(result);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, row, c)) {
                cursor.addNull();
                continue;
            }
            const char* text = PQgetvalue(result, row, c);
            const int length = PQgetlength(result, row, c);
            switch (families[size_t(c)]) {
            case Family::Integer: {
                qint64 value = 0;
                std::from_chars(text, text + length, value);
                cursor.addInteger(value);
                break;
            }
            case Family::Boolean:
                cursor.addInteger(text[0] == 't' ? 1 : 0);
                break;
            case Family::Decimal: {
                // The C form whatever the program's locale: "12.5", "NaN", "-Infinity".
                double value = 0;
                // A numeric with more digits than a double can hold comes back rounded.
                std::from_chars(text, text + length, value);
                cursor.addReal(value);
                break;
            }
            case Family::Bytes: {
                std::size_t size = 0;
                // Allocated by libpq, so it must go back through PQfreemem() once addBlob() has
                // copied it. A null return is stored as an empty blob.
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
                cursor.addBlob(bytes, bytes ? size : 0);
                PQfreemem(bytes);
                break;
            }
            case Family::DateTime:
            case Family::Text:
                cursor.addText(text, std::size_t(length));
                break;
            }
        }
        cursor.endRow();
    }
}

} // namespace qinghe
