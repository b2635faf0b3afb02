#pragma once

#include "accounts/UserAccounts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qinghe {

class Program;

// One account: registers a new one (EditMode "注册") or modifies the one named in PassedValues
// (EditMode "修改"). The password is typed twice; a change with both boxes empty keeps the stored one.
// A save that goes in emits saved() and closes the window.
class UserEditWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kRegisterMode = QStringLiteral("注册");
    static inline const QString kModifyMode = QStringLiteral("修改");

    UserEditWindow(Program& program, QWidget* parent);

Q_SIGNALS:
    void saved();

private:
    void saveClicked();
    void saveNew(const QString& name);
    void saveChange(const QString& name, const std::optional<QString>& password);
    void schemeTyped();

    Program& program_;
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
