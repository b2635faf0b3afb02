#pragma once

#include "data/InstallationKeys.h"
#include "data/InstallationLock.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>

namespace qinghe {

class IntakeWindow;
class LedgerWindow;
class MainWindow;
class PartStockWindow;
class Prompts;
class RepairWindow;

struct LoginContext {
    QString userName;
    QString schemeName;
    int signedIn = 0;
};

struct ShopInfo {
    QString shopName;
    QString phone;
    QString address;
};

// A select statement with its bound values, left for the list window about to open.
struct ListStatement {
    QString sql;
    QVariantList values;
};

// The program-wide state of one run: the installation's folder, the shop database, the record
// stores, the prompts, and the values windows hand to each other. Windows get a reference to it.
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

    // Modal windows, opened over `parent` and waited for. The hand-off values (IntakeMode, ListMode,
    // ListStatement, ...) are set by the caller just before.
    void openIntakeWindow(QWidget* parent);
    void openRepairWindow(QWidget* parent);
    void openPartStockWindow(QWidget* parent);
    void openLedgerWindow(QWidget* parent);
    // The open windows a picker writes into; null when none is open.
    IntakeWindow* intakeWindow() const;
    RepairWindow* repairWindow() const;

    QString programDir() const { return programDir_; }
    // A path under the program's folder, "/" separated: path("data/db.cdb").
    QString path(const QString& relative) const;
    InstallationKeys keys() const { return InstallationKeys::load(programDir_); }

    ShopDatabase& database() { return database_; }
    bool openDatabase();
    StoreRegistry& stores() { return stores_; }
    bool openStores();

    Prompts& prompts() { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts);

    // Program-wide values, named as the windows know them.
    LoginContext loginContext;
    std::array<bool, 16> permissionFlags{}; // slots 1..15, true = forbidden; slot 0 unused
    ShopInfo shopInfo;
    bool showPurchasePrice = false;
    int handOffNumber = 0;
    int listMode = 0;
    ListStatement listStatement;
    QString editMode;
    std::array<QString, 2> passedValues;
    int intakeMode = 0;
    int currentRow = 0;
    QString editedUserName;
    QString resistorKind;
    // The ledger's entry mode (new or modify) outlives the ledger window, as the shop expects.
    int ledgerEntryMode = 0;

private:
    QString programDir_;
    InstallationLock lock_;
    ShopDatabase database_;
    StoreRegistry stores_;
    std::unique_ptr<Prompts> prompts_;
    QPointer<MainWindow> mainWindow_;
    QPointer<IntakeWindow> intakeWindow_;
    QPointer<RepairWindow> repairWindow_;
};

} // namespace qinghe
