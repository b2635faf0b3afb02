#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qinghe {

class RecordStore;
class StoreRegistry;

struct UserAccount {
    QString name;
    QString scheme;
};

// The account store as the account windows work on it: each operation selects "user", finds the
// account it acts on by name just before it writes, and checks there what may be done to it, so a
// write never lands on a record other than the one the checks saw. "user" stays the current store.
class UserAccounts {
public:
    enum class Outcome {
        Done,
        NameTaken,      // another account already has the name
        NotFound,       // no account of the name being changed or deleted
        ProtectedAdmin, // "admin" holding 超级用户 is never deleted
        LastSuperUser,  // the shop would be left without an account holding 超级用户
        Failed,         // the store refused the write (or the password could not be hashed)
    };

    static inline const QString kAdminName = QStringLiteral("admin");

    explicit UserAccounts(StoreRegistry& stores);

    // Every account in store order.
    std::vector<UserAccount> list();
    // Every scheme's name in store order (walks "qx", then selects "user" again).
    QStringList schemeNames();

    // Whether deleting (or moving off 超级用户) the account that holds `scheme` would leave no account
    // holding 超级用户.
    bool isLastSuperUser(const QString& scheme);

    // A new account; the name is stored as given (callers trim it), the password as its hash.
    Outcome registerAccount(const QString& name, const QString& password, const QString& scheme);
    // Replaces every field of the account now named `editedName`.
    Outcome modifyAccount(const QString& editedName, const QString& name, const QString& password,
                          const QString& scheme);
    Outcome deleteAccount(const QString& name);

    static bool isProtectedAdmin(const QString& name, const QString& scheme);

private:
    RecordStore* users();
    int superUserCount(RecordStore& users);

    StoreRegistry& stores_;
};

} // namespace qinghe
