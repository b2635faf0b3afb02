#include "tools/ColourBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace qinghe {

ColourBox::ColourBox(const QString& objectName, QColor colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setObjectName(objectName);
}

void ColourBox::setColour(QColor colour)
{
    colour_ = colour;
    update();
}

void ColourBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
    // Dark enough to outline White and Silver, light enough not to blacken a thin band.
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourBox::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT hovered();
    QWidget::mouseMoveEvent(event);
}

void ColourBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
    QWidget::mousePressEvent(event);
}

} // namespace qinghe
