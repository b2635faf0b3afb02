#include "data/RecordCursor.h"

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

QVariant RecordCursor::value(int column) const
{
    if (isBOF() || isEOF() || column < 0 || column >= columnCount())
        return {};
    return cells_[size_t(position_) * names_.size() + size_t(column)];
}

QVariant RecordCursor::value(const QString& column) const { return value(columnIndex(column)); }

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
    if (kinds_[size_t(column)] == ColumnKind::DateTime) {
        const QDateTime dt = parseSqlDateTime(v.toString());
        if (dt.isValid())
            return dateTimeText(dt);
    }
    return v.toString();
}

QString RecordCursor::readText(const QString& column) const { return readText(columnIndex(column)); }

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
