/*
 * Reads the cells of a query result held in memory, by column number or by name. Names are turned
 * into numbers by namedColumn(), and the text and date readers all go through value(). A column or
 * row outside the result gives an invalid QVariant there, which the readers turn into an empty
 * answer.
 */
#include "data/RecordCursor.h"

#include "data/DataLog.h"
#include "data/TextForms.h"

namespace qinghe {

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

QStringList RecordCursor::columnTexts(const QString& column) const
{
    const int at = namedColumn(column);
    QStringList texts;
    texts.reserve(rowCount_);
    // A copy does the walking, so this cursor keeps its own row.
    RecordCursor walk = *this;
    for (walk.moveFirst(); !walk.isEOF(); walk.moveNext())
        texts << walk.readText(at);
    return texts;
}

QVariant RecordCursor::value(int column) const
{
    if (isBOF() || isEOF() || column < 0 || column >= columnCount())
        return {};
    // Cells lie row after row: with 4 columns, row 2, column 1 is cell 9.
    return cells_[size_t(position_) * names_.size() + size_t(column)];
}

QVariant RecordCursor::value(const QString& column) const { return value(namedColumn(column)); }

QString RecordCursor::readText(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        break;
    }
    // The column is in range here, since value() gave a valid cell. Text that does not parse as a
    // date is returned as stored.
    if (kinds_[size_t(column)] == ColumnKind::DateTime) {
        const QDateTime dt = parseSqlDateTime(v.toString());
        if (dt.isValid())
            return dateTimeText(dt);
    }
    return v.toString();
}

QString RecordCursor::readText(const QString& column) const { return readText(namedColumn(column)); }

// Unlike readText(), this leaves a date column in its stored spelling.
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
