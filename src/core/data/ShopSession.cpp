/*
 * Opens and closes a shop's database and record stores, loading the keys anew for each opening.
 * openDatabase() and openStores() leave their outcome in openFailure_ and keysError_, from which
 * openFailureMessage() later picks the words for the user. whileClosed() builds on both to run
 * work on closed files.
 */
#include "data/ShopSession.h"

#include "data/UserStore.h"

namespace qinghe {

ShopSession::ShopSession(const QString& folder) : folder_(folder) {}

ShopSession::~ShopSession() { close(); }

std::optional<InstallationKeys> ShopSession::keys(QString* error) const
{
    return InstallationKeys::load(folder_.root(), error);
}

bool ShopSession::openDatabase()
{
    keysError_.clear();
    const std::optional<InstallationKeys> k = keys(&keysError_);
    // Set before the test so that the early return leaves the right reason; past it, the
    // database's own result replaces it.
    openFailure_ = DataFailure::KeysMissing;
    if (!k)
        return false;
    const bool opened = database_.open(folder_.databaseFile(), k->database);
    openFailure_ = database_.failure();
    return opened;
}

bool ShopSession::openStores()
{
    keysError_.clear();
    const std::optional<InstallationKeys> k = keys(&keysError_);
    openFailure_ = DataFailure::KeysMissing;
    if (!k)
        return false;
    // The schemes are not tried when the accounts fail to open, and the hook runs only with both
    // stores open.
    const bool opened = stores_.openStore(folder_.accountsFile(), UserStore::kAlias, k->store) &&
                        stores_.openStore(folder_.schemesFile(), PermissionStore::kAlias, k->store);
    openFailure_ = opened ? DataFailure::None : stores_.openFailure();
    if (opened && storesOpened_)
        storesOpened_(stores_);
    return opened;
}

bool ShopSession::reopenAccounts()
{
    const std::optional<InstallationKeys> k = keys();
    return k && stores_.openStore(folder_.accountsFile(), UserStore::kAlias, k->store);
}

bool ShopSession::reopenSchemes()
{
    const std::optional<InstallationKeys> k = keys();
    return k && stores_.openStore(folder_.schemesFile(), PermissionStore::kAlias, k->store);
}

void ShopSession::closeStores() { stores_.closeAllStores(); }

void ShopSession::close()
{
    stores_.closeAllStores();
    database_.close();
}

bool ShopSession::whileClosed(Closing closing, const std::function<void()>& work)
{
    if (closing == Closing::Everything)
        close();
    else
        database_.close();
    // With DatabaseOnly the stores stay open during the work. The database is opened last, so
    // openFailure() then speaks of it and not of a store.
    work();
    if (closing == Closing::Everything)
        openStores();
    return openDatabase();
}

QString ShopSession::openFailureMessage(const QString& otherwise) const
{
    switch (openFailure_) {
    case DataFailure::KeysMissing:
        // The loader's own message, when there is one, says more than the general text for this
        // kind.
        return keysError_.isEmpty() ? failureMessage(openFailure_) : keysError_;
    case DataFailure::DiskFull:
    case DataFailure::Damaged:
    case DataFailure::ConnectionLost:
        return failureMessage(openFailure_);
    default:
        return otherwise;
    }
}

} // namespace qinghe
