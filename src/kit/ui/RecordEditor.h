#pragma once

#include <QString>

class QLabel;
class QPushButton;

namespace qinghe {

// The form of a record window and its three states. Each state decides what the form shows: the
// caption of the new button ("新建", "取消" while adding) and the hint beside the buttons. The state is
// kept here, never read back from a caption.
class RecordEditor {
public:
    enum class State { Browsing, Adding, Changing };

    static inline const QString kNewCaption = QStringLiteral("新建");
    static inline const QString kCancelCaption = QStringLiteral("取消");
    static inline const QString kAddingHint = QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。");
    static inline const QString kChangingHint = QStringLiteral("您正在【修改】记录！修改完成点击【保存】即可。");

    // What a window shows of the state; either may be left out.
    struct Look {
        QPushButton* newButton = nullptr;
        QLabel* hint = nullptr;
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

private:
    void show(State state);

    Look look_;
    State state_;
};

} // namespace qinghe
