/*
 * Reads and changes the accounts in the user store and reports each write as an Outcome. Every
 * operation first makes that store current, then either reads whole columns or moves the store's
 * cursor to a record by name. Reads, changes and deletes of a single record act on wherever the
 * cursor stands, so a successful find must come before them. Refusals are returned before anything
 * is written.
 */
#include "accounts/UserAccounts.h"

#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"

namespace qinghe {

UserAccounts::UserAccounts(StoreRegistry& stores) : stores_(stores) {}

RecordStore* UserAccounts::users()
{
    // The selection lives in the shared registry, so it changes the current store for other users
    // of the registry too. The result can be null, and callers test it.
    stores_.selectStore(UserStore::kAlias);
    return stores_.current();
}

bool UserAccounts::isProtectedAdmin(const QString& name, const QString& scheme)
{
    // Both parts must match: "admin" under another scheme is not protected here, nor is another
    // account holding the built-in scheme.
    return name == kAdminName && scheme == PermissionStore::kSuperScheme;
}

std::vector<UserAccount> UserAccounts::list()
{
    std::vector<UserAccount> accounts;
    RecordStore* store = users();
    if (!store)
        return accounts;
    // The two columns are paired by position, so nothing may change the store between the two
    // reads.
    const QStringList names = store->texts(UserStore::kName);
    const QStringList schemes = store->texts(UserStore::kScheme);
    for (int i = 0; i < names.size(); ++i)
        accounts.push_back({names.at(i), schemes.at(i)});
    return accounts;
}

QStringList UserAccounts::schemeNames()
{
    QStringList names;
    stores_.selectStore(PermissionStore::kAlias);
    if (RecordStore* schemes = stores_.current())
        names = schemes->texts(PermissionStore::kScheme);
    // Done whether or not the scheme store was there, since "user" is to be the current store
    // afterwards.
    stores_.selectStore(UserStore::kAlias);
    return names;
}

int UserAccounts::superUserCount(RecordStore& store)
{
    return int(store.texts(UserStore::kScheme).count(PermissionStore::kSuperScheme));
}

bool UserAccounts::isLastSuperUser(const QString& scheme)
{
    // Tests the scheme passed in against the count in the store: with two holders the answer is
    // false, with one it is true. Without a store it is false.
    RecordStore* store = users();
    return store && scheme == PermissionStore::kSuperScheme && superUserCount(*store) <= 1;
}

UserAccounts::Outcome UserAccounts::registerAccount(const QString& name, const QString& password, const QString& scheme)
{
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    // Rewinding makes the search independent of where an earlier call left the cursor.
    store->firstRecord();
    if (store->findRecord(UserStore::kName, name))
        return Outcome::NameTaken;
    // An empty hash means hashing failed; the account is then not added at all.
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty() || !store->addRecord({name, hashed, scheme}))
        return Outcome::Failed;
    return Outcome::Done;
}

UserAccounts::Outcome UserAccounts::modifyAccount(const QString& editedName, const QString& name,
                                                  const QString& password, const QString& scheme)
{
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    store->firstRecord();
    if (!store->findRecord(UserStore::kName, editedName))
        return Outcome::NotFound;
    // Lookups take the first account of a name, so a second one of the same name would hide one of them.
    if (name != editedName && store->texts(UserStore::kName).contains(name))
        return Outcome::NameTaken;
    // Reading whole columns has to leave the cursor on the record found above, because readField
    // and modifyRecord act on it. A sole holder moving to another scheme is refused; with two
    // holders, or with the scheme kept, the change goes on.
    const int superUsers = superUserCount(*store);
    if (store->readField(UserStore::kScheme).toString() == PermissionStore::kSuperScheme &&
        scheme != PermissionStore::kSuperScheme && superUsers <= 1)
        return Outcome::LastSuperUser;
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty() || !store->modifyRecord({name, hashed, scheme}))
        return Outcome::Failed;
    return Outcome::Done;
}

UserAccounts::Outcome UserAccounts::deleteAccount(const QString& name)
{
    RecordStore* store = users();
    if (!store)
        return Outcome::Failed;
    // Counted before the search, so the found record stays under the cursor from findRecord to
    // deleteRecord.
    const int superUsers = superUserCount(*store);
    store->firstRecord();
    if (!store->findRecord(UserStore::kName, name))
        return Outcome::NotFound;
    // Tested before the count, so "admin" as the sole holder is reported as ProtectedAdmin and not
    // as LastSuperUser.
    const QString scheme = store->readField(UserStore::kScheme).toString();
    if (isProtectedAdmin(name, scheme))
        return Outcome::ProtectedAdmin;
    if (scheme == PermissionStore::kSuperScheme && superUsers <= 1)
        return Outcome::LastSuperUser;
    // Deleting only marks the record and the purge removes it. If the purge fails the mark can
    // remain, and the caller has to reopen the store to drop it.
    if (!store->deleteRecord() || !store->purgeDeleted())
        return Outcome::Failed;
    return Outcome::Done;
}

} // namespace qinghe
