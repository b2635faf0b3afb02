/*
 * Writes one CSV field, guarding against formulas first and quoting second, so the apostrophe
 * lands inside the quotes: =A1,B1 becomes "'=A1,B1".
 */
#include "data/CsvField.h"

namespace qinghe {

namespace {

// The whole text must parse as a number: -5 does and stays bare, while -5+A1 does not and gets the
// apostrophe.
bool isPlainNumber(const QString& value)
{
    bool ok = false;
    value.toDouble(&ok);
    return ok;
}

} // namespace

QString csvField(const QString& value, bool numberColumn)
{
    QString field = value;
    if (!numberColumn && !field.isEmpty()) {
        const QChar first = field.front();
        if ((first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r') &&
            !isPlainNumber(field))
            field.prepend(u'\'');
    }
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quote)
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace qinghe
