/*
 * Turns text typed into the parts forms into numbers and search values, and derives a purchase's
 * voucher number and amount. The two parsers trim first, check the whole text against a pattern,
 * and return nullopt instead of a zero that could pass for real input.
 */
#include "masterdata/PartStockRules.h"

#include "data/TextForms.h"

#include <QRegularExpression>

#include <cmath>

namespace qinghe {

QString partNumberSearchValue(const QString& typed) { return codeSearchValue(typed, QStringLiteral("PJ-")); }

std::optional<qint64> parseWholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // The pattern sets no length limit: twenty nines match it but overflow qint64 and end here.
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

QString purchaseVoucherNumber(const QDate& date, const QString& partNumber)
{
    return dateLiteral(date) + QLatin1Char(' ') + partNumber;
}

double purchaseAmount(qint64 quantity, const QString& priceText)
{
    // A price that does not parse counts as 0: 3 pieces at "2.5" give 7.5, at "abc" 0.
    return double(quantity) * parseDecimalNumber(priceText).value_or(0.0);
}

} // namespace qinghe
