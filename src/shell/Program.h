#pragma once

#include "data/InstallationLock.h"
#include "data/ListStatement.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/ShopInfo.h"
#include "data/ShopSession.h"
#include "shell/HandOff.h"
#include "ui/Session.h"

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
struct IntakeRequest;
class MainWindow;
class PartStockWindow;
class Prompts;
class RepairWindow;

// The shell's run of the program: the session every window gets (Program is that session), the
// installation's lock, and the sequence of login, preload and main window.
class Program : public QObject, public Session {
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

    // The windows other windows open by name.
    void openIntakeWindow(QWidget* parent, const IntakeRequest& request);
    void openCustomerWindow(QWidget* parent);
    void openRepairWindow(QWidget* parent, const ListRequest& request = {});
    void openPartStockWindow(QWidget* parent);
    void openLedgerWindow(QWidget* parent);

    // Values windows still hand each other through the program (going: each becomes an argument of
    // the window it opens).
    int handOffNumber = HandOffNumber::None; // see shell/HandOff.h for the numbers
    ListMode listMode = ListMode::Default;
    ListStatement listStatement;
    QString editMode;
    std::array<QString, 2> passedValues;
    // How long the preload window shows before the main window (ms). Tests shorten it.
    int preloadWaitMs = 1000;
    // The ledger's entry state (adding or changing) outlives the ledger window, as the shop expects.
    int ledgerEntryMode = 0;

private:
    InstallationLock lock_;
    QPointer<MainWindow> mainWindow_;
};

} // namespace qinghe
