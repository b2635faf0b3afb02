#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qinghe {

class RecordCursor;

// What the customer and employee windows share about people, without widgets.

// 性别 as listed: "女" for 0, "男" for 1, nothing for a gender not given (−1 or empty).
QString genderText(int gender);
// A stored choice (性别, 职务, 学历) as the position of a list item; −1 for NULL, so a choice never
// given selects nothing instead of the first item.
int storedChoice(const RecordCursor& row, const QString& column);
// Item `index` of a list; empty when there is no such item (−1, or beyond the list).
QString itemText(const QStringList& items, int index);
// A shown number ("KH-" stripped) as it is bound: customer and employee numbers are stored as
// integers, and a text that is not one is bound as text, so it matches no row.
QVariant numberKey(const QString& number);

// The education list; 学历 stores the position in it.
QStringList educationItems();

// What the customer number search compares with: typed with "KH-" (any case, full- or half-width)
// the digits after it anywhere in the number, otherwise the numbers that begin with what was typed,
// read half-width; "1" finds 1, 10 and 100, "KH-1" also 21.
QString customerNumberPattern(const QString& typed);

} // namespace qinghe
