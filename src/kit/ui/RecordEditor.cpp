/*
 * Keeps the editing state of a record form and writes the matching caption and hint to its
 * controls; each later change of state goes through show().
 */
#include "ui/RecordEditor.h"

#include <QLabel>
#include <QPushButton>

namespace qinghe {

RecordEditor::RecordEditor() : RecordEditor(Look{}) {}

RecordEditor::RecordEditor(Look look, State initial) : look_(std::move(look)), state_(initial) {}

void RecordEditor::setLook(Look look)
{
    look_ = std::move(look);
    // New controls get the current state at once, not at the next change.
    show(state_);
}

QString RecordEditor::captionOf(State state) { return state == State::Adding ? kCancelCaption : kNewCaption; }

QString RecordEditor::hintOf(State state)
{
    switch (state) {
    case State::Adding:
        return kAddingHint;
    case State::Changing:
        return kChangingHint;
    case State::Browsing:
        break;
    }
    return {};
}

void RecordEditor::show(State state)
{
    state_ = state;
    if (look_.newButton)
        look_.newButton->setText(captionOf(state));
    if (look_.hint)
        look_.hint->setText(hintOf(state));
}

} // namespace qinghe
