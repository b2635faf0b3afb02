/*
 * Turns clicks on the cells of a colour table into the text of a resistor's value, by table lookup
 * and without arithmetic. applyCell() writes the pieces of the clicked cell's column into the
 * caller's ResistorValue, and pieces() and text() put them in reading order. Cells are found by
 * object name, which is also how startingCells() names the clicks that build a mode's first
 * resistor. No state is kept here, so a caller that changes the mode has to clear the old pieces
 * first.
 */
#include "tools/ResistorCode.h"

namespace qinghe {

namespace {

using C = BandColumn;
using R = ColourRow;

struct RowLook {
    const char* name;
    QRgb band;
};
// Indexed by the number of a ColourRow, so the entries must keep the enum's order. A row left out
// would still compile and leave a null name at the end.
constexpr std::array<RowLook, kColourRows> kRows{{
    {"Black(黑色)", 0x000000},
    {"Brown(棕色)", 0x800000},
    {"Red(红色)", 0xFF0000},
    {"Orange(橙色)", 0xFF8000},
    {"Yellow(黄色)", 0xFFFF00},
    {"Green(绿色)", 0x00E080},
    {"Blue(蓝色)", 0x0000FF},
    {"Purple(紫色)", 0x800080},
    {"Gray(灰色)", 0x808080},
    {"White(白色)", 0xFFFFFF},
    {"Gold(金色)", 0xD8D800},
    {"Silver(银色)", 0xC0C0C0},
}};

// The cells in the order of their names within each column; the second and third digit columns got
// their White cells (外形框51, 外形框52) last.
constexpr ColourCell kCells[] = {
    {"外形框6", C::FirstDigit, R::Brown},    {"外形框7", C::FirstDigit, R::Red},
    {"外形框8", C::FirstDigit, R::Orange},   {"外形框9", C::FirstDigit, R::Yellow},
    {"外形框10", C::FirstDigit, R::Green},   {"外形框11", C::FirstDigit, R::Blue},
    {"外形框12", C::FirstDigit, R::Purple},  {"外形框13", C::FirstDigit, R::Gray},
    {"外形框14", C::FirstDigit, R::White},

    {"外形框15", C::SecondDigit, R::Black},  {"外形框16", C::SecondDigit, R::Brown},
    {"外形框17", C::SecondDigit, R::Red},    {"外形框18", C::SecondDigit, R::Orange},
    {"外形框19", C::SecondDigit, R::Yellow}, {"外形框20", C::SecondDigit, R::Green},
    {"外形框21", C::SecondDigit, R::Blue},   {"外形框22", C::SecondDigit, R::Purple},
    {"外形框23", C::SecondDigit, R::Gray},   {"外形框51", C::SecondDigit, R::White},

    {"外形框24", C::ThirdDigit, R::Black},   {"外形框25", C::ThirdDigit, R::Brown},
    {"外形框26", C::ThirdDigit, R::Red},     {"外形框27", C::ThirdDigit, R::Orange},
    {"外形框28", C::ThirdDigit, R::Yellow},  {"外形框29", C::ThirdDigit, R::Green},
    {"外形框30", C::ThirdDigit, R::Blue},    {"外形框31", C::ThirdDigit, R::Purple},
    {"外形框32", C::ThirdDigit, R::Gray},    {"外形框52", C::ThirdDigit, R::White},

    {"外形框42", C::Multiplier, R::Black},   {"外形框43", C::Multiplier, R::Brown},
    {"外形框44", C::Multiplier, R::Red},     {"外形框45", C::Multiplier, R::Orange},
    {"外形框46", C::Multiplier, R::Yellow},  {"外形框47", C::Multiplier, R::Green},
    {"外形框48", C::Multiplier, R::Blue},    {"外形框49", C::Multiplier, R::Gold},
    {"外形框50", C::Multiplier, R::Silver},

    {"外形框33", C::Tolerance, R::Brown},    {"外形框34", C::Tolerance, R::Red},
    {"外形框35", C::Tolerance, R::Green},    {"外形框36", C::Tolerance, R::Blue},
    {"外形框37", C::Tolerance, R::Purple},   {"外形框38", C::Tolerance, R::Gray},
    {"外形框39", C::Tolerance, R::Gold},     {"外形框40", C::Tolerance, R::Silver},
};

// Four bands carry two digits, so a multiplier places the point, the unit and, for the smallest
// values, a suffix or a leading "0."; five bands carry three digits and need only the point and unit.
struct FourBandPieces {
    const char* firstPoint;
    const char* secondPoint;
    // May hold a digit in place of a unit: Brown puts "0" behind 1 0 and gives 100.
    const char* unit;
    const char* suffix;
    const char* prefix;
};
struct FiveBandPieces {
    const char* firstPoint;
    const char* secondPoint;
    const char* unit;
};
// One multiplier colour with its pieces for either mode. Purple, Gray and White have no entry, and
// the table has no multiplier cells for them.
struct Multiplier {
    ColourRow row;
    const char* hint;
    FourBandPieces four;
    FiveBandPieces five;
};
// Read with the digits 1 0 (four bands) and 1 0 0 (five bands). Gold empties the prefix too: after
// Silver's "0." it would otherwise read 0.1.0.
constexpr Multiplier kMultipliers[] = {
    {R::Black, "×1", {"", "", "", "", ""}, {"", "", ""}},          // 10 / 100
    {R::Brown, "×10", {"", "", "0", "", ""}, {".", "", "K"}},      // 100 / 1.00K
    {R::Red, "×100", {".", "", "K", "", ""}, {"", ".", "K"}},      // 1.0K / 10.0K
    {R::Orange, "×1000", {"", "", "K", "", ""}, {"", "", "K"}},    // 10K / 100K
    {R::Yellow, "×10000", {"", "", "0", "K", ""}, {".", "", "M"}}, // 100K / 1.00M
    {R::Green, "×100000", {".", "", "M", "", ""}, {"", ".", "M"}}, // 1.0M / 10.0M
    {R::Blue, "×1000000", {"", "", "M", "", ""}, {"", "", "M"}},   // 10M / 100M
    {R::Gold, "10", {".", "", "", "", ""}, {"", ".", ""}},         // 1.0 / 10.0
    {R::Silver, "100", {"", "", "", "", "0."}, {".", "", ""}},     // 0.10 / 1.00
};

struct Tolerance {
    ColourRow row;
    const char* text;
};
constexpr Tolerance kTolerances[] = {
    {R::Brown, "1%"},    {R::Red, "2%"},     {R::Green, "0.5%"}, {R::Blue, "0.25%"},
    {R::Purple, "0.1%"}, {R::Gray, "0.05%"}, {R::Gold, "5%"},    {R::Silver, "10%"},
};

// 1 0 . K on four bands; 1 0 2 K on five.
constexpr const char* kFourBandStart[] = {"外形框6", "外形框15", "外形框44"};
constexpr const char* kFiveBandStart[] = {"外形框6", "外形框15", "外形框26", "外形框45"};

// Null for a colour that is no multiplier; both callers check before they read it.
const Multiplier* multiplierOf(ColourRow row)
{
    for (const Multiplier& multiplier : kMultipliers)
        if (multiplier.row == row)
            return &multiplier;
    return nullptr;
}

QString toleranceOf(ColourRow row)
{
    for (const Tolerance& tolerance : kTolerances)
        if (tolerance.row == row)
            return QString::fromUtf8(tolerance.text);
    return {};
}

// Works because the rows Black to White are numbered 0 to 9: Green is 5 and gives "5". Gold and
// Silver come after White and give an empty text.
QString digitOf(ColourRow row) { return row <= R::White ? QString::number(int(row)) : QString(); }

} // namespace

BandMode bandModeOf(const QString& resistorKind)
{
    return resistorKind == kFourBandKind ? BandMode::FourBand : BandMode::FiveBand;
}

QString colourRowName(ColourRow row) { return QString::fromUtf8(kRows[size_t(row)].name); }

// fromRgb() ignores the alpha byte, which the table leaves at zero, so the bands come out opaque.
QColor bandColour(ColourRow row) { return QColor::fromRgb(kRows[size_t(row)].band); }

// The resistor window's handlers hold references into this array, so it must stay static and not
// become a temporary copy.
std::span<const ColourCell> colourCells() { return kCells; }

// Null when the name is no cell's, as with the band shapes 外形框1 to 外形框5 or the frame 外形框41.
const ColourCell* findColourCell(const QString& objectName)
{
    for (const ColourCell& cell : kCells)
        if (objectName == QString::fromUtf8(cell.objectName))
            return &cell;
    return nullptr;
}

std::array<QString, 8> ResistorValue::pieces() const
{
    // The window pairs these with its labels by position, so a change of order here needs the same
    // change in its list of label names.
    return {prefix, firstDigit, firstPoint, secondDigit, secondPoint, thirdDigit, unit, suffix};
}

QString ResistorValue::text() const
{
    QString text;
    for (const QString& piece : pieces())
        text += piece;
    return text;
}

void ResistorValue::clearPieces()
{
    const QString keptTolerance = tolerance;
    *this = ResistorValue{};
    tolerance = keptTolerance;
}

// Touches only the pieces of the cell's own column, so cells may be clicked in any order and a
// second click in a column replaces the first.
void applyCell(ResistorValue& value, const ColourCell& cell, BandMode mode)
{
    switch (cell.column) {
    case C::FirstDigit:
        value.firstDigit = digitOf(cell.row);
        return;
    case C::SecondDigit:
        value.secondDigit = digitOf(cell.row);
        return;
    case C::ThirdDigit:
        value.thirdDigit = digitOf(cell.row);
        return;
    case C::Tolerance:
        value.tolerance = toleranceOf(cell.row);
        return;
    case C::Multiplier:
        break;
    }
    const Multiplier* multiplier = multiplierOf(cell.row);
    if (!multiplier)
        return;
    if (mode == BandMode::FourBand) {
        // All five are written, the empty ones too, so nothing of the multiplier clicked before
        // survives: Red after Yellow drops the K suffix.
        const FourBandPieces& pieces = multiplier->four;
        value.firstPoint = QString::fromUtf8(pieces.firstPoint);
        value.secondPoint = QString::fromUtf8(pieces.secondPoint);
        value.unit = QString::fromUtf8(pieces.unit);
        value.suffix = QString::fromUtf8(pieces.suffix);
        value.prefix = QString::fromUtf8(pieces.prefix);
    } else {
        // Prefix and suffix are not written here; ResistorWindow::setMode() has emptied them
        // before a five-band cell is applied.
        const FiveBandPieces& pieces = multiplier->five;
        value.firstPoint = QString::fromUtf8(pieces.firstPoint);
        value.secondPoint = QString::fromUtf8(pieces.secondPoint);
        value.unit = QString::fromUtf8(pieces.unit);
    }
}

QString cellHint(const ColourCell& cell)
{
    switch (cell.column) {
    case C::FirstDigit:
    case C::SecondDigit:
    case C::ThirdDigit:
        return digitOf(cell.row);
    case C::Multiplier:
        if (const Multiplier* multiplier = multiplierOf(cell.row))
            return QString::fromUtf8(multiplier->hint);
        return {};
    case C::Tolerance:
        break;
    }
    return toleranceOf(cell.row);
}

// The names are looked up with findColourCell() and pressed one by one. On five bands Brown,
// Black, Red and Orange give 1, 0, 2 and K.
std::span<const char* const> startingCells(BandMode mode)
{
    if (mode == BandMode::FourBand)
        return kFourBandStart;
    return kFiveBandStart;
}

} // namespace qinghe
