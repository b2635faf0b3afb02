#pragma once

#include <QString>

class QComboBox;
class QDateEdit;
class QPushButton;
class QWidget;

// Making the controls of a window the way every window of the program wants them.
namespace qinghe {

template <class T> T* named(T* widget, const QString& objectName)
{
    widget->setObjectName(objectName);
    return widget;
}

// A button that Enter in an edit box never presses by surprise.
QPushButton* namedButton(const QString& objectName, const QString& caption, QWidget* parent);
// An editable list whose typed text is taken as it stands and never becomes an item.
QComboBox* editableCombo(const QString& objectName, QWidget* parent);
// A date picker with a calendar, showing today.
QDateEdit* datePicker(const QString& objectName, QWidget* parent);

} // namespace qinghe
