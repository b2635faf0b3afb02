#pragma once

#include <QWidget>

#include <array>

namespace qinghe {

class ColourBox;

// The drawn resistor (176×56): leads, body and the five band shapes 外形框1 to 外形框5, left to
// right. On four bands the third band is hidden and the fourth moves in beside the second.
class ResistorPicture : public QWidget {
    Q_OBJECT
public:
    explicit ResistorPicture(QWidget* parent);

    // Band 1 to 5.
    ColourBox* band(int number) const { return bands_[size_t(number - 1)]; }
    void setFourBand(bool fourBand);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ColourBox*, 5> bands_{};
};

} // namespace qinghe
