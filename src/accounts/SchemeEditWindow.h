#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qinghe {

class DataGrid;
class Program;

// 新建权限 / 修改方案: the 15 permissions of one scheme, each "允许" or "禁止", flipped with the
// check box that stands over the chosen row. EditMode says which; when modifying, PassedValues slot 1
// names the scheme and slot 2 holds its record's key. The grid is the editor's own copy of the flags; a save writes
// them to the schemes store and leaves the window open. The signed-in user's gating is not touched: a change applies at
// the next sign-in.
class SchemeEditWindow : public QDialog {
    Q_OBJECT
public:
    SchemeEditWindow(Program& program, QWidget* parent);

    // 保存(Ent).
    void save();

Q_SIGNALS:
    // A save wrote to the store (or tried to and put it back): the scheme list is out of date.
    void schemesChanged();

private:
    void load();
    void setState(int row, bool forbidden, bool byHand);
    // Puts the check box over column 1 of the row, checked when the row allows; -1 hides it.
    void chooseRow(int row);
    void boxClicked(bool checked);
    std::array<bool, 15> flags() const;

    Program& program_;
    DataGrid* grid_ = nullptr;
    QCheckBox* box_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool modifying_ = false;
    qint64 loadedKey_ = 0; // the record being modified
    int boxRow_ = -1;      // the row the check box stands over, -1 while hidden
};

} // namespace qinghe
