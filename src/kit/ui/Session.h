#pragma once

#include "data/ListStatement.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/ShopInfo.h"
#include "data/ShopSession.h"
#include "ui/ListRequest.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace qinghe {

class Prompts;
class ServerChanges;

struct LoginContext {
    QString userName;
    QString schemeName;
    int signedIn = 0;
};

// What a run of the program shares with every window: the shop's data (its folder, database and
// stores, opened and closed by the ShopSession), the prompts, and who signed in with which rights.
// Windows get it as their first constructor argument; everything one window hands the next is an
// argument of the window it opens, never a value left here.
class Session {
public:
    explicit Session(const QString& folder);
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The shop's data: every opening and closing of the database and the stores goes through it.
    ShopSession& shop() { return shop_; }
    const ShopFolder& folder() const { return shop_.folder(); }
    ShopDatabase& database() { return shop_.database(); }
    StoreRegistry& stores() { return shop_.stores(); }
    // What to tell the user when the last opening failed: the keys file, a full disk or a damaged
    // file said as such, else `otherwise` (the window's own words for a file that does not open).
    QString openFailureMessage(const QString& otherwise) const { return shop_.openFailureMessage(otherwise); }
    // Tells the user that the shop database did not open (again): the run cannot go on.
    void informDatabaseNotOpened();

    Prompts& prompts() { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts);

    // Whether the signed-in scheme forbids flag n (1..15); when it does, the user is told so. For a
    // window that opens another window of a right of its own, not as a picker.
    bool refusesRight(int flag, QWidget* parent);

    // Opens the ledger on a list: the employees' window shows an employee's entries there. The shell
    // gives it, so that the word lists, the ledger and the job board need not know each other in a ring.
    void openLedger(QWidget* parent, const ListRequest& request);
    void setLedgerOpener(std::function<void(QWidget* parent, const ListRequest& request)> opener);

    // What the other counters of a server shop change, heard from the first call on; null on a file
    // shop (one program holds it) and while the shop's database is not open.
    ServerChanges* serverChanges();
    // While the shop's data is closed for a restore, the change feed lets go of its session as well,
    // so the server counts no counter of this program; it listens again after.
    void pauseServerChanges();
    void resumeServerChanges();

    // An object that lives as long as the session: a window attaches to it what it keeps from one opening
    // to the next during the run (the ledger its entry mode).
    QObject& lifetime() { return lifetime_; }

    // Who signed in, and what the shop's settings said at sign-in.
    LoginContext loginContext;
    std::array<bool, 16> permissionFlags{}; // slots 1..15, true = forbidden; slot 0 unused
    ShopInfo shopInfo;
    bool showPurchasePrice = false;

private:
    // Shows the message for a failed read or write of the shop database, once per burst.
    void reportDataFailure(DataFailure failure);
    // Starts the change feed on the shop's server.
    void listenForChanges();

    ShopSession shop_;
    std::unique_ptr<Prompts> prompts_;
    std::function<void(QWidget*, const ListRequest&)> ledgerOpener_;
    std::unique_ptr<ServerChanges> serverChanges_;
    bool failureShowing_ = false;
    // Also the context of a failure message waiting for the window's work to end: it goes with the session.
    QObject lifetime_;
};

} // namespace qinghe
