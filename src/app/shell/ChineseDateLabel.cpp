#include "shell/ChineseDateLabel.h"

#include <string_view>

namespace qinghe {

namespace {

// February day of 立春 (Beijing time) for 1901..2100, one digit a year. Computed once from the apparent solar
// longitude reaching 315° (Meeus, with nutation, aberration and ΔT) and checked against a published calendar's
// tables; the closest call (1980) falls a few minutes after midnight.
constexpr int kFirstTableYear = 1901;
constexpr std::string_view kLichunDay = "45554555455544554455445544554455445544554455444544"  // 1901-1950
                                        "45444544454445444544454445444544444444444444444444"  // 1951-2000
                                        "44444444444444443444344434443444344434443444344433"  // 2001-2050
                                        "44334433443344334433443344334433343334333433343334"; // 2051-2100
static_assert(kLichunDay.size() == 200);

constexpr char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
constexpr char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";

int lichunDay(int year)
{
    const int index = year - kFirstTableYear;
    if (index < 0 || index >= int(kLichunDay.size()))
        return 4;
    return kLichunDay[std::size_t(index)] - '0';
}

// Floor modulo: years before 4 AD (or QDate's negative years) still land in 0..n-1.
int floorMod(int value, int n)
{
    const int r = value % n;
    return r < 0 ? r + n : r;
}

} // namespace

QString stemBranchYear(const QDate& date)
{
    if (!date.isValid())
        return {};
    int year = date.year();
    if (date < QDate(year, 2, lichunDay(year)))
        --year;
    // QDate has no year 0: 1 BC is year -1, so shift negative years by one to keep the cycle continuous.
    const int astronomical = year < 0 ? year + 1 : year;
    const int cycle = floorMod(astronomical - 4, 60); // 4 AD was 甲子
    QString name;
    name.append(QChar(kStems[cycle % 10]));
    name.append(QChar(kBranches[cycle % 12]));
    return name;
}

QString weekdayText(const QDate& date)
{
    static constexpr char16_t kDays[] = u"一二三四五六天";
    const int day = date.dayOfWeek(); // 1 = Monday .. 7 = Sunday, 0 when invalid
    if (day < 1 || day > 7)
        return {};
    return QStringLiteral("星期") + QChar(kDays[day - 1]);
}

QString dateLabelText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return stemBranchYear(date) + QStringLiteral("年") +
           QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day()) + weekdayText(date);
}

} // namespace qinghe
