#pragma once

#include "accounts/UserAccounts.h"
#include "ui/RecordWindow.h"

namespace qinghe {

class Session;
class UserListModel;
struct UserEditRequest;

// The shop's accounts: the list (passwords never shown), new, modify and delete. New and modify open the
// account editor; the list is filled again after every save there.
class UserAdminWindow : public RecordWindow {
    Q_OBJECT
public:
    UserAdminWindow(Session& session, QWidget* parent);

    // Lists every account again, in store order.
    void fillList();

private:
    void listChosen() override;
    UserAccount accountOf(int shopRow) const;
    // 新建 and 修改 open the account editor.
    void startAdding() override;
    void startChanging() override;
    void openEditor(const UserEditRequest& request);
    // A delete checks the shop keeps its administrators, asks, then lists the store again.
    bool confirmDelete(int shopRow) override;
    Outcome removeRecord(qint64 key) override;
    void recordDeleted(int shopRow, qint64 key) override;

    Session& session_;
    UserAccounts accounts_;
    UserListModel* model_;
};

} // namespace qinghe
