/*
 * Turns one flag, that the user lacks a right, into a notice, disabled controls and refused
 * writes, all worded by text().
 */
#include "ui/PickOnly.h"

#include "ui/Prompts.h"

#include <QLabel>
#include <QWidget>

namespace qinghe {

PickOnly::PickOnly(bool active, QString right) : active_(active), right_(std::move(right)) {}

QString PickOnly::text() const
{
    return QStringLiteral("您没有【%1】权限，在这里只能选择，不能增加、修改或删除。").arg(right_);
}

QLabel* PickOnly::notice(QWidget* parent) const
{
    auto* label = new QLabel(text(), parent);
    label->setObjectName(QStringLiteral("标签_只能选择"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #C00000;"));
    // Made even when inactive, only hidden, so callers get a label in either case.
    label->setVisible(active_);
    return label;
}

void PickOnly::disable(std::initializer_list<QWidget*> controls) const
{
    if (!active_)
        return;
    for (QWidget* control : controls) {
        // Null entries are skipped, so a window can pass controls it did not create.
        if (!control)
            continue;
        control->setEnabled(false);
        control->setToolTip(text());
    }
}

bool PickOnly::refuses(Prompts& prompts, QWidget* window) const
{
    if (!active_)
        return false;
    prompts.inform(window, text());
    return true;
}

} // namespace qinghe
