#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <span>

// The colour code of a resistor as the identifier reads it: the colours and their bands, the cells of
// the colour table, and the value line assembled from text pieces (nothing is computed as a number,
// so 1.0K stays 1.0K). No widgets: the window shows what these say.
namespace qinghe {

// The ResistorKind texts; anything but the four-band one reads as five bands.
inline const QString kFourBandKind = QStringLiteral("四环电阻");
inline const QString kFiveBandKind = QStringLiteral("五环电阻");

enum class BandMode { FourBand, FiveBand };
BandMode bandModeOf(const QString& resistorKind);

// The rows of the colour table, top to bottom; Black to White are the digits 0 to 9.
enum class ColourRow { Black, Brown, Red, Orange, Yellow, Green, Blue, Purple, Gray, White, Gold, Silver };
inline constexpr int kColourRows = 12;
// The row's name in the table, "Black(黑色)" ...
QString colourRowName(ColourRow row);
// The colour a band of this row is painted in.
QColor bandColour(ColourRow row);

// The columns of the colour table, left to right; column n paints band n + 1 of the drawn resistor.
enum class BandColumn { FirstDigit, SecondDigit, ThirdDigit, Multiplier, Tolerance };
inline constexpr int kBandColumns = 5;

struct ColourCell {
    const char* objectName;
    BandColumn column;
    ColourRow row;
};
// The 46 cells, column by column, top to bottom.
std::span<const ColourCell> colourCells();
const ColourCell* findColourCell(const QString& objectName);

// The value line's pieces, left to right (the label of each in brackets), and the tolerance beside it.
struct ResistorValue {
    QString prefix;      // 标签29: "0." of a four-band Silver multiplier
    QString firstDigit;  // 标签25
    QString firstPoint;  // 标签26
    QString secondDigit; // 标签24
    QString secondPoint; // 标签27
    QString thirdDigit;  // 标签23, five bands only
    QString unit;        // 标签22: K, M or a zero
    QString suffix;      // 标签1: the K of a four-band Yellow multiplier
    QString tolerance;   // 标签28

    // The eight pieces of the value line in its order, and their concatenation.
    std::array<QString, 8> pieces() const;
    QString text() const;
    // Empties every piece of the value line; the tolerance stays, as its band does.
    void clearPieces();
};

// Sets the pieces a click on the cell sets; a multiplier sets them by the mode.
void applyCell(ResistorValue& value, const ColourCell& cell, BandMode mode);
// What the cell means in its column: the digit, the multiplier's hint or the tolerance.
QString cellHint(const ColourCell& cell);
// The cells whose clicks make a mode's starting resistor: 1.0K on four bands, 102K on five.
std::span<const char* const> startingCells(BandMode mode);

} // namespace qinghe
