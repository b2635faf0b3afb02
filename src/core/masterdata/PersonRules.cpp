/*
 * Converts the numbers and choices of people between typed, stored and shown forms, keeping no
 * state.
 */
#include "masterdata/PersonRules.h"

#include "data/RecordCursor.h"
#include "data/TextForms.h"

namespace qinghe {

QString genderText(int gender)
{
    switch (gender) {
    case 0:
        return QStringLiteral("女");
    case 1:
        return QStringLiteral("男");
    default:
        return {};
    }
}

int storedChoice(const RecordCursor& row, const QString& column)
{
    return row.isNull(column) ? -1 : int(row.readInteger(column));
}

QString itemText(const QStringList& items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

QVariant numberKey(const QString& number)
{
    // "12" is bound as the integer 12.
    if (const auto key = parseWholeNumber(number))
        return QVariant(qlonglong(*key));
    return QVariant(number);
}

QStringList educationItems()
{
    // Stored records hold positions in this list, so reordering it would change what they mean.
    return {QStringLiteral("本科"), QStringLiteral("专科"), QStringLiteral("中专"),
            QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("无")};
}

QString customerNumberPattern(const QString& typed)
{
    const QString prefix = QStringLiteral("KH-");
    const bool prefixed = toHalfWidth(typed).contains(prefix, Qt::CaseInsensitive);
    // The wildcards are added outside likeLiteral so they stay wildcards: "KH-1" gives "%1%" and
    // "1" gives "1%".
    return (prefixed ? QStringLiteral("%") : QString()) + likeLiteral(codeSearchValue(typed, prefix)) +
           QStringLiteral("%");
}

} // namespace qinghe
