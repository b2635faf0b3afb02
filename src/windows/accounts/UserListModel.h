#pragma once

#include "accounts/UserAccounts.h"
#include "ui/GridModel.h"

#include <QStringList>

namespace qinghe {

// The accounts as the user list shows them: one row an account, its store record's key as the row's key.
// The password column shows the same mask for every account: it tells nothing of the password.
class UserListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Name, Password, Scheme };

    explicit UserListModel(QObject* parent = nullptr);
    static QStringList headers();

    void writeAccount(int row, const UserAccount& account);
    UserAccount account(int row) const;
};

} // namespace qinghe
