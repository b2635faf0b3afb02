#include "shell/Program.h"

#include "accounts/SchemeStatements.h"
#include "data/Leftovers.h"
#include "data/SwapJournal.h"
#include "data/UserStore.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/PreloadWindow.h"
#include "ui/MessagePrompts.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace qinghe {

Program::Program(const QString& programDir, QObject* parent) : QObject(parent), Session(QDir(programDir).absolutePath())
{
    // A scheme rename cut off by a crash is finished before anyone signs in.
    shop().setStoresOpenedHook([](StoreRegistry& stores) { SchemeStatements::finishRename(stores); });
    setLedgerOpener([this](QWidget* parent, const ListRequest& request) { openLedgerWindow(parent, request); });
}

Program::~Program() = default;

MainWindow* Program::mainWindow() const { return mainWindow_; }
void Program::setMainWindow(MainWindow* window) { mainWindow_ = window; }

bool Program::start()
{
    const QString folder = shop().folder().root();
    // A server shop takes no installation lock: every counter of the shop works on the one database,
    // where each write holds by its own statement, keys and transaction.
    if (!shop().isServerShop() && lock_.acquire(folder) == InstallationLock::Outcome::HeldElsewhere) {
        prompts().inform(nullptr, InstallationLock::heldMessage(), QStringLiteral("信息："), Prompts::Icon::Error);
        return false;
    }
    // A restore or rekey cut off by a crash is finished or undone before anything reads the data.
    QString error;
    if (SwapJournal::recover(folder, &error) == SwapJournal::Recovery::Failed) {
        prompts().inform(nullptr, QStringLiteral("上次的数据恢复或更换密钥没有完成，也无法撤销：\n") + error,
                         QStringLiteral("错误"), Prompts::Icon::Error);
        return false;
    }
    removeLeftovers(folder);
    showLogin();
    return true;
}

void Program::showLogin()
{
    auto* login = new LoginWindow(*this);
    connect(login, &QObject::destroyed, this, [this] {
        if (loginContext.signedIn == 1) {
            (new PreloadWindow(*this))->show();
            return;
        }
        // Closed without signing in, by its button or its frame: the program ends.
        shop().closeStores();
    });
    // Shown before the stores open, so that when they do not, closing it ends the run as usual.
    login->show();
    login->openStoresAndList();
}

} // namespace qinghe
