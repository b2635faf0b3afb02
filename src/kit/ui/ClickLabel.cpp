/*
 * Emits pressed() first, then passes every press, whatever the button, on to QLabel.
 */
#include "ui/ClickLabel.h"

#include <QMouseEvent>

namespace qinghe {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        Q_EMIT pressed();
    QLabel::mousePressEvent(event);
}

} // namespace qinghe
