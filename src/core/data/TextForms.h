#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The shop's text forms of numbers, dates and codes, shared by the data layer and every window.
namespace qinghe {

// A double as "%.13g": 12.5 → "12.5", 100 → "100".
QString numberText(double value);
// A stored date-time as 2012年3月17日15时26分 (time parts only as far as they are not zero).
QString dateTimeText(const QDateTime& value);
// The year-month-day form without leading zeros: 7 March 2012 → "2012-3-7".
QString dateLiteral(const QDate& date);
inline QString dateLiteral(const QDateTime& value) { return dateLiteral(value.date()); }
// A displayed code without its three-character prefix: "PJ-7" → "7", "PJ" → "".
QString stripCodePrefix(const QString& code);
// Full-width letters, digits, signs and the ideographic space as their half-width forms.
QString toHalfWidth(const QString& text);
// What a typed code is searched by: half-width, and when it holds the prefix ("YW-", "PJ-", any
// case, anywhere) the part after it; "ＹＷ－１２", "yw-12" and "12" all give "12".
QString codeSearchValue(const QString& typed, const QString& prefix);
// Searches match what the user typed literally: every statement says `like ? escape '\\'`, and the
// typed text goes into its pattern with "%", "_" and "\\" escaped.
QString likeLiteral(const QString& value);
// A LIKE pattern finding the value anywhere.
inline QString containsPattern(const QString& value)
{
    return QLatin1Char('%') + likeLiteral(value) + QLatin1Char('%');
}
// A whole number as typed into an integer box (digits with an optional leading minus, spaces at the
// ends allowed); nothing when the text is not one, so it is never stored as text in a number column.
std::optional<qint64> parseWholeNumber(const QString& text);
// The same for a decimal box (digits, an optional minus and one decimal point).
std::optional<double> parseDecimalNumber(const QString& text);
// A time of day as typed and printed: hour:minute without leading zeros, 9:05 → "9:5".
QString timeOfDayText(const QTime& time);

// Storage forms: date-times as "YYYY-MM-DD HH:MM:SS", so text order is time order.
QString sqlDateTime(const QDateTime& value);
QString sqlDate(const QDate& date); // the date at 00:00:00
QDateTime parseSqlDateTime(const QString& text);

} // namespace qinghe
