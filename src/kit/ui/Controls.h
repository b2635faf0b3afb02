#pragma once

#include <QString>

#include <QStringList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QValidator;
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
QRadioButton* radioButton(const QString& objectName, const QString& caption, QWidget* parent);
// Puts the items in the list without choosing one: the box stays empty until the user chooses.
void setListItems(QComboBox* combo, const QStringList& items);

// What a number box lets the user type. Each keeps a half-typed number ("-", "1.") possible; the
// value is read when it is used.
enum class NumberKind {
    Integer,         // -12
    Decimal,         // -12.5
    UnsignedDecimal, // 12.5 (fees)
    Money,           // 12.5: up to 12 digits and 4 decimals (ledger amounts)
};
QValidator* numberValidator(NumberKind kind, QObject* parent);
// A text box that takes numbers of that kind; maxLength 0 keeps the default.
QLineEdit* numberBox(const QString& objectName, NumberKind kind, QWidget* parent, int maxLength = 0);

// Shrinks a window not yet shown so that it, with its title bar and frame, fits the free area of
// its screen (a 1366×768 laptop with a panel leaves about 720 pixels).
void fitAvailableScreen(QWidget* window);

} // namespace qinghe
