/*
 * Builds preconfigured input widgets, each given its object name through named() and handed to the
 * parent passed in. numberBox() takes its typing rule from numberValidator(), which picks a
 * pattern by kind. setListItems() and fitAvailableScreen() instead adjust a widget that already
 * exists.
 */
#include "ui/Controls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>

namespace qinghe {

QPushButton* namedButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = named(new QPushButton(caption, parent), objectName);
    button->setAutoDefault(false);
    return button;
}

QComboBox* editableCombo(const QString& objectName, QWidget* parent)
{
    auto* combo = named(new QComboBox(parent), objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QDateEdit* datePicker(const QString& objectName, QWidget* parent)
{
    auto* picker = named(new QDateEdit(QDate::currentDate(), parent), objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QRadioButton* radioButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    return named(new QRadioButton(caption, parent), objectName);
}

void setListItems(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
    // Adding items to an emptied combo makes the first one current, so the choice is undone last.
    combo->setCurrentIndex(-1);
}

QValidator* numberValidator(NumberKind kind, QObject* parent)
{
    // Each pattern also matches empty text, so an empty box counts as valid input.
    const auto pattern = [kind] {
        switch (kind) {
        case NumberKind::Integer:
            return QStringLiteral("-?[0-9]*");
        case NumberKind::Decimal:
            return QStringLiteral("-?[0-9]*\\.?[0-9]*");
        case NumberKind::UnsignedDecimal:
            return QStringLiteral("[0-9]*\\.?[0-9]*");
        case NumberKind::Money:
            break;
        }
        // Reached only by Money, whose case breaks out of the switch: 123456789012.1234 passes,
        // while a thirteenth digit, a fifth decimal or a minus sign is refused.
        return QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?");
    }();
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

QLineEdit* numberBox(const QString& objectName, NumberKind kind, QWidget* parent, int maxLength)
{
    auto* box = named(new QLineEdit(parent), objectName);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    // The box is the validator's parent, so the two are destroyed together.
    box->setValidator(numberValidator(kind, box));
    return box;
}

void fitAvailableScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // The frame is not known before the window is shown: allow for a title bar and borders.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    const QRect free = screen->availableGeometry();
    // A window is never enlarged: with 1366×720 free, one of 1400×700 becomes 1350×680.
    window->resize(std::min(window->width(), free.width() - kFrameWidth),
                   std::min(window->height(), free.height() - kFrameHeight));
}

} // namespace qinghe
