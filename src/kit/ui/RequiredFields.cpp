/*
 * Tests input boxes against the kind of content each one needs, up to the first that lacks it.
 * Both firstMissing() and check() walk the boxes in the order they were added and judge them
 * through holds(), which reads the box anew each time; only check() tells the user.
 */
#include "ui/RequiredFields.h"

#include "data/TextForms.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QLineEdit>

namespace qinghe {

namespace {

// A widget of another class reads as empty, so Text and AsTyped count it as missing.
QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    return {};
}

bool holds(const QWidget* box, RequiredFields::Kind kind)
{
    using Kind = RequiredFields::Kind;
    switch (kind) {
    case Kind::Text:
        return !textOf(box).trimmed().isEmpty();
    case Kind::AsTyped:
        return !textOf(box).isEmpty();
    case Kind::WholeNumber:
        return parseWholeNumber(textOf(box)).has_value();
    case Kind::Decimal:
        return parseDecimalNumber(textOf(box)).has_value();
    case Kind::Chosen: {
        // An editable combo box can show typed text while its index is -1: that passes Text but
        // not Chosen.
        const auto* combo = qobject_cast<const QComboBox*>(box);
        return combo && combo->currentIndex() >= 0;
    }
    }
    return false;
}

} // namespace

RequiredFields& RequiredFields::add(QWidget* box, const QString& message, Kind kind)
{
    fields_.push_back({box, message, kind});
    return *this;
}

QWidget* RequiredFields::firstMissing() const
{
    for (const Field& field : fields_)
        if (!holds(field.box, field.kind))
            return field.box;
    return nullptr;
}

bool RequiredFields::check(Prompts& prompts, QWidget* parent) const
{
    for (const Field& field : fields_) {
        if (holds(field.box, field.kind))
            continue;
        prompts.inform(parent, field.message);
        field.box->setFocus();
        return false;
    }
    return true;
}

} // namespace qinghe
