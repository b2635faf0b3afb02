#pragma once

#include <QLabel>

namespace qinghe {

// A label that reports a press of the left mouse button; a disabled one reports nothing.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace qinghe
