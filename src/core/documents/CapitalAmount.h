#pragma once

#include <QString>

namespace qinghe {

// An amount of money in capital numerals as written on a cheque or a receipt, to the nearest fen:
// 10.5 → "壹拾元伍角整", 100.07 → "壹佰元零柒分", 1001000.1 → "壹佰万壹仟元壹角整", 0 → "零元整".
// Zeros inside the number are one 零; zeros at the end of a 万 or 亿 group are not written; an amount
// without 元 starts at its first digit (0.05 → "伍分"); "整" follows whenever there are no fen.
// A negative amount starts with "负". Amounts of 10^16 yuan or more (and NaN) give empty text.
QString capitalAmount(double amount);

} // namespace qinghe
