#pragma once

#include "tools/ResistorCode.h"

#include <QDialog>

#include <array>
#include <vector>

class QFrame;
class QLabel;

namespace qinghe {

class ColourBox;
class ResistorPicture;

// 色环电阻辨识器: the technician clicks the colours of a resistor's bands into a table and reads the
// value and tolerance above it, with the bands painted on a drawn resistor. It opens on a complete
// five-band resistor (102K 1%) in five-band mode; each mode button starts that mode's resistor again.
class ResistorWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResistorWindow(QWidget* parent);

    // 超级按钮1 and 超级按钮2: the table's layout, ResistorKind, and the mode's starting resistor;
    // the tolerance stays as chosen.
    void setMode(BandMode mode);
    // "四环电阻" or "五环电阻": the mode the multiplier cells read their pieces in.
    QString resistorKind() const { return resistorKind_; }

private:
    QLayout* buildValueLine();
    QLayout* buildTable();
    void pressCell(const ColourCell& cell);
    void hoverCell(const ColourCell& cell, const ColourBox* box);
    void showValue();

    QString resistorKind_;
    ResistorValue value_;
    QFrame* frame_ = nullptr;
    ResistorPicture* picture_ = nullptr;
    std::array<QLabel*, 8> pieces_{}; // the value line, left to right
    QLabel* thirdDigit_ = nullptr;
    QLabel* tolerance_ = nullptr;
    QWidget* hintStrip_ = nullptr;
    std::array<QLabel*, kBandColumns> hints_{};
    std::vector<ColourBox*> thirdDigitCells_;
};

} // namespace qinghe
