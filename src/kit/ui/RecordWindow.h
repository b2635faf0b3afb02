#pragma once

#include "data/ListStatement.h"
#include "ui/GridFill.h"
#include "ui/PickOnly.h"
#include "ui/Prompts.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"
#include "ui/SearchBar.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qinghe {

class DataGrid;
class GridModel;
class RecordFrame;
class Session;
struct ListStatement;

// A window that keeps one kind of record: a grid over the window's own list model (each row holding its
// record's key), a search bar, a form, and the flow such windows share: 新建, 修改, 保存, 删除 and the
// search, with one order of checks, and what a new current row or a list filled anew does to the form.
//
// A window says what its record is (show it in the form, clear the form, add, change and remove it) and
// lists it with its own statements. Where its rules differ, its Flow says so, or it overrides the one step.
//
// The form never shows a record that no row of the list holds: after every fill it shows the row of its
// record again, or nothing. Focus arriving in the grid never chooses a row (DataGrid), so it never ends an
// add, and a fill during an add or a change keeps what was typed.
class RecordWindow : public QDialog {
    Q_OBJECT
public:
    using State = RecordEditor::State;

    // How the editing state moves.
    enum class Editing {
        // Browse, add or change: 新建 starts or cancels an add, 修改 needs a chosen row, another row ends an
        // add, a change that was saved ends the change.
        Form,
        // New or modify, never browsing: each lasts until the other is chosen, through new rows and saves.
        EntryMode,
    };
    struct Flow {
        Editing editing = Editing::Form;
        // Another row ends a change as it ends an add.
        bool rowChangeEndsChange = false;
        // 保存 checks the required boxes before the state, so even while browsing it names a missing box.
        bool checksBeforeState = false;
    };

    // What the window tells the user; an empty text says nothing.
    struct Message {
        QString text;
        QString title = QStringLiteral("信息：");
        Prompts::Icon icon = Prompts::Icon::None;
    };
    struct Messages {
        Message added;
        Message addFailed;
        Message changed;
        Message changeFailed;
        Message deleted;
        Message deleteFailed;
        Message noRowToChange; // 修改 with no row chosen
        Message noRowToDelete; // 删除 with no row chosen
    };
    // The words of the shop's record windows for "客户资料" and the like: "客户资料添加成功！" titled "成功",
    // "客户资料添加失败！" titled "错误" with the error icon, and "请选择一条要删除的记录".
    static Messages recordMessages(const QString& record);

    ~RecordWindow() override;

protected:
    // What a write did: stored, failed (the window's failure message follows), or refused by a rule of
    // the window, which has said why; nothing was written then.
    enum class Outcome { Done, Failed, Refused };
    static Outcome outcomeOf(bool stored);
    // What the form is cleared for.
    enum class Clearing {
        NoRecord,   // no row is chosen, or its record is gone: the form shows nothing
        NewRecord,  // 新建 or 取消: the boxes a new record fills (the number box is the window's)
        NextRecord, // an add was stored: ready for the next record
    };

    // The grid, named `gridName`, takes the model over.
    RecordWindow(Session& session, GridModel* model, const QString& gridName, QWidget* parent);

    Session& session() { return session_; }
    // On a server shop, the list follows what other counters change in `table`: rows added or removed
    // list what is shown again (listShownAgain), rows only changed are written again where they are; the form keeps
    // its record and what is being typed into it (an add or a change goes on; 保存 then stores it
    // over the other's change).
    void followServerChanges(const QString& table);
    Prompts& prompts();

    // The window's controls, made here so that the flow knows them.
    DataGrid* grid() const { return grid_; }
    // The bottom frame with 新建 / 修改 / 保存 / 删除, its hint and 关闭(Esc), wired to the flow.
    RecordFrame* makeFrame();
    // The same for a window that lays its buttons out itself; any may be null.
    void useButtons(QPushButton* newButton, QPushButton* changeButton, QPushButton* saveButton,
                    QPushButton* deleteButton);
    // The display filter; choosing an item runs listChosen().
    QComboBox* makeDisplayFilter(const QString& objectName, const QStringList& items);
    QComboBox* displayFilter() const { return displayFilter_; }
    // The search bar (an empty count label name: the bar counts nothing); its button runs search().
    SearchBar* makeSearchBar(const SearchBar::Names& names, const QStringList& fields);
    SearchBar* searchBar() const { return search_; }
    // "显示条件" and the filter, "查找" and the search bar, in one row.
    QHBoxLayout* makeTopBar();
    // The read-only green box that shows the record's number after its prefix.
    QLineEdit* makeNumberBox(const QString& objectName, const QString& prefix, QWidget* parent);
    void setNumberBox(QLineEdit* box, const QString& prefix);

    void setFlow(const Flow& flow) { flow_ = flow; }
    void setMessages(const Messages& messages) { messages_ = messages; }
    const Messages& messages() const { return messages_; }
    // Opened for a user whose scheme forbids the window's own right (flag 1..15), the window only picks:
    // nothing is written from here.
    void pickOnlyWithoutRight(int flag);
    const PickOnly& pickOnly() const { return pickOnly_; }
    // True, after telling the user, when the window may not write.
    bool refusesWrite();

    // The boxes 保存 needs, in the order they are checked: for both an add and a change, or for one.
    void require(QWidget* box, const QString& message, RequiredFields::Kind kind = RequiredFields::Kind::Text);
    RequiredFields& required(State state);

    RecordEditor& editor() { return editor_; }
    State state() const { return editor_.state(); }
    // The number offered to the record being added (without its prefix).
    const QString& newNumber() const { return newNumber_; }
    // Offers `number` (without its prefix) to the record being added, in its number box.
    void offerNumber(const QString& number);

    // Fills the list (`fill` runs the statement), then has the form follow it: the row of its record is
    // chosen again, or the form shows nothing when no row holds it. Filling is no choice of the user: an
    // add or a change in progress goes on with what was typed.
    void showList(const std::function<void()>& fill);
    // Lists a search's rows, and the bar counts them once all are read.
    void listFound(const ListStatement& statement, RowWriter write);
    // Makes the row current and shows its record, also when it was current already.
    void chooseRow(int shopRow, int column = -1);
    void tell(const Message& message);

    // What the window's record is.
    // Shows the stored record in the form; false when it is gone.
    virtual bool showRecord(qint64 key);
    virtual void clearForm(Clearing clearing);
    // The number the next new record gets; empty when there is none to offer.
    virtual QString nextNumber();
    virtual Outcome addRecord();
    virtual Outcome changeRecord(qint64 key);
    virtual Outcome removeRecord(qint64 key) = 0;

    // Its lists.
    // The list the display filter chooses.
    virtual void listChosen();
    // The list as a save leaves it: the display filter back on its first item.
    virtual void relist();
    // Lists what the search bar asks for (the value already checked and read half-width where it must be).
    virtual void search(const QString& value);
    // The list shown now, read again: the last search's rows while a search is shown, else the chosen list.
    virtual void listShownAgain();

    // The steps of the flow, for a window whose rules differ in one of them.
    virtual void newClicked();
    virtual void changeClicked();
    virtual void saveClicked();
    virtual void deleteClicked();
    virtual void startAdding();
    virtual void startChanging();
    virtual void added(bool stored);
    virtual void changed(bool stored);
    // The question before a delete: "你确定要删除KH-3这条数据吗？".
    virtual bool confirmDelete(int shopRow);
    virtual void recordDeleted(int shopRow, qint64 key);

private:
    void rowChosen(int shopRow);
    void showRecordOf(std::optional<qint64> key);
    void showNoRecord();
    void followList();
    void showNewNumber();
    void searchRequested();

    Session& session_;
    DataGrid* grid_;
    Flow flow_;
    Messages messages_;
    PickOnly pickOnly_{false, QString()};
    RecordEditor editor_;
    RequiredFields addChecks_;
    RequiredFields changeChecks_;
    RecordFrame* frame_ = nullptr;
    QLabel* hint_ = nullptr;
    QComboBox* displayFilter_ = nullptr;
    SearchBar* search_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QString numberPrefix_;
    std::optional<qint64> shownKey_; // the record the form shows; none while adding or showing nothing
    // The search the list shows, until a list is shown instead.
    std::optional<std::pair<ListStatement, RowWriter>> shownSearch_;
    QString newNumber_;
};

} // namespace qinghe
