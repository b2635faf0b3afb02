#include "documents/CapitalAmount.h"

#include <cmath>

namespace qinghe {

namespace {

const QChar kDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar kPlaces[] = {QChar(), u'拾', u'佰', u'仟'};
// The unit after each four-digit group; the fourth group counts 万 of 亿 (壹万贰仟亿).
const QString kGroups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};

// The whole yuan in four-digit groups from the top, each non-zero group followed by its unit.
// Zeros between two written digits are one 零 when they reach into the lower digit's group or span a
// whole group (100100 → 壹拾万零壹佰, 100001000 → 壹亿零壹仟); zeros that only end a group are not
// written (1001000 → 壹佰万壹仟), nor are zeros at the end of the number.
QString yuanText(qint64 yuan)
{
    int digits[16] = {};
    int count = 0;
    for (qint64 rest = yuan; rest > 0; rest /= 10)
        digits[count++] = int(rest % 10);

    QString text;
    int previous = -1; // position of the last digit written
    for (int group = (count - 1) / 4; group >= 0; --group) {
        bool groupWritten = false;
        for (int place = 3; place >= 0; --place) {
            const int position = group * 4 + place;
            if (position >= count || digits[position] == 0)
                continue;
            const bool gap = previous >= 0 && previous - position > 1;
            if (gap && (place < 3 || previous / 4 - group >= 2))
                text += kDigits[0];
            text += kDigits[digits[position]];
            if (!kPlaces[place].isNull())
                text += kPlaces[place];
            previous = position;
            groupWritten = true;
        }
        // 亿 also closes a group of 万亿 whose own 亿 group is zero: 壹万亿.
        if (groupWritten || (group == 2 && count > 12))
            text += kGroups[group];
    }
    return text;
}

} // namespace

QString capitalAmount(double amount)
{
    if (std::isnan(amount) || std::fabs(amount) >= 1e16)
        return {};
    // Rounded first to millionths, so that a stored 1.005 (really 1.00499…) still rounds up to 1.01.
    const qint64 fen = std::llround(std::round(std::fabs(amount) * 1e6) / 1e4);
    const qint64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int fenDigit = int(fen % 10);

    QString text = yuanText(yuan);
    if (!text.isEmpty())
        text += QStringLiteral("元");
    if (jiao != 0)
        text += kDigits[jiao] + QStringLiteral("角");
    else if (fenDigit != 0 && !text.isEmpty())
        text += kDigits[0]; // 元 and then no 角: the 零 is always written before the 分
    if (fenDigit != 0)
        text += kDigits[fenDigit] + QStringLiteral("分");
    if (text.isEmpty())
        text = QStringLiteral("零元");
    if (fenDigit == 0)
        text += QStringLiteral("整");
    if (amount < 0 && fen != 0)
        text.prepend(QStringLiteral("负"));
    return text;
}

} // namespace qinghe
