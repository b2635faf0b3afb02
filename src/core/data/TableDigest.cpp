#include "data/TableDigest.h"

#include "data/PgConnection.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <limits>

namespace qinghe {

namespace {

constexpr int kTallyPageRows = 5000;

ColumnForm formOfServerType(const QString& type)
{
    if (type == u"bigint" || type == u"integer" || type == u"smallint" || type == u"boolean")
        return ColumnForm::Integer;
    if (type == u"numeric" || type == u"double precision" || type == u"real")
        return ColumnForm::Decimal;
    if (type.startsWith(QStringLiteral("timestamp")) || type == u"date")
        return ColumnForm::DateTime;
    return ColumnForm::Text;
}

// Digits at text[from, from + count) as a number; -1 when any is not a digit.
int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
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
    if (text.size() == 19 && text[10] == u' ' && text[13] == u':' && text[16] == u':') {
        if (QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)).isValid())
            return text.toUtf8();
    }
    return text.left(10).toUtf8() + " 00:00:00";
}

} // namespace

QString quotedName(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QByteArray TableDigest::canonical(const QVariant& value, ColumnForm form)
{
    if (!value.isValid() || value.isNull())
        return QByteArrayLiteral("N");
    bool ok = false;
    switch (form) {
    case ColumnForm::Integer: {
        const qint64 whole = value.toLongLong(&ok);
        if (ok && (value.typeId() != QMetaType::Double || double(whole) == value.toDouble()))
            return 'I' + QByteArray::number(whole);
        break;
    }
    case ColumnForm::Decimal: {
        const double d = value.toDouble(&ok);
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

void TableDigest::add(RecordCursor& rows)
{
    for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
        for (int c = 0; c < int(layout_.forms.size()); ++c) {
            hash_.addData(canonical(rows.value(c), layout_.forms[size_t(c)]));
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

std::optional<TableLayout> serverTableLayout(PgConnection& connection, const QString& table)
{
    RecordCursor columns = connection.query(
        QStringLiteral("SELECT column_name::text, data_type::text FROM information_schema.columns WHERE table_schema "
                       "= current_schema() AND table_name = ? AND is_generated = 'NEVER' ORDER BY ordinal_position"),
        {table});
    if (columns.failed() || columns.isEOF())
        return std::nullopt;
    TableLayout layout{table, {QStringLiteral("rowid")}, {ColumnForm::Integer}};
    bool keyed = false;
    for (; !columns.isEOF(); columns.moveNext()) {
        const QString name = columns.readString(QStringLiteral("column_name"));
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

bool readInKeyOrder(Connection& connection, const QString& table, const TableLayout& layout, int pageRows,
                    const std::function<bool(RecordCursor&)>& page)
{
    QStringList columns;
    for (const QString& column : layout.columns)
        columns << quotedName(column);
    // Keyset paging: each page starts after the last key of the one before, so no page is read twice
    // and no table is ever read whole.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                            .arg(columns.join(u','), quotedName(table))
                            .arg(pageRows);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        RecordCursor rows = connection.query(sql, {after});
        if (rows.failed())
            return false;
        if (rows.rowCount() == 0)
            return true;
        if (!page(rows))
            return false;
        if (rows.rowCount() < pageRows)
            return true;
        rows.moveLast();
        after = rows.value(0).toLongLong();
    }
}

std::optional<TableTally> tallyTable(Connection& connection, const QString& table, const TableLayout& layout)
{
    TableDigest digest(layout);
    if (!readInKeyOrder(connection, table, layout, kTallyPageRows, [&](RecordCursor& rows) {
            digest.add(rows);
            return true;
        }))
        return std::nullopt;
    return digest.result();
}

} // namespace qinghe
