#include "data/ShopSession.h"

#include "data/ServerSettings.h"
#include "data/UserStore.h"

namespace qinghe {

ShopSession::ShopSession(const QString& folder) : folder_(folder) {}

ShopSession::~ShopSession() { close(); }

std::optional<InstallationKeys> ShopSession::keys(QString* error) const
{
    return InstallationKeys::load(folder_.root(), error);
}

bool ShopSession::loadServer()
{
    // A server.ini that cannot be used stops the opening as a missing keys file does, in its own words.
    keysError_.clear();
    server_ = ServerSettings::load(folder_.serverSettingsFile(), &keysError_);
    openFailure_ = server_ ? DataFailure::None : DataFailure::KeysMissing;
    return server_.has_value();
}

bool ShopSession::openDatabase()
{
    if (isServerShop()) {
        if (!loadServer())
            return false;
        const bool opened = database_.open(*server_);
        openFailure_ = database_.failure();
        return opened;
    }
    keysError_.clear();
    const std::optional<InstallationKeys> k = keys(&keysError_);
    openFailure_ = DataFailure::KeysMissing;
    if (!k)
        return false;
    const bool opened = database_.open(folder_.databaseFile(), k->database);
    openFailure_ = database_.failure();
    return opened;
}

bool ShopSession::openStores()
{
    bool opened = false;
    if (isServerShop()) {
        if (!loadServer())
            return false;
        opened = stores_.openStore(*server_, UserStore::kAlias) && stores_.openStore(*server_, PermissionStore::kAlias);
    } else {
        keysError_.clear();
        const std::optional<InstallationKeys> k = keys(&keysError_);
        openFailure_ = DataFailure::KeysMissing;
        if (!k)
            return false;
        opened = stores_.openStore(folder_.accountsFile(), UserStore::kAlias, k->store) &&
                 stores_.openStore(folder_.schemesFile(), PermissionStore::kAlias, k->store);
    }
    openFailure_ = opened ? DataFailure::None : stores_.openFailure();
    if (opened && storesOpened_)
        storesOpened_(stores_);
    return opened;
}

bool ShopSession::reopenAccounts()
{
    if (isServerShop())
        return server_ && stores_.openStore(*server_, UserStore::kAlias);
    const std::optional<InstallationKeys> k = keys();
    return k && stores_.openStore(folder_.accountsFile(), UserStore::kAlias, k->store);
}

bool ShopSession::reopenSchemes()
{
    if (isServerShop())
        return server_ && stores_.openStore(*server_, PermissionStore::kAlias);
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
    work();
    if (closing == Closing::Everything)
        openStores();
    return openDatabase();
}

QString ShopSession::openFailureMessage(const QString& otherwise) const
{
    switch (openFailure_) {
    case DataFailure::KeysMissing:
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
