#pragma once

#include <QColor>
#include <QWidget>

namespace qinghe {

// A box filled with one colour under a thin darker outline: a cell of the colour table, or a band
// on the drawn resistor. It reports the pointer moving over it and a press of the left button.
class ColourBox : public QWidget {
    Q_OBJECT
public:
    ColourBox(const QString& objectName, QColor colour, QWidget* parent);

    QColor colour() const { return colour_; }
    void setColour(QColor colour);

Q_SIGNALS:
    void hovered();
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor colour_;
};

} // namespace qinghe
