#pragma once

#include "accounts/EditMode.h"
#include "accounts/UserAccounts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qinghe {

class Session;

// What the account list asks of the editor: a new account, or a change of the account it gives.
struct UserEditRequest {
    EditMode editMode = EditMode::New;
    UserAccount passedValues; // the account to modify: its name and its scheme
};

// One account: registers a new one (注册) or modifies the one the request names (修改). The password is
// typed twice; a change with both boxes empty keeps the stored one. A save that goes in emits saved() and
// closes the window.
class UserEditWindow : public QDialog {
    Q_OBJECT
public:
    UserEditWindow(Session& session, UserEditRequest request, QWidget* parent);

Q_SIGNALS:
    void saved();

private:
    void saveClicked();
    void saveNew(const QString& name);
    void saveChange(const QString& name, const std::optional<QString>& password);
    void schemeTyped();

    Session& session_;
    UserAccounts accounts_;
    bool modifying_ = false;
    // The account being changed, as it was named when the editor opened.
    QString editedUserName_;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QLabel* passwordHint_ = nullptr;
    QComboBox* scheme_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
