#pragma once

#include "data/TextForms.h"

#include <QDate>
#include <QString>

// The rules of the parts stock that need no window: the number search value and the purchase
// expense booked for a new part or a restock. The numbers typed into its boxes are read by
// parseWholeNumber and parseDecimalNumber (data/TextForms.h).
namespace qinghe {

// The value searched in the part numbers: the half-width text, with a typed "PJ-" (any case) and
// what stands before it dropped, so PJ-7, pj-7, ＰＪ－７ and 7 all look for 7.
QString partNumberSearchValue(const QString& typed);

// The voucher number of a purchase: the date as 2012-3-7, a space and the part number.
QString purchaseVoucherNumber(const QDate& date, const QString& partNumber);

// The amount of a purchase: quantity times the purchase price of one piece. A price text that is not
// a number (a part stored without price) counts as 0.
double purchaseAmount(qint64 quantity, const QString& priceText);

} // namespace qinghe
