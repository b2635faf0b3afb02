#pragma once

#include <QFrame>
#include <QPushButton>

class QDialog;
class QGridLayout;
class QLabel;
class QLayout;

namespace qinghe {

class PickOnly;

// The bottom frame of a record window: captioned boxes in three columns, the editing hint
// (标签_操作), 新建 / 修改 / 保存 / 删除, and 关闭(Esc) beside the frame, which rejects the window.
class RecordFrame : public QFrame {
public:
    enum class HintPlace { BesideButtons, OwnLine };

    explicit RecordFrame(QDialog* window);

    // A caption and its box in one of the three columns; the box may span the columns to its right.
    void place(int row, int column, const QString& caption, QWidget* box, int span = 1);
    void place(int row, int column, QLabel* caption, QWidget* box, int span = 1);
    // After the boxes: the hint and the buttons go below them, and the window is laid out as its
    // top bar, the grid taking the spare height, and this frame with 关闭(Esc).
    void finish(HintPlace hintPlace, QLayout* top, QWidget* grid);

    // A window opened as a picker without its right: the notice goes on top, the four buttons off.
    void showPickOnly(const PickOnly& pickOnly);

    QLabel* hint() const { return hint_; }
    QPushButton* newButton() const { return newButton_; }
    QPushButton* changeButton() const { return changeButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* closeButton() const { return closeButton_; }

private:
    QDialog* window_;
    QGridLayout* boxes_;
    int rows_ = 0;
    QLabel* hint_;
    QPushButton* newButton_;
    QPushButton* changeButton_;
    QPushButton* saveButton_;
    QPushButton* deleteButton_;
    QPushButton* closeButton_;
};

} // namespace qinghe
