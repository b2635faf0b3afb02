#pragma once

#include "data/InstallationLock.h"
#include "ui/Session.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace qinghe {

struct IntakeRequest;
class MainWindow;
class PartPickTarget;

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

    // Opens a modal window over `parent` and waits for it: open<EmployeeWindow>(this). The window
    // class takes (Session&, QWidget* parent); a window opened with values takes them as a typed
    // argument instead and is opened by name below.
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
    // The parts stock on the list the request asks for; a part picked there goes to `pickTarget`.
    void openPartStockWindow(QWidget* parent, ListRequest request = {}, PartPickTarget* pickTarget = nullptr);
    // The ledger on the list the request asks for.
    void openLedgerWindow(QWidget* parent, ListRequest request = {});

    // How long the preload window shows before the main window (ms). Tests shorten it.
    int preloadWaitMs = 1000;

private:
    InstallationLock lock_;
    QPointer<MainWindow> mainWindow_;
};

} // namespace qinghe
