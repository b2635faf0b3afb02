#include "ui/RecordEditor.h"

#include <QLabel>
#include <QPushButton>

namespace qinghe {

RecordEditor::RecordEditor(Look look, State initial) : look_(std::move(look)), state_(initial) {}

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

QString RecordEditor::editModeOf(State state) const
{
    switch (state) {
    case State::Adding:
        return look_.addingMode;
    case State::Changing:
        return look_.changingMode;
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
    if (look_.editMode)
        *look_.editMode = editModeOf(state);
}

} // namespace qinghe
