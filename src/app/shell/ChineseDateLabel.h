#pragma once

#include <QDate>
#include <QString>

namespace qinghe {

// Stem-branch (干支) name of the Chinese year in force on `date`. The year turns at 立春 (about 4 February,
// Beijing time), not on 1 January: 2012-02-01 is still 辛卯, 2012-02-05 is 壬辰.
QString stemBranchYear(const QDate& date);

// "星期一" .. "星期六", and "星期天" for Sunday.
QString weekdayText(const QDate& date);

// The main window's date label, e.g. 2012-03-17 → "壬辰年2012年3月17日星期六".
QString dateLabelText(const QDate& date);

} // namespace qinghe
