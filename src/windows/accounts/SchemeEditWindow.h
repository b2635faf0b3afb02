#pragma once

#include "accounts/EditMode.h"
#include "accounts/SchemeStatements.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qinghe {

class DataGrid;
class Session;

// What the scheme list asks of the editor: a new scheme, or a change of the scheme it gives.
struct SchemeEditRequest {
    EditMode editMode = EditMode::New;
    SchemeEntry passedValues; // the scheme to modify: its record's key and its name as listed
};

// 新建权限 / 修改方案: the 15 permissions of one scheme, each "允许" or "禁止", flipped with the
// check box that stands over the chosen row. The request says which. The grid is the editor's own copy of
// the flags; a save writes them to the schemes store and leaves the window open. The signed-in user's
// gating is not touched: a change applies at the next sign-in.
class SchemeEditWindow : public QDialog {
    Q_OBJECT
public:
    SchemeEditWindow(Session& session, SchemeEditRequest request, QWidget* parent);

    // 保存(Ent).
    void save();

Q_SIGNALS:
    // A save wrote to the store (or tried to and put it back): the scheme list is out of date.
    void schemesChanged();

private:
    void load(const SchemeEditRequest& request);
    void setState(int row, bool forbidden, bool byHand);
    // Puts the check box over column 1 of the row, checked when the row allows; -1 hides it.
    void chooseRow(int row);
    void boxClicked(bool checked);
    std::array<bool, 15> flags() const;

    Session& session_;
    DataGrid* grid_ = nullptr;
    QCheckBox* box_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool modifying_ = false;
    qint64 loadedKey_ = 0; // the record being modified
    int boxRow_ = -1;      // the row the check box stands over, -1 while hidden
    // What the grid shows for each flag, kept here so a save never reads the words back.
    std::array<bool, 15> forbidden_{};
};

} // namespace qinghe
