/*
 * Holds a query's rows in one flat array of cells, with the bytes of texts and blobs in a shared
 * buffer, and converts them to Qt values only when they are read. Reads by name go through
 * namedColumn() to an index, and reads by index through cellAt(), which answers null outside the
 * result; that null becomes an invalid value or an empty text. The engine calls setColumns() first
 * and then adds cells strictly in column order, since a cell is found by arithmetic alone.
 */
#include "data/RecordCursor.h"

#include "data/DataLog.h"
#include "data/TextForms.h"

namespace qinghe {

// When two columns share a name, as a join can give, the first one wins.
int RecordCursor::columnIndex(const QString& name) const
{
    // SQLite matches column names case-insensitively; so do we.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordCursor::namedColumn(const QString& name) const
{
    const int column = columnIndex(name);
    // A failed query has no columns at all; asking it for one is no mistake of the caller.
    if (column < 0 && !names_.isEmpty()) {
        qCCritical(dataLog).noquote() << "the result has no column" << name << "-- it has" << names_.join(u',');
        Q_ASSERT_X(false, "RecordCursor", "reading a column the result does not have");
    }
    return column;
}

// A NULL cell still gives an empty text, so entry i always belongs to row i.
QStringList RecordCursor::columnTexts(const QString& column) const
{
    const int at = namedColumn(column);
    QStringList texts;
    texts.reserve(rowCount_);
    for (int row = 0; row < rowCount_; ++row)
        texts << textOf(cellAt(row, at), at);
    return texts;
}

void RecordCursor::setColumns(QStringList names, std::vector<ColumnKind> kinds)
{
    names_ = std::move(names);
    kinds_ = std::move(kinds);
}

void RecordCursor::addInteger(qint64 value)
{
    Cell cell;
    cell.type = Cell::Type::Integer;
    cell.integer = value;
    cells_.push_back(cell);
}

void RecordCursor::addReal(double value)
{
    Cell cell;
    cell.type = Cell::Type::Real;
    cell.real = value;
    cells_.push_back(cell);
}

void RecordCursor::addBytes(Cell::Type type, const void* data, std::size_t length)
{
    Cell cell;
    cell.type = type;
    cell.length = std::uint32_t(length);
    // An offset, not a pointer, because appending may move the buffer. With 5 bytes held, adding
    // abc stores offset 5 and length 3.
    cell.offset = bytes_.size();
    bytes_.append(static_cast<const char*>(data), qsizetype(length));
    cells_.push_back(cell);
}

RecordCursor RecordCursor::failedWith(DataFailure failure)
{
    RecordCursor cursor;
    // None would make failed() false and the failure look like an empty result.
    cursor.failure_ = failure == DataFailure::None ? DataFailure::Other : failure;
    return cursor;
}

const RecordCursor::Cell* RecordCursor::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= columnCount())
        return nullptr;
    // With 3 columns, row 2 column 1 is cell 2 * 3 + 1 = 7. A row filled with too few or too many
    // cells would shift every row after it.
    return &cells_[size_t(row) * size_t(names_.size()) + size_t(column)];
}

QString RecordCursor::cellText(const Cell& cell) const
{
    return QString::fromUtf8(bytes_.constData() + cell.offset, qsizetype(cell.length));
}

// NULL, a column out of range and a position at BOF or EOF all give the same invalid QVariant.
QVariant RecordCursor::value(int column) const
{
    const Cell* at = cellAt(position_, column);
    if (!at)
        return {};
    switch (at->type) {
    case Cell::Type::Integer:
        return at->integer;
    case Cell::Type::Real:
        return at->real;
    case Cell::Type::Text:
        return cellText(*at);
    case Cell::Type::Blob:
        return QByteArray(bytes_.constData() + at->offset, qsizetype(at->length));
    case Cell::Type::Null:
        break;
    }
    return {};
}

QVariant RecordCursor::value(const QString& column) const { return value(namedColumn(column)); }

QString RecordCursor::readText(int column) const { return textOf(cellAt(position_, column), column); }

// Expects `column` to be the one `at` was found with: a non-null cell proves the index is in range
// for kinds_.
QString RecordCursor::textOf(const Cell* at, int column) const
{
    if (!at)
        return {};
    switch (at->type) {
    case Cell::Type::Null:
        return {};
    case Cell::Type::Integer:
        return QString::number(at->integer);
    case Cell::Type::Real:
        return numberText(at->real);
    case Cell::Type::Blob:
    case Cell::Type::Text:
        break;
    }
    const QString text = cellText(*at);
    // Only stored text is tried as a date; one that does not parse is shown as it is stored.
    if (at->type == Cell::Type::Text && kinds_[size_t(column)] == ColumnKind::DateTime) {
        const QDateTime dt = parseSqlDateTime(text);
        if (dt.isValid())
            return dateTimeText(dt);
    }
    return text;
}

QString RecordCursor::readText(const QString& column) const { return readText(namedColumn(column)); }

// Unlike readText(), leaves a date-time column in its stored form.
QString RecordCursor::readString(const QString& column) const
{
    const QVariant v = value(column);
    return v.isValid() ? v.toString() : QString();
}

QDateTime RecordCursor::readDateTime(const QString& column) const
{
    const QVariant v = value(column);
    return v.isValid() ? parseSqlDateTime(v.toString()) : QDateTime();
}

} // namespace qinghe
