/*
 * Keeps the state of a record form and writes it out to whichever controls the window supplied.
 * Each state change runs through show(), which stores the state and then updates caption, hint and
 * edit mode together. followReload() brings form and grid back in line after a list is refilled.
 */
#include "ui/RecordEditor.h"

#include "ui/DataGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace qinghe {

RecordEditor::RecordEditor() : RecordEditor(Look{}) {}

// Only stores the state; the controls change at the first setLook() or state change.
RecordEditor::RecordEditor(Look look, State initial) : look_(std::move(look)), state_(initial) {}

void RecordEditor::setLook(Look look)
{
    look_ = std::move(look);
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

void followReload(DataGrid& grid, RecordEditor& editor, int codeColumn, const QString& code,
                  const std::function<void()>& showNothing)
{
    if (editor.state() == RecordEditor::State::Adding || code.isEmpty())
        return;
    const int row = grid.findShopRow(codeColumn, code);
    if (row == grid.noRow()) {
        editor.browse();
        showNothing();
        return;
    }
    // Selecting the row would otherwise signal the window, whose handler could overwrite what was
    // typed. Outside a change the blocker gets null and blocks nothing.
    const QSignalBlocker keepTyped(editor.state() == RecordEditor::State::Changing ? &grid : nullptr);
    grid.setCurrentShopRow(row);
}

} // namespace qinghe
