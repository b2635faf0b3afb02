/*
 * Builds controls with shared defaults; named() gives each its object name and returns the same
 * pointer, so creation and naming fit in one expression.
 */
#include "ui/Controls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace qinghe {

QPushButton* namedButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = named(new QPushButton(caption, parent), objectName);
    // Qt makes buttons inside a QDialog auto-default, and Enter could then click one.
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

} // namespace qinghe
