#include "tools/ResistorPicture.h"

#include "tools/ColourBox.h"

#include <QLinearGradient>
#include <QPainter>

namespace qinghe {

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 56;
constexpr QRect kBody(16, 12, 128, 32);
constexpr int kBandWidth = 10;
// Where the bands stand, as a resistor carries them: the tolerance band set apart at the right end.
constexpr int kBandX[] = {28, 52, 72, 92, 121};
constexpr int kFourBandFourthX = 73;

} // namespace

ResistorPicture::ResistorPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("图片框1"));
    setFixedSize(kWidth, kHeight);
    for (int number = 1; number <= 5; ++number) {
        auto* band = new ColourBox(QStringLiteral("外形框%1").arg(number), palette().color(QPalette::Window), this);
        band->setGeometry(kBandX[number - 1], kBody.top(), kBandWidth, kBody.height());
        bands_[size_t(number - 1)] = band;
    }
}

void ResistorPicture::setFourBand(bool fourBand)
{
    band(3)->setVisible(!fourBand);
    band(4)->move(fourBand ? kFourBandFourthX : kBandX[3], kBody.top());
}

void ResistorPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The leads, through the whole picture.
    painter.setPen(QPen(QColor(150, 150, 150), 3));
    painter.drawLine(0, kHeight / 2, kWidth, kHeight / 2);
    // The body, rounded at both ends and lit from above.
    QLinearGradient light(0, kBody.top(), 0, kBody.bottom());
    light.setColorAt(0, QColor(0xF3, 0xE3, 0xC0));
    light.setColorAt(1, QColor(0xC9, 0xAE, 0x7E));
    painter.setPen(QPen(QColor(0x8A, 0x73, 0x4C), 1));
    painter.setBrush(light);
    painter.drawRoundedRect(QRectF(kBody).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace qinghe
