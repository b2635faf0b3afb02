#pragma once

#include "data/InstallationLock.h"
#include "data/ListStatement.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/ShopInfo.h"
#include "data/ShopSession.h"
#include "shell/HandOff.h"
#include "ui/ListRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

namespace qinghe {

class IntakeWindow;
class LedgerWindow;
class MainWindow;
class PartPickTarget;
class PartStockWindow;
class Prompts;
class RepairWindow;

struct LoginContext {
    QString userName;
    QString schemeName;
    int signedIn = 0;
};

// The program-wide state of one run: the shop's session (its folder, the shop database, the record
// stores), the prompts, and the values windows hand to each other. Windows get a reference to it.
class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(const QString& programDir, QObject* parent = nullptr);
    ~Program() override;

    // Takes the installation for this run and shows the login window. When another program holds the
    // installation, says so and shows nothing: false, and the run ends.
    bool start();
    // The login window, again after a log-off; its closing after a sign-in starts the preload step.
    void showLogin();
    MainWindow* mainWindow() const;
    void setMainWindow(MainWindow* window);

    // Opens a modal window over `parent` and waits for it: open<CustomerWindow>(this). The window
    // class takes (Program&, QWidget* parent). The hand-off values (IntakeMode, ListMode,
    // ListStatement, ...) are set by the caller just before.
    template <class Window> void open(QWidget* parent)
    {
        open<Window>(parent, [](Window&) {});
    }
    // The same, with `prepare` run on the window before it shows, to connect its signals to the opener.
    template <class Window, class Prepare> void open(QWidget* parent, Prepare&& prepare)
    {
        Window window(*this, parent);
        prepare(window);
        window.exec();
    }

    // Whether the signed-in scheme forbids flag n (1..15); when it does, the user is told so. For a
    // window that opens another window of a right of its own, not as a picker.
    bool refusesRight(int flag, QWidget* parent);

    // The windows other windows open by name.
    void openIntakeWindow(QWidget* parent);
    void openCustomerWindow(QWidget* parent);
    void openRepairWindow(QWidget* parent);
    // The parts stock on the list the request asks for; a part picked there goes to `pickTarget`.
    void openPartStockWindow(QWidget* parent, ListRequest request = {}, PartPickTarget* pickTarget = nullptr);
    // The ledger on the list the request asks for.
    void openLedgerWindow(QWidget* parent, ListRequest request = {});

    // The shop's data: every opening and closing of the database and the stores goes through it.
    ShopSession& session() { return session_; }
    const ShopFolder& folder() const { return session_.folder(); }
    ShopDatabase& database() { return session_.database(); }
    StoreRegistry& stores() { return session_.stores(); }
    // What to tell the user when the session's last opening failed: the keys file, a full disk or a
    // damaged file said as such, else `otherwise` (the window's own words for a file that does not open).
    QString openFailureMessage(const QString& otherwise) const { return session_.openFailureMessage(otherwise); }
    // Tells the user that the shop database did not open (again): the run cannot go on.
    void informDatabaseNotOpened();

    Prompts& prompts() { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts);

    // Program-wide values, named as the windows know them.
    LoginContext loginContext;
    std::array<bool, 16> permissionFlags{}; // slots 1..15, true = forbidden; slot 0 unused
    ShopInfo shopInfo;
    bool showPurchasePrice = false;
    int handOffNumber = HandOffNumber::None; // see shell/HandOff.h for the numbers
    ListMode listMode = ListMode::Default;
    ListStatement listStatement;
    std::array<QString, 2> passedValues;
    int intakeMode = 0; // IntakeMode::NewJob or ChangeJob
    QString resistorKind;
    // How long the preload window shows before the main window (ms). Tests shorten it.
    int preloadWaitMs = 1000;

private:
    // Shows the message for a failed read or write of the shop database, once per burst.
    void reportDataFailure(DataFailure failure);

    bool failureShowing_ = false;
    InstallationLock lock_;
    ShopSession session_;
    std::unique_ptr<Prompts> prompts_;
    QPointer<MainWindow> mainWindow_;
};

} // namespace qinghe
