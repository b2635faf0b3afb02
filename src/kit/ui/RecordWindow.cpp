/*
 * Runs a window that lists records in a grid and shows the chosen one in a form for adding,
 * changing and deleting. A chosen row goes through rowChosen() to showRecord(), and shownKey_
 * remembers whose record the form holds; saving a change uses that key, not the grid's row. The
 * button steps ask refusesWrite() first, call the record methods a derived window overrides, and
 * act on the Outcome. After showList() fills the grid, followList() brings grid and form together
 * again. shownSearch_ keeps the last search so that it can be run again when the server reports
 * changes.
 */
#include "ui/RecordWindow.h"

#include "data/UserStore.h"

#include "ui/ChangeFollower.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/GridModel.h"
#include "ui/RecordFrame.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace qinghe {

RecordWindow::RecordWindow(Session& session, GridModel* model, const QString& gridName, QWidget* parent)
    : QDialog(parent), session_(session), grid_(named(new DataGrid(this, model), gridName))
{
    connect(grid_, &DataGrid::currentRowChanged, this, &RecordWindow::rowChosen);
}

RecordWindow::~RecordWindow() = default;

RecordWindow::Messages RecordWindow::recordMessages(const QString& record)
{
    const QString success = QStringLiteral("成功");
    const QString error = QStringLiteral("错误");
    const auto done = [&](const char* what) { return Message{record + QString::fromUtf8(what), success}; };
    const auto failed = [&](const char* what) {
        return Message{record + QString::fromUtf8(what), error, Prompts::Icon::Error};
    };
    // The entries are positional, so their order must match the members of Messages. The empty
    // seventh one shows nothing, because tell() skips a message without text.
    return {done("添加成功！"),
            failed("添加失败！"),
            done("修改成功！"),
            failed("修改失败！"),
            done("删除成功！"),
            failed("删除失败！"),
            {},
            {QStringLiteral("请选择一条要删除的记录"), error, Prompts::Icon::Error}};
}

// Never gives Refused: a record method returns that itself, and the save and delete steps then do
// and say nothing more.
RecordWindow::Outcome RecordWindow::outcomeOf(bool stored) { return stored ? Outcome::Done : Outcome::Failed; }

RecordFrame* RecordWindow::makeFrame()
{
    frame_ = new RecordFrame(this);
    hint_ = frame_->hint();
    editor_.setLook({frame_->newButton(), hint_});
    useButtons(frame_->newButton(), frame_->changeButton(), frame_->saveButton(), frame_->deleteButton());
    return frame_;
}

void RecordWindow::useButtons(QPushButton* newButton, QPushButton* changeButton, QPushButton* saveButton,
                              QPushButton* deleteButton)
{
    const std::pair<QPushButton*, void (RecordWindow::*)()> steps[] = {{newButton, &RecordWindow::newClicked},
                                                                       {changeButton, &RecordWindow::changeClicked},
                                                                       {saveButton, &RecordWindow::saveClicked},
                                                                       {deleteButton, &RecordWindow::deleteClicked}};
    // A null button is skipped, so a window may lack some of the four.
    for (const auto& [button, step] : steps)
        if (button)
            connect(button, &QPushButton::clicked, this, step);
}

QComboBox* RecordWindow::makeDisplayFilter(const QString& objectName, const QStringList& items)
{
    displayFilter_ = named(new QComboBox(this), objectName);
    displayFilter_->addItems(items);
    // activated comes only from the user's choice, not from setCurrentIndex(), which is why
    // relist() calls listChosen() itself.
    connect(displayFilter_, &QComboBox::activated, this, &RecordWindow::listChosen);
    return displayFilter_;
}

SearchBar* RecordWindow::makeSearchBar(const SearchBar::Names& names, const QStringList& fields)
{
    search_ = new SearchBar(names, fields, this);
    connect(search_, &SearchBar::searchRequested, this, &RecordWindow::searchRequested);
    return search_;
}

// Adds only the parts that exist by now, so makeDisplayFilter() and makeSearchBar() have to run
// first.
QHBoxLayout* RecordWindow::makeTopBar()
{
    auto* top = new QHBoxLayout;
    if (displayFilter_) {
        top->addWidget(new QLabel(QStringLiteral("显示条件"), this));
        top->addWidget(displayFilter_);
        top->addSpacing(8);
    }
    if (search_) {
        top->addWidget(new QLabel(QStringLiteral("查找"), this));
        top->addWidget(search_->fieldList());
        top->addWidget(search_->textBox(), 1);
        top->addWidget(search_->button());
        if (search_->countLabel())
            top->addWidget(search_->countLabel());
    }
    top->addStretch();
    return top;
}

QLineEdit* RecordWindow::makeNumberBox(const QString& objectName, const QString& prefix, QWidget* parent)
{
    auto* box = named(new QLineEdit(parent), objectName);
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("background-color: #80E000;"));
    setNumberBox(box, prefix);
    return box;
}

void RecordWindow::setNumberBox(QLineEdit* box, const QString& prefix)
{
    numberBox_ = box;
    numberPrefix_ = prefix;
}

Prompts& RecordWindow::prompts() { return session_.prompts(); }

void RecordWindow::pickOnlyWithoutRight(int flag)
{
    // A set flag means the right is withheld. Flags index permissionFlags directly but the labels
    // from 0, so flag 3 reads permissionFlags[3] and label 2; flag must be at least 1.
    pickOnly_ = PickOnly(session_.permissionFlags[size_t(flag)], PermissionStore::flagLabels()[size_t(flag - 1)]);
    if (frame_)
        frame_->showPickOnly(pickOnly_);
}

bool RecordWindow::refusesWrite() { return pickOnly_.refuses(prompts(), this); }

void RecordWindow::require(QWidget* box, const QString& message, RequiredFields::Kind kind)
{
    addChecks_.add(box, message, kind);
    changeChecks_.add(box, message, kind);
}

// Browsing gets the add checks too, which matters when saveClicked() checks before it looks at the
// state.
RequiredFields& RecordWindow::required(State state) { return state == State::Changing ? changeChecks_ : addChecks_; }

void RecordWindow::tell(const Message& message)
{
    if (!message.text.isEmpty())
        prompts().inform(this, message.text, message.title, message.icon);
}

void RecordWindow::showList(const std::function<void()>& fill)
{
    // Cleared before fill() runs, because a fill that searches sets it again in listFound().
    shownSearch_.reset();
    {
        // Rows becoming current during the fill must not reach rowChosen(), which could end an add
        // or replace what the form shows.
        const QSignalBlocker quiet(grid_);
        fill();
    }
    followList();
}

void RecordWindow::listFound(const ListStatement& statement, RowWriter write)
{
    // Stores a copy of write before the original is moved into searchGrid() below. The callbacks
    // use search_ unchecked, so the search bar must exist.
    shownSearch_.emplace(statement, write);
    if (searchGrid(
            *grid_, session_.database(), statement, std::move(write),
            [this](qint64 found) { search_->showFound(int(found)); }, [this] { search_->showSearchFailed(); }))
        search_->showSearching();
}

// The form shows the row of its record again, or nothing: 修改 and 保存 never act on a record the list
// does not show. While adding or changing, what was typed stays.
void RecordWindow::followList()
{
    // With no record shown, as during an add, there is nothing to find again and the form is left
    // alone.
    if (!shownKey_)
        return;
    const int row = grid_->findKeyRow(*shownKey_);
    if (row == grid_->noRow()) {
        if (flow_.editing == Editing::Form)
            editor_.browse();
        showNoRecord();
        return;
    }
    // A blocker on null does nothing. While browsing, the selection may therefore reach
    // rowChosen() and reload the form; while changing it is kept from doing so.
    const QSignalBlocker keepTyped(editor_.isEditing() ? grid_ : nullptr);
    grid_->setCurrentShopRow(row);
}

void RecordWindow::chooseRow(int shopRow, int column)
{
    {
        // The grid's own signal is held back and rowChosen() called once by hand, so the form is
        // filled even when the row was already current.
        const QSignalBlocker quiet(grid_);
        if (column >= 0)
            grid_->setCurrentCell(shopRow, column);
        else
            grid_->setCurrentShopRow(shopRow);
    }
    rowChosen(grid_->currentShopRow());
}

void RecordWindow::rowChosen(int shopRow)
{
    if (flow_.editing == Editing::Form) {
        // Another row ends an add; a change goes on, on the record now shown, where the window says so.
        if (state() == State::Adding || flow_.rowChangeEndsChange)
            editor_.browse();
        else if (hint_)
            hint_->clear();
    }
    // A row that holds no data passes no key, which empties the form outside entry mode.
    showRecordOf(grid_->isDataRow(shopRow) ? grid_->key(shopRow) : std::nullopt);
}

void RecordWindow::showRecordOf(std::optional<qint64> key)
{
    // The key is remembered only once showRecord() has succeeded, so shownKey_ never names a
    // record that could not be shown.
    if (key && showRecord(*key)) {
        shownKey_ = key;
        return;
    }
    // An entry mode's form keeps what it shows until another record is chosen.
    if (flow_.editing == Editing::EntryMode)
        return;
    showNoRecord();
}

void RecordWindow::showNoRecord()
{
    shownKey_.reset();
    if (numberBox_)
        numberBox_->clear();
    clearForm(Clearing::NoRecord);
}

void RecordWindow::showNewNumber() { offerNumber(nextNumber()); }

void RecordWindow::offerNumber(const QString& number)
{
    // Kept without the prefix: with prefix "A" and number "0012" the box shows "A0012" while
    // newNumber_ stays "0012".
    newNumber_ = number;
    if (numberBox_)
        numberBox_->setText(numberPrefix_ + newNumber_);
}

void RecordWindow::newClicked()
{
    if (refusesWrite())
        return;
    // In form editing the new button reads 取消 during an add, so this click drops the typed record
    // and its number.
    if (flow_.editing == Editing::Form && state() == State::Adding) {
        editor_.browse();
        newNumber_.clear();
        if (numberBox_)
            numberBox_->clear();
        clearForm(Clearing::NewRecord);
        return;
    }
    startAdding();
}

void RecordWindow::startAdding()
{
    editor_.startAdding();
    // Without this, followList() would look up the earlier record and act on it during the add.
    shownKey_.reset();
    clearForm(Clearing::NewRecord);
    showNewNumber();
}

void RecordWindow::changeClicked()
{
    if (refusesWrite())
        return;
    // Only form editing needs a current row here. Other modes start changing without one, and
    // saveClicked() later relies on shownKey_ instead.
    if (flow_.editing == Editing::Form && !grid_->hasCurrentDataRow()) {
        tell(messages_.noRowToChange);
        return;
    }
    startChanging();
}

void RecordWindow::startChanging() { editor_.startChanging(); }

void RecordWindow::saveClicked()
{
    if (refusesWrite())
        return;
    const State now = state();
    RequiredFields& checks = required(now);
    // Checking before the state makes a save while browsing still report an empty required field,
    // though nothing is stored. Otherwise such a save returns silently.
    if (flow_.checksBeforeState && !checks.check(prompts(), this))
        return;
    if (now == State::Browsing)
        return;
    if (!flow_.checksBeforeState && !checks.check(prompts(), this))
        return;
    if (now == State::Adding) {
        // Refused leaves the form, the state and the offered number as they are.
        if (const Outcome outcome = addRecord(); outcome != Outcome::Refused)
            added(outcome == Outcome::Done);
        return;
    }
    // A change goes to the record the form shows; with none shown (修改 during an add) nothing is stored.
    if (const Outcome outcome = shownKey_ ? changeRecord(*shownKey_) : Outcome::Failed; outcome != Outcome::Refused)
        changed(outcome == Outcome::Done);
}

void RecordWindow::added(bool stored)
{
    if (!stored) {
        // What was typed stays, still adding, to be saved again: under the next free number when another
        // copy of the program took this one meanwhile.
        if (const QString next = nextNumber(); !next.isEmpty())
            offerNumber(next);
        tell(messages_.addFailed);
        return;
    }
    // Still adding, with the next number, ready for the next record.
    clearForm(Clearing::NextRecord);
    // Runs after the form is cleared, so the new number is the last thing written.
    showNewNumber();
    tell(messages_.added);
    relist();
}

void RecordWindow::changed(bool stored)
{
    // Form editing ends whether or not the change was stored, and before relist(), so that
    // followList() no longer holds back the selection's signal.
    if (flow_.editing == Editing::Form)
        editor_.browse();
    tell(stored ? messages_.changed : messages_.changeFailed);
    if (stored)
        relist();
}

void RecordWindow::deleteClicked()
{
    if (refusesWrite())
        return;
    if (!grid_->hasCurrentDataRow()) {
        tell(messages_.noRowToDelete);
        return;
    }
    const int row = grid_->currentShopRow();
    if (!confirmDelete(row))
        return;
    const std::optional<qint64> key = grid_->key(row);
    // A row without a key counts as failed and removeRecord() is not called, so Done below implies
    // that key has a value.
    const Outcome outcome = key ? removeRecord(*key) : Outcome::Failed;
    if (outcome == Outcome::Failed)
        tell(messages_.deleteFailed);
    else if (outcome == Outcome::Done)
        recordDeleted(row, *key);
}

bool RecordWindow::confirmDelete(int shopRow) { return askToDeleteRow(prompts(), this, grid_->text(shopRow, 0)); }

void RecordWindow::recordDeleted(int shopRow, qint64 key)
{
    // The row below or above becomes current and is shown; with none left, the form shows nothing.
    grid_->removeRow(shopRow);
    // Removing the row may already have shown a neighbour and moved shownKey_ on. If it still
    // holds the deleted key, no other record took its place and the form is emptied.
    if (shownKey_ == key)
        showNoRecord();
    tell(messages_.deleted);
}

void RecordWindow::searchRequested()
{
    // Without a search value the present list stays.
    if (const std::optional<QString> value = search_->searchValue(prompts(), this))
        showList([&] { search(*value); });
}

// Defaults for windows that do not override these. Storing reports failure rather than a success
// that never happened, and an empty next number makes added() keep the one already offered after a
// failed add.
bool RecordWindow::showRecord(qint64) { return false; }
void RecordWindow::clearForm(Clearing) {}
QString RecordWindow::nextNumber() { return {}; }
RecordWindow::Outcome RecordWindow::addRecord() { return Outcome::Failed; }
RecordWindow::Outcome RecordWindow::changeRecord(qint64) { return Outcome::Failed; }
void RecordWindow::listChosen() {}
void RecordWindow::search(const QString&) {}

void RecordWindow::followServerChanges(const QString& table)
{
    new ChangeFollower(
        session_, {table},
        [this](const QList<TableChange>& changes) {
            const bool onlyChanged = std::all_of(changes.begin(), changes.end(), [](const TableChange& change) {
                return change.kind == TableChange::Kind::Changed;
            });
            // Rows that only changed can be rewritten in place in a streamed grid. One added or
            // removed record among the changes, or a grid that is not streamed, needs the list
            // filled again.
            if (onlyChanged && grid_->isStreamed())
                grid_->rewriteRows();
            else
                listShownAgain();
        },
        this);
}

void RecordWindow::listShownAgain()
{
    if (!shownSearch_) {
        listChosen();
        return;
    }
    // These must be copies: listFound() replaces shownSearch_, which would leave references into
    // it dangling.
    const auto [statement, write] = *shownSearch_;
    listFound(statement, write);
    // listFound() alone does not bring the form back in line with the grid; showList() is not
    // involved on this path.
    followList();
}

void RecordWindow::relist()
{
    // Goes back to the first filter entry before listing, so the list and the filter box agree.
    if (displayFilter_)
        displayFilter_->setCurrentIndex(0);
    listChosen();
}

} // namespace qinghe
