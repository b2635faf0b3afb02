#pragma once

#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace qinghe {

class DataGrid;

// The form of a record window and its three states. Each state decides what the form shows: the
// caption of the new button ("新建", "取消" while adding), the hint beside the buttons, and the
// program-wide EditMode that names the operation (empty while browsing). The state is kept here,
// never read back from a caption.
class RecordEditor {
public:
    enum class State { Browsing, Adding, Changing };

    static inline const QString kNewCaption = QStringLiteral("新建");
    static inline const QString kCancelCaption = QStringLiteral("取消");
    static inline const QString kAddingHint = QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。");
    static inline const QString kChangingHint = QStringLiteral("您正在【修改】记录！修改完成点击【保存】即可。");

    // What a window shows of the state; every part may be left out (null or empty).
    struct Look {
        QPushButton* newButton = nullptr;
        QLabel* hint = nullptr;
        QString* editMode = nullptr; // the program-wide EditMode
        QString addingMode;          // e.g. "配件添加"
        QString changingMode;        // e.g. "配件修改"
    };

    RecordEditor();
    explicit RecordEditor(Look look, State initial = State::Browsing);
    // Shows the state on these controls from now on.
    void setLook(Look look);

    State state() const { return state_; }
    bool isEditing() const { return state_ != State::Browsing; }
    void browse() { show(State::Browsing); }
    void startAdding() { show(State::Adding); }
    void startChanging() { show(State::Changing); }

    static QString captionOf(State state);
    static QString hintOf(State state);
    QString editModeOf(State state) const;

private:
    void show(State state);

    Look look_;
    State state_;
};

// After a record window's list is filled anew its form shows the row of the record it holds (`code`
// in `codeColumn`), or nothing: never a record no row holds, which 修改 and 保存 would pass over. An
// add in progress is left alone; a change keeps what was typed when its record is still listed.
void followReload(DataGrid& grid, RecordEditor& editor, int codeColumn, const QString& code,
                  const std::function<void()>& showNothing);

} // namespace qinghe
