/*
 * Counts a table's rows and digests them with SHA-256, so that copies of a table on two engines
 * can be compared. serverTableLayout asks the server's catalogue which columns to read, how each
 * one reads and what orders the rows. tallyTable passes a layout to readInKeyOrder, which fetches
 * page after page; TableDigest::add takes each page, turns its values into tagged text with
 * canonical and feeds one running hash. Row and column order are part of the digest, so two
 * tallies compare only when read by matching layouts. A TableDigest refers to its layout without
 * copying it, so the layout must outlive it.
 */
#include "data/TableDigest.h"

#include "data/PgConnection.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <limits>

namespace qinghe {

namespace {

// Limits how many rows one query brings back. The digest does not depend on it, because the hash
// runs on across pages.
constexpr int kTallyPageRows = 5000;

ColumnForm formOfServerType(const QString& type)
{
    // A boolean counts as a whole number, so a QVariant holding true becomes "I1".
    if (type == u"bigint" || type == u"integer" || type == u"smallint" || type == u"boolean")
        return ColumnForm::Integer;
    if (type == u"numeric" || type == u"double precision" || type == u"real")
        return ColumnForm::Decimal;
    // The catalogue spells these types out, as in "timestamp without time zone", so only the
    // beginning is compared.
    if (type.startsWith(QStringLiteral("timestamp")) || type == u"date")
        return ColumnForm::DateTime;
    return ColumnForm::Text;
}

// Digits at text[from, from + count) as a number; -1 when any is not a digit.
int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        // isDigit() also accepts the digits of other scripts, which the subtraction below would
        // turn into wrong values; the comparison with '9' keeps those out.
        if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > '9')
            return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

// A stored date-time as the program reads it (parseSqlDateTime): "yyyy-MM-dd HH:mm:ss", else the date
// of its first ten characters at midnight; empty when it reads as no date. Parsed by hand: a
// QDateTime in local time looks up the time zone on every call, which a million rows feel.
QByteArray canonicalDateTime(const QString& text)
{
    const auto dateAt = [&text] {
        if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
            return QDate();
        return QDate(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    };
    const QDate date = dateAt();
    if (!date.isValid())
        return {};
    // Only the exact 19-character form keeps its time. "2012-03-17 15:26:00.5" has 21 characters
    // and becomes "2012-03-17 00:00:00", the same fallback parseSqlDateTime takes.
    if (text.size() == 19 && text[10] == u' ' && text[13] == u':' && text[16] == u':') {
        if (QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)).isValid())
            return text.toUtf8();
    }
    return text.left(10).toUtf8() + " 00:00:00";
}

} // namespace

QString quotedName(const QString& name)
{
    // Names are pasted into the SQL text and cannot be bound as parameters, so a quote inside one
    // is doubled: a"b becomes "a""b".
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The leading letter keeps values of different kinds apart: NULL is "N", an empty text "T", the
// number 12 "I12" and the text 12 "T12".
QByteArray TableDigest::canonical(const QVariant& value, ColumnForm form)
{
    if (!value.isValid() || value.isNull())
        return QByteArrayLiteral("N");
    bool ok = false;
    switch (form) {
    case ColumnForm::Integer: {
        const qint64 whole = value.toLongLong(&ok);
        // Converting a double to a whole number rounds it, so the result is compared with the
        // original: 12.0 gives "I12", while 2.5 fails the test and is taken as text, "T2.5".
        if (ok && (value.typeId() != QMetaType::Double || double(whole) == value.toDouble()))
            return 'I' + QByteArray::number(whole);
        break;
    }
    case ColumnForm::Decimal: {
        const double d = value.toDouble(&ok);
        // Going through double drops differences of spelling: "0.10" and 0.1 both give "D0.1".
        if (ok)
            return 'D' + QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case ColumnForm::DateTime:
        if (const QByteArray when = canonicalDateTime(value.toString()); !when.isEmpty())
            return 'W' + when;
        break;
    case ColumnForm::Text:
        break;
    }
    // A value that does not read as its column's kind is taken as it is stored.
    return 'T' + value.toString().toUtf8();
}

// Values are matched to forms by position, so the cursor must hold the layout's columns in the
// layout's order. The cursor is left past its last row.
void TableDigest::add(RecordCursor& rows)
{
    for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
        for (int c = 0; c < int(layout_.forms.size()); ++c) {
            hash_.addData(canonical(rows.value(c), layout_.forms[size_t(c)]));
            // The separators mark where a value and a row end. Without them the rows ("aT", "b")
            // and ("a", "Tb") would both feed "TaTTb" to the hash.
            hash_.addData(QByteArrayView("\x1f", 1));
        }
        hash_.addData(QByteArrayView("\x1e", 1));
        ++tally_.rows;
    }
}

TableTally TableDigest::result() const
{
    TableTally tally = tally_;
    tally.digest = hash_.result().toHex();
    return tally;
}

// Gives nothing when a query fails, when the current schema has no such table, or when the table
// has no rowid column, even if it has a key of its own.
std::optional<TableLayout> serverTableLayout(PgConnection& connection, const QString& table)
{
    RecordCursor columns = connection.query(
        QStringLiteral("SELECT column_name::text, data_type::text FROM information_schema.columns WHERE table_schema "
                       "= current_schema() AND table_name = ? AND is_generated = 'NEVER' ORDER BY ordinal_position"),
        {table});
    if (columns.failed() || columns.isEOF())
        return std::nullopt;
    // WITH ORDINALITY numbers the columns as the index lists them. A key on (b, a) comes back as
    // b, a even when a stands first in the table.
    RecordCursor primary = connection.query(
        QStringLiteral(
            "SELECT a.attname::text FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
            "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) JOIN "
            "pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
            "WHERE i.indisprimary AND c.relname = ? AND pg_catalog.pg_table_is_visible(c.oid) ORDER BY k.n"),
        {table});
    // No rows is not a failure here: a table without a primary key is ordered by rowid.
    if (primary.failed())
        return std::nullopt;
    QStringList key;
    for (; !primary.isEOF(); primary.moveNext())
        key << primary.readFirstColumn();
    // A table keyed by columns of its own keeps its order by them on both engines; its rowid is the
    // server's alone and is given anew.
    const bool byRowid = key.isEmpty() || key == QStringList{QStringLiteral("rowid")};
    TableLayout layout{table, {}, {}, byRowid ? QStringList{} : key};
    if (byRowid) {
        layout.columns << QStringLiteral("rowid");
        layout.forms.push_back(ColumnForm::Integer);
    }
    bool keyed = false;
    for (; !columns.isEOF(); columns.moveNext()) {
        const QString name = columns.readString(QStringLiteral("column_name"));
        // Under a rowid order the column is already first in the layout and must not be read
        // twice; under a key of its own it stays out, so numbers given anew do not change the
        // digest.
        if (name == u"rowid") {
            keyed = true;
            continue;
        }
        layout.columns << name;
        layout.forms.push_back(formOfServerType(columns.readString(QStringLiteral("data_type"))));
    }
    if (!keyed)
        return std::nullopt;
    return layout;
}

// Each key column must also be among the layout's columns, because the next page's starting point
// is read from the rows themselves. `pageRows` must be above zero: with a limit of 0 the first
// query finds nothing and the table passes for empty.
bool readInKeyOrder(Connection& connection, const QString& table, const TableLayout& layout, int pageRows,
                    const std::function<bool(RecordCursor&)>& page)
{
    QStringList columns;
    for (const QString& column : layout.columns)
        columns << quotedName(column);
    const QStringList key = layout.keyedByRowid() ? QStringList{QStringLiteral("rowid")} : layout.key;
    QStringList keyColumns;
    std::vector<int> keyAt;
    for (const QString& column : key) {
        keyColumns << quotedName(column);
        keyAt.push_back(int(layout.columns.indexOf(column)));
    }
    // Keyset paging: each page starts after the last key of the one before, so no page is read twice
    // and no table is ever read whole.
    const QString order = keyColumns.join(u',');
    const QString first = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT %4")
                              .arg(columns.join(u','), quotedName(table), order)
                              .arg(pageRows);
    // The row comparison goes column by column: after the key (3, 7) come (3, 8) and then (4, 1).
    // The key must be unique, or rows sharing the last key of a page would be skipped.
    const QString next =
        QStringLiteral("SELECT %1 FROM %2 WHERE (%3) > (%4) ORDER BY %3 LIMIT %5")
            .arg(columns.join(u','), quotedName(table), order, QStringList(key.size(), QStringLiteral("?")).join(u','))
            .arg(pageRows);
    QVariantList after;
    for (;;) {
        RecordCursor rows = after.isEmpty() ? connection.query(first) : connection.query(next, after);
        if (rows.failed())
            return false;
        // Reached by an empty table, or when the row count is a multiple of the page size: 10000
        // rows in pages of 5000 take a third, empty query. `page` is not called for it.
        if (rows.rowCount() == 0)
            return true;
        if (!page(rows))
            return false;
        // A short page is the last one, so 5001 rows in pages of 5000 end after two queries.
        if (rows.rowCount() < pageRows)
            return true;
        // `page` may have moved the cursor anywhere (add runs it past the end), so it is set on
        // the last row before the key is taken.
        rows.moveLast();
        after.clear();
        for (const int at : keyAt)
            after << rows.value(at);
    }
}

std::optional<TableTally> tallyTable(Connection& connection, const QString& table, const TableLayout& layout)
{
    TableDigest digest(layout);
    // The callback never stops the reading, so false can only mean a failed read, and the partial
    // count is dropped.
    if (!readInKeyOrder(connection, table, layout, kTallyPageRows, [&](RecordCursor& rows) {
            digest.add(rows);
            return true;
        }))
        return std::nullopt;
    return digest.result();
}

} // namespace qinghe
