/*
 * Turns numbers, dates, codes and search texts from their typed or stored form into the one
 * needed, and back. The functions work on their arguments alone and can be called in any order. A
 * typed code goes through codeSearchValue, which relies on toHalfWidth, and likeLiteral then
 * prepares it for a LIKE pattern. The two number parsers check the whole text against a pattern
 * before converting, so a partly numeric text gives nothing.
 */
#include "data/TextForms.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace qinghe {

QString numberText(double value)
{
    char buffer[64];
    // Thirteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3". From 1e13
    // upwards the text turns to exponent form, "1e+13".
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    return QString::fromLatin1(buffer);
}

QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    // The smallest part that is not zero decides the length, and larger parts are then written
    // even when zero: 15:00:05 gives 15时0分5秒, while midnight shows the date alone.
    if (t.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    else if (t.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    else if (t.hour() != 0)
        text += QStringLiteral("%1时").arg(t.hour());
    return text;
}

QString dateLiteral(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString stripCodePrefix(const QString& code) { return code.size() <= 3 ? QString() : code.mid(3); }

QString toHalfWidth(const QString& text)
{
    QString half = text;
    for (QChar& c : half) {
        const char16_t u = c.unicode();
        // This block lies 0xFEE0 above ASCII in the same order, so Ａ (U+FF21) becomes A (U+0041).
        // The ideographic space lies outside it and needs its own case.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return half;
}

QString codeSearchValue(const QString& typed, const QString& prefix)
{
    const QString half = toHalfWidth(typed);
    // Whatever stands before the first prefix is dropped with it. `prefix` must be half-width
    // itself, since it is compared with the converted text.
    const qsizetype at = half.indexOf(prefix, 0, Qt::CaseInsensitive);
    return at < 0 ? half : half.mid(at + prefix.size());
}

QString likeLiteral(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        // The backslash is the escape character, so it needs escaping as well: 5%_a becomes
        // 5\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString timeOfDayText(const QTime& time) { return QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute()); }

QString sqlDateTime(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString sqlDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

QDateTime parseSqlDateTime(const QString& text)
{
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text without a readable time falls back to its date at midnight; when the date does not
    // read either, the result is invalid and the caller must test for that.
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return value;
}

std::optional<qint64> parseWholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // The pattern sets no limit on length, so a number beyond 64 bits, such as
    // 9223372036854775808, is turned away here.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimalNumber(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace qinghe
