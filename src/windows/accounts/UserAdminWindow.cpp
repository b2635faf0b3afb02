/*
 * Shows the shop's accounts in a grid and lets the user add, change or delete them. RecordWindow
 * drives the work through the overrides here: startAdding() and startChanging() open the modal
 * UserEditWindow, while a delete uses confirmDelete(), removeRecord() and recordDeleted(). An
 * account picked for a change or a delete is rebuilt from its row through UserListModel, so it
 * carries no password. After a save or a delete the whole list is read again from UserAccounts
 * instead of patching one row.
 */
#include "accounts/UserAdminWindow.h"

#include "accounts/UserEditWindow.h"
#include "accounts/UserListModel.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/Session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

const QString kLastSuperUser = QStringLiteral("至少要保留一个超级用户账户，不能删除！");

} // namespace

// The base class receives the new model and its grid hands it back, so the static_cast holds only
// as long as the model created here is a UserListModel.
UserAdminWindow::UserAdminWindow(Session& session, QWidget* parent)
    : RecordWindow(session, new UserListModel, QStringLiteral("用户表格"), parent), session_(session),
      accounts_(session.stores(), session.loginContext.userName),
      model_(static_cast<UserListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("UserAdminWindow"));
    setWindowTitle(QStringLiteral("用户管理"));
    resize(362, 226);
    Messages said;
    said.deleted = {QStringLiteral("删除成功！")};
    said.deleteFailed = {QStringLiteral("删除失败！")};
    said.noRowToChange = {QStringLiteral("请选择一条要修改的用户"), QStringLiteral("错误信息")};
    said.noRowToDelete = {QStringLiteral("请选择一个要删除的项目！")};
    setMessages(said);

    grid()->setColumns(UserListModel::headers(), {120, 70, -1});
    auto* newButton = namedButton(QStringLiteral("按钮_新建"), QStringLiteral("新建"), this);
    auto* modifyButton = namedButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), this);
    auto* deleteButton = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this);
    auto* closeButton = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), this);
    // The null stands in the place of a save button: saving is done in the account editor.
    useButtons(newButton, modifyButton, nullptr, deleteButton);
    // Esc closes the window as the button does (QDialog's own Esc).
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {newButton, modifyButton, deleteButton, closeButton})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid(), 1);
    layout->addLayout(buttons);

    fillList();
    // The window opens on 新建, not on the grid.
    newButton->setFocus();
}

void UserAdminWindow::fillList()
{
    const std::vector<UserAccount> accounts = accounts_.list();
    showList([&] {
        DataGrid::Fill fill(*grid());
        grid()->setRowCount(1);
        for (const UserAccount& account : accounts)
            model_->writeAccount(grid()->toModelRow(grid()->appendRow()), account);
    });
}

void UserAdminWindow::listChosen() { fillList(); }

// The grid's row number has to be turned into the model's before the model can be asked.
UserAccount UserAdminWindow::accountOf(int shopRow) const { return model_->account(grid()->toModelRow(shopRow)); }

void UserAdminWindow::startAdding() { openEditor({EditMode::New, {}}); }

void UserAdminWindow::startChanging() { openEditor({EditMode::Modify, accountOf(grid()->currentShopRow())}); }

void UserAdminWindow::openEditor(const UserEditRequest& request)
{
    UserEditWindow editor(session_, request, this);
    connect(&editor, &UserEditWindow::saved, this, &UserAdminWindow::fillList);
    editor.exec();
}

// The refusals come first and the question last, so nobody confirms a delete that is then turned
// down for a reason already known here.
bool UserAdminWindow::confirmDelete(int shopRow)
{
    const UserAccount account = accountOf(shopRow);
    if (UserAccounts::isProtectedAdmin(account.name, account.scheme)) {
        prompts().inform(this, QStringLiteral("超级用户不能删除！"));
        return false;
    }
    // Refused before the question; the delete itself checks again on the record it finds.
    if (accounts_.isLastSuperUser(account.scheme)) {
        prompts().inform(this, kLastSuperUser);
        return false;
    }
    // The session would go on under a name that no longer exists.
    if (account.name == session_.loginContext.userName) {
        prompts().inform(this, UserAccounts::refusal(UserAccounts::Outcome::SignedIn));
        return false;
    }
    return askToDeleteRecord(prompts(), this, account.name);
}

RecordWindow::Outcome UserAdminWindow::removeRecord(qint64 key)
{
    // The key leads to the row, the row to the name, and the store deletes by that name. The row
    // must therefore still be in the grid when this runs.
    const UserAccounts::Outcome outcome = accounts_.deleteAccount(accountOf(grid()->findKeyRow(key)).name);
    // Refused is returned where the reason has just been told; Failed goes back without a message
    // from here.
    switch (outcome) {
    case UserAccounts::Outcome::Done:
        return Outcome::Done;
    case UserAccounts::Outcome::ProtectedAdmin:
    case UserAccounts::Outcome::SignedIn:
    case UserAccounts::Outcome::NotAllowed:
        prompts().inform(this, UserAccounts::refusal(outcome));
        return Outcome::Refused;
    case UserAccounts::Outcome::LastSuperUser:
        prompts().inform(this, kLastSuperUser);
        return Outcome::Refused;
    case UserAccounts::Outcome::Failed:
        // A record marked but not purged would go with the next delete that succeeds: reading the
        // file again drops the mark.
        session_.shop().reopenAccounts();
        // Lists the accounts from the reopened store, so the grid matches what the failed delete
        // left behind.
        fillList();
        break;
    case UserAccounts::Outcome::NotFound:
    case UserAccounts::Outcome::NameTaken:
    case UserAccounts::Outcome::BadPassword:
        break;
    }
    return Outcome::Failed;
}

// The list shows the store as it is now.
void UserAdminWindow::recordDeleted(int, qint64)
{
    // The row and key passed in are not needed, as the whole list is built anew.
    fillList();
    tell(messages().deleted);
}

} // namespace qinghe
