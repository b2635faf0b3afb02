/*
 * Lists the accounts in a grid and starts registering, changing and deleting them. Rows are filled
 * from UserAccounts, and the commands take the account's name and scheme back from the current
 * row. The editor gets its mode and values through fields of the shared Program, which are set
 * before it is opened, and its saved signal refills the grid. Deleting checks what the grid shows,
 * asks, and then leaves the final decision to UserAccounts, whose outcome picks the message.
 */
#include "accounts/UserAdminWindow.h"

#include "accounts/UserEditWindow.h"
#include "data/UserStore.h"
#include "shell/Program.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/Prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// These are positions in the grid, so they must keep the order of the titles in setColumns and of
// the cells written by fillList.
enum Column { Name, Password, Scheme };

// The same for every account: it says nothing of the password.
const QString kPasswordMask = QStringLiteral("******");
const QString kLastSuperUser = QStringLiteral("至少要保留一个超级用户账户，不能删除！");

} // namespace

UserAdminWindow::UserAdminWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), accounts_(program.stores(), program.loginContext.userName)
{
    setObjectName(QStringLiteral("UserAdminWindow"));
    setWindowTitle(QStringLiteral("用户管理"));
    resize(362, 226);

    grid_ = named(new DataGrid(this), QStringLiteral("用户表格"));
    grid_->setColumns({QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("权限")}, {120, 70, -1});
    newButton_ = namedButton(QStringLiteral("按钮_新建"), QStringLiteral("新建"), this);
    modifyButton_ = namedButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), this);
    deleteButton_ = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this);
    closeButton_ = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), this);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {newButton_, modifyButton_, deleteButton_, closeButton_})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(newButton_, &QPushButton::clicked, this, &UserAdminWindow::newClicked);
    connect(modifyButton_, &QPushButton::clicked, this, &UserAdminWindow::modifyClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &UserAdminWindow::deleteClicked);
    // Esc closes the window as the button does (QDialog's own Esc).
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    fillList();
    // Focus on the grid would make its first row current unseen, and 修改 or 删除 would act on it.
    newButton_->setFocus();
}

void UserAdminWindow::fillList()
{
    // The accounts are read completely before the grid is touched, so the old rows are cleared
    // only once the new ones are at hand.
    const std::vector<UserAccount> accounts = accounts_.list();
    DataGrid::Fill fill(*grid_);
    // Going back to one row first makes a refill replace the accounts instead of adding them
    // again: three accounts always end as four rows.
    grid_->setRowCount(1);
    for (const UserAccount& account : accounts)
        grid_->setRow(grid_->appendRow(), {account.name, kPasswordMask, account.scheme});
}

void UserAdminWindow::newClicked()
{
    // Set before opening, because the editor learns from this shared field whether it registers or
    // changes.
    program_.editMode = UserEditWindow::kRegisterMode;
    openEditor();
}

void UserAdminWindow::modifyClicked()
{
    if (!grid_->hasCurrentDataRow()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条要修改的用户"), QStringLiteral("错误信息"));
        return;
    }
    const int row = grid_->currentShopRow();
    // The order is name, then scheme. The name is what identifies the account to the editor, so it
    // is passed exactly as listed.
    program_.passedValues = {grid_->text(row, Name), grid_->text(row, Scheme)};
    program_.editMode = UserEditWindow::kModifyMode;
    openEditor();
}

void UserAdminWindow::openEditor()
{
    // The callback gets the editor so that its signal can be connected. With this window as
    // receiver, Qt drops the connection when either side is destroyed.
    program_.open<UserEditWindow>(this, [this](UserEditWindow& editor) {
        connect(&editor, &UserEditWindow::saved, this, &UserAdminWindow::fillList);
    });
}

// The checks run from the row itself to the store and then the session, and the question comes
// last. Each refusal gives its own message and returns, so only an account that passes them all
// reaches deleteAccount.
void UserAdminWindow::deleteClicked()
{
    Prompts& prompts = program_.prompts();
    if (!grid_->hasCurrentDataRow()) {
        prompts.inform(this, QStringLiteral("请选择一个要删除的项目！"));
        return;
    }
    const int row = grid_->currentShopRow();
    // Copied out of the grid, since the name is still needed for the question and the delete, and
    // a refill replaces the rows.
    const QString name = grid_->text(row, Name);
    const QString scheme = grid_->text(row, Scheme);
    if (UserAccounts::isProtectedAdmin(name, scheme)) {
        prompts.inform(this, QStringLiteral("超级用户不能删除！"));
        return;
    }
    // Refused before the question; the delete itself checks again on the record it finds.
    if (accounts_.isLastSuperUser(scheme)) {
        prompts.inform(this, kLastSuperUser);
        return;
    }
    // The session would go on under a name that no longer exists.
    if (name == program_.loginContext.userName) {
        prompts.inform(this, UserAccounts::refusal(UserAccounts::Outcome::SignedIn));
        return;
    }
    // Declining ends the command without a message; nothing has been written yet.
    if (!askToDeleteRecord(prompts, this, name))
        return;
    const UserAccounts::Outcome outcome = accounts_.deleteAccount(name);
    // Cases that return have already told the user the result; those that break share the general
    // failure message after the switch.
    switch (outcome) {
    case UserAccounts::Outcome::Done:
        // Refilled before the message, so the deleted account is already gone from the list while
        // the message is up.
        fillList();
        prompts.inform(this, QStringLiteral("删除成功！"));
        return;
    case UserAccounts::Outcome::ProtectedAdmin:
    case UserAccounts::Outcome::SignedIn:
    case UserAccounts::Outcome::NotAllowed:
        prompts.inform(this, UserAccounts::refusal(outcome));
        return;
    // Still possible after the earlier check: two holders may have been counted then and only one
    // when the delete looked again.
    case UserAccounts::Outcome::LastSuperUser:
        prompts.inform(this, kLastSuperUser);
        return;
    case UserAccounts::Outcome::Failed:
        // A record marked but not purged would go with the next delete that succeeds: reading the
        // file again drops the mark.
        program_.shop().reopenAccounts();
        // Must follow the reopening, so that the rows come from the file as read again and not
        // from the store with its mark.
        fillList();
        break;
    // When the account is not found no record was marked, so there is nothing to undo by reopening
    // the store.
    case UserAccounts::Outcome::NotFound:
    case UserAccounts::Outcome::NameTaken:
    case UserAccounts::Outcome::BadPassword:
        break;
    }
    prompts.inform(this, QStringLiteral("删除失败！"));
}

} // namespace qinghe
