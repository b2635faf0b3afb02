/*
 * Lists, registers, changes and deletes accounts in the user store on behalf of one signed-in
 * actor. Each write method looks up the actor's rights afresh, finds the account by name, and
 * returns the first refusal that applies before anything is written. Changes and deletions act on
 * the store's current record, so code added between the find and the write must not leave the
 * store on another record.
 */
#include "accounts/UserAccounts.h"

#include "accounts/SchemeStatements.h"
#include "data/PasswordHash.h"
#include "data/PasswordRule.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"

namespace qinghe {

UserAccounts::UserAccounts(StoreRegistry& stores, QString actor) : stores_(stores), actor_(std::move(actor)) {}

RecordStore* UserAccounts::users() { return stores_.users(); }

// Both parts must match exactly: an "admin" moved to another scheme loses this protection, and a
// super user of another name never has it.
bool UserAccounts::isProtectedAdmin(const QString& name, const QString& scheme)
{
    return name == kAdminName && scheme == PermissionStore::kSuperScheme;
}

// Done, NotFound, BadPassword and Failed give an empty string, so the caller needs its own words
// for those failures.
QString UserAccounts::refusal(Outcome outcome)
{
    switch (outcome) {
    case Outcome::ProtectedAdmin:
        return QStringLiteral("超级用户不能删除！");
    case Outcome::LastSuperUser:
        return QStringLiteral("至少要保留一个超级用户账户！");
    case Outcome::SignedIn:
        return QStringLiteral("不能删除当前登录的账户！");
    case Outcome::NotAllowed:
        return QStringLiteral("只有超级用户才能分配或修改带有用户管理、权限管理权限的账户！");
    case Outcome::NameTaken:
        return QStringLiteral("用户已被注册，请重新输入");
    default:
        return {};
    }
}

std::vector<UserAccount> UserAccounts::list()
{
    std::vector<UserAccount> accounts;
    RecordStore* store = users();
    if (!store)
        return accounts;
    // The walk leaves the store's current record where it was.
    const qint64 current = store->recordKey();
    for (store->firstRecord(); !store->isEOF(); store->skipRecords(1))
        accounts.push_back({store->readField(UserStore::kName).toString(),
                            store->readField(UserStore::kScheme).toString(), store->recordKey()});
    // When the old key cannot be reached again, skipping by the full record count leaves the store
    // past its last record.
    if (!store->goToKey(current))
        store->skipRecords(store->recordCount());
    return accounts;
}

QStringList UserAccounts::schemeNames()
{
    QStringList names;
    if (RecordStore* schemes = stores_.schemes())
        names = schemes->texts(PermissionStore::kScheme);
    return names;
}

int UserAccounts::superUserCount(RecordStore& store)
{
    return int(store.texts(UserStore::kScheme).count(PermissionStore::kSuperScheme));
}

// Takes the scheme the account holds, not its name. The count includes that account: with two
// holders one may go, with one it is the last.
bool UserAccounts::isLastSuperUser(const QString& scheme)
{
    RecordStore* store = users();
    return store && scheme == PermissionStore::kSuperScheme && superUserCount(*store) <= 1;
}

bool UserAccounts::actorIsSuperUser() { return holdsSuperScheme(stores_, actor_); }

bool UserAccounts::isManagingScheme(const QString& scheme) { return managesTheShop(stores_, scheme); }

UserAccounts::Outcome UserAccounts::registerAccount(const QString& name, const QString& password, const QString& scheme)
{
    if (PasswordRule::check(password) != PasswordRule::Problem::None)
        return Outcome::BadPassword;
    // Anyone may register an account on a scheme without management rights; only a managing scheme
    // needs a super user.
    if (!actorIsSuperUser() && isManagingScheme(scheme))
        return Outcome::NotAllowed;
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    // The search runs onward from the current record, so it has to start at the first or an
    // earlier account of this name would be missed.
    store->firstRecord();
    if (store->findRecord(UserStore::kName, name))
        return Outcome::NameTaken;
    const QString hashed = PasswordHash::hash(password);
    // An empty hash means hashing failed, and the account is refused rather than stored without a
    // password hash.
    if (hashed.isEmpty() || !store->addRecord({name, hashed, scheme}))
        return Outcome::Failed;
    return Outcome::Done;
}

UserAccounts::Outcome UserAccounts::modifyAccount(const QString& editedName, const QString& name,
                                                  const std::optional<QString>& password, const QString& scheme)
{
    if (password && PasswordRule::check(*password) != PasswordRule::Problem::None)
        return Outcome::BadPassword;
    const bool super = actorIsSuperUser();
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    store->firstRecord();
    if (!store->findRecord(UserStore::kName, editedName))
        return Outcome::NotFound;
    const QString heldScheme = store->readField(UserStore::kScheme).toString();
    // Both the scheme held and the one asked for are checked, which stops raising an ordinary
    // account as well as lowering a managing one. Moves between two ordinary schemes pass.
    if (!super) {
        // Their own password, and nothing else of a managing account, is what another actor may set.
        const bool ownPasswordOnly = editedName == actor_ && name == editedName && scheme == heldScheme;
        if ((isManagingScheme(heldScheme) || isManagingScheme(scheme)) && !ownPasswordOnly)
            return Outcome::NotAllowed;
    }
    // Lookups take the first account of a name, so a second one of the same name would hide one of them.
    if (name != editedName && store->texts(UserStore::kName).contains(name))
        return Outcome::NameTaken;
    // Only a move off 超级用户 is counted. The edited account is still among the holders here, so a
    // count of 2 leaves one behind and a count of 1 is refused.
    if (heldScheme == PermissionStore::kSuperScheme && scheme != PermissionStore::kSuperScheme &&
        superUserCount(*store) <= 1)
        return Outcome::LastSuperUser;
    // The record is rewritten with all its fields, so without a new password the stored hash is
    // carried over as it is.
    QString stored = store->readField(UserStore::kPassword).toString();
    if (password) {
        stored = PasswordHash::hash(*password);
        if (stored.isEmpty())
            return Outcome::Failed;
    }
    return store->modifyRecord({name, stored, scheme}) ? Outcome::Done : Outcome::Failed;
}

// The order of the checks decides which message is shown: a sole super user deleting their own
// account gets LastSuperUser, or ProtectedAdmin if named "admin", and SignedIn only when another
// super user exists.
UserAccounts::Outcome UserAccounts::deleteAccount(const QString& name)
{
    const bool super = actorIsSuperUser();
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    const int superUsers = superUserCount(*store);
    store->firstRecord();
    if (!store->findRecord(UserStore::kName, name))
        return Outcome::NotFound;
    const QString scheme = store->readField(UserStore::kScheme).toString();
    if (isProtectedAdmin(name, scheme))
        return Outcome::ProtectedAdmin;
    if (scheme == PermissionStore::kSuperScheme && superUsers <= 1)
        return Outcome::LastSuperUser;
    if (name == actor_)
        return Outcome::SignedIn;
    if (!super && isManagingScheme(scheme))
        return Outcome::NotAllowed;
    if (!store->deleteRecord() || !store->purgeDeleted())
        return Outcome::Failed;
    return Outcome::Done;
}

} // namespace qinghe
