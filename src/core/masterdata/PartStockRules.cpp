/*
 * Turns typed or stored text into the search value, voucher number and amount of a parts purchase.
 */
#include "masterdata/PartStockRules.h"

#include "data/TextForms.h"

namespace qinghe {

QString partNumberSearchValue(const QString& typed) { return codeSearchValue(typed, QStringLiteral("PJ-")); }

QString purchaseVoucherNumber(const QDate& date, const QString& partNumber)
{
    return dateLiteral(date) + QLatin1Char(' ') + partNumber;
}

double purchaseAmount(qint64 quantity, const QString& priceText)
{
    // 3 pieces at "12.5" give 37.5.
    return double(quantity) * parseDecimalNumber(priceText).value_or(0.0);
}

} // namespace qinghe
