#pragma once

#include "data/DataFailure.h"
#include "data/InstallationKeys.h"
#include "data/RecordStore.h"
#include "data/ServerAddress.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"

#include <QString>

#include <functional>
#include <optional>

namespace qinghe {

// The data of one run on a shop: its folder, the shop database and the two record stores. The only
// code that opens and closes them, under the installation's keys; for work that needs the files
// closed (backup, restore, compaction) it closes them and opens them again afterwards, and it keeps
// why the last opening failed for whoever tells the user.
class ShopSession {
public:
    explicit ShopSession(const QString& folder);
    ~ShopSession();
    ShopSession(const ShopSession&) = delete;
    ShopSession& operator=(const ShopSession&) = delete;

    const ShopFolder& folder() const { return folder_; }
    ShopDatabase& database() { return database_; }
    StoreRegistry& stores() { return stores_; }
    // The installation's keys; nothing (and *error in the shop's words) when the keys file cannot be read.
    std::optional<InstallationKeys> keys(QString* error = nullptr) const;

    // A server shop (the folder holds server.ini) opens the database and both stores on the server
    // it names; any other shop opens the files of data/ under the installation's keys.
    bool isServerShop() const { return folder_.isServerShop(); }
    // The server of a server shop, as the last opening read it from server.ini; nothing before.
    const std::optional<ServerAddress>& server() const { return server_; }

    bool openDatabase();
    // Opens the accounts under "user" and the schemes under "qx", then runs the hook set below.
    bool openStores();
    // Runs after every opening of both stores: work that must be done before anyone signs in.
    void setStoresOpenedHook(std::function<void(StoreRegistry&)> hook) { storesOpened_ = std::move(hook); }
    // Reads one store's file again under its alias, dropping what was only marked in memory (a delete
    // that was not purged). Leaves openFailure() as it was.
    bool reopenAccounts();
    bool reopenSchemes();

    void closeStores();
    // Everything: the stores, then the database.
    void close();

    enum class Closing {
        Everything,   // the stores and the database (a backup, a restore)
        DatabaseOnly, // the database alone (a compaction)
    };
    // Closes what `closing` names, runs work, and opens it again as a start does (the stores first).
    // True when the database opened again; else openFailure() and openFailureMessage() say why. A
    // store that did not open again is not counted: the database decides whether the run goes on.
    bool whileClosed(Closing closing, const std::function<void()>& work);

    // Why the last openDatabase(), openStores() or reopening in whileClosed() failed.
    DataFailure openFailure() const { return openFailure_; }
    // What to tell the user of it: the keys file (or server.ini), a full disk or a damaged file said as such, else
    // `otherwise` (the window's own words for a file that does not open).
    QString openFailureMessage(const QString& otherwise) const;

private:
    // Reads server.ini; false, with openFailure() and the message kept, when it cannot be used.
    bool loadServer();
    ShopFolder folder_;
    std::optional<ServerAddress> server_;
    ShopDatabase database_;
    StoreRegistry stores_;
    std::function<void(StoreRegistry&)> storesOpened_;
    DataFailure openFailure_ = DataFailure::None;
    QString keysError_;
};

} // namespace qinghe
