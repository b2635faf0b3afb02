#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qinghe {

class RecordStore;
class StoreRegistry;

struct UserAccount {
    QString name;
    QString scheme;
    qint64 key = 0; // the store record's key
};

// The account store as the account windows work on it: each operation selects "user", finds the
// account it acts on by name just before it writes, and checks there what may be done to it, so a
// write never lands on a record other than the one the checks saw. "user" stays the current store.
//
// Every write is made for the signed-in account (the actor), whose rights are read from the stores at
// the moment of the write. Only a super user (an actor holding 超级用户) may hand out, take over or
// remove management rights: another actor may not give an account a managing scheme (超级用户, or
// one that allows 用户管理 or 权限管理), nor change or delete an account that holds one, apart from
// setting their own password.
class UserAccounts {
public:
    enum class Outcome {
        Done,
        NameTaken,      // another account already has the name
        NotFound,       // no account of the name being changed or deleted
        ProtectedAdmin, // "admin" holding 超级用户 is never deleted
        LastSuperUser,  // the shop would be left without an account holding 超级用户
        SignedIn,       // the signed-in account itself is not deleted
        NotAllowed,     // the actor is no super user and the account or scheme manages the shop
        BadPassword,    // the password breaks the password rule
        Failed,         // the store refused the write (or the password could not be hashed)
    };

    static inline const QString kAdminName = QStringLiteral("admin");

    UserAccounts(StoreRegistry& stores, QString actor);

    // Every account in store order, with its record's key.
    std::vector<UserAccount> list();
    // Every scheme's name in store order (walks "qx", then selects "user" again).
    QStringList schemeNames();

    // Whether deleting (or moving off 超级用户) the account that holds `scheme` would leave no account
    // holding 超级用户.
    bool isLastSuperUser(const QString& scheme);
    // Whether the actor holds 超级用户 now.
    bool actorIsSuperUser();
    // Whether this scheme gives management rights: 超级用户, or a scheme allowing 用户管理 or 权限管理.
    bool isManagingScheme(const QString& scheme);

    // A new account; the name is stored as given (callers trim it), the password as its hash.
    Outcome registerAccount(const QString& name, const QString& password, const QString& scheme);
    // Replaces the account now named `editedName`; without a password the stored one stays.
    Outcome modifyAccount(const QString& editedName, const QString& name, const std::optional<QString>& password,
                          const QString& scheme);
    Outcome deleteAccount(const QString& name);

    static bool isProtectedAdmin(const QString& name, const QString& scheme);
    // The message for an outcome other than Done (the window's own words for NameTaken and Failed).
    static QString refusal(Outcome outcome);

private:
    RecordStore* users();
    int superUserCount(RecordStore& users);

    StoreRegistry& stores_;
    QString actor_;
};

} // namespace qinghe
