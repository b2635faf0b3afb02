#include "shell/Program.h"

#include "data/Leftovers.h"
#include "data/SwapJournal.h"
#include "data/UserStore.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/PreloadWindow.h"
#include "ui/MessagePrompts.h"
#include "ui/Prompts.h"

#include <QDir>

namespace qinghe {

Program::Program(const QString& programDir, QObject* parent)
    : QObject(parent), programDir_(QDir(programDir).absolutePath()), prompts_(std::make_unique<MessagePrompts>())
{
}

Program::~Program()
{
    database_.close();
    stores_.closeAllStores();
}

QString Program::path(const QString& relative) const { return programDir_ + QLatin1Char('/') + relative; }

bool Program::openDatabase() { return database_.open(path(QStringLiteral("data/db.cdb")), keys().database); }

bool Program::openStores()
{
    const InstallationKeys k = keys();
    return stores_.openStore(path(UserStore::kFile), UserStore::kAlias, k.store) &&
           stores_.openStore(path(PermissionStore::kFile), PermissionStore::kAlias, k.store);
}

MainWindow* Program::mainWindow() const { return mainWindow_; }
void Program::setMainWindow(MainWindow* window) { mainWindow_ = window; }

void Program::setPrompts(std::unique_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

bool Program::start()
{
    if (lock_.acquire(programDir_) == InstallationLock::Outcome::HeldElsewhere) {
        prompts_->inform(nullptr, InstallationLock::heldMessage(), QStringLiteral("信息："), Prompts::Icon::Error);
        return false;
    }
    // A restore or rekey cut off by a crash is finished or undone before anything reads the data.
    QString error;
    if (SwapJournal::recover(programDir_, &error) == SwapJournal::Recovery::Failed) {
        prompts_->inform(nullptr, QStringLiteral("上次的数据恢复或更换密钥没有完成，也无法撤销：\n") + error,
                         QStringLiteral("错误"), Prompts::Icon::Error);
        return false;
    }
    removeLeftovers(programDir_);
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
        stores_.closeAllStores();
    });
    // Shown before the stores open, so that when they do not, closing it ends the run as usual.
    login->show();
    login->openStoresAndList();
}

} // namespace qinghe
