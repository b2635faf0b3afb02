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

Program::Program(const QString& programDir, QObject* parent)
    : QObject(parent), session_(QDir(programDir).absolutePath()), prompts_(std::make_unique<MessagePrompts>())
{
    session_.database().setFailureHandler([this](DataFailure failure) { reportDataFailure(failure); });
    // A scheme rename cut off by a crash is finished before anyone signs in.
    session_.setStoresOpenedHook([](StoreRegistry& stores) { SchemeStatements::finishRename(stores); });
}

Program::~Program() { session_.close(); }

void Program::informDatabaseNotOpened()
{
    prompts_->inform(nullptr, openFailureMessage(QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！")),
                     QStringLiteral("错误"), Prompts::Icon::Error);
}

void Program::reportDataFailure(DataFailure failure)
{
    // Every statement of a window that meets a damaged file fails: the user hears of it once, when
    // the window's work is done, not once per statement.
    if (failureShowing_ || failure == DataFailure::None)
        return;
    failureShowing_ = true;
    QTimer::singleShot(0, this, [this, failure] {
        prompts_->inform(QApplication::activeModalWidget(), failureMessage(failure), QStringLiteral("错误"),
                         Prompts::Icon::Error);
        failureShowing_ = false;
    });
}

bool Program::refusesRight(int flag, QWidget* parent)
{
    if (flag < 1 || flag > PermissionStore::kFlagCount || !permissionFlags[size_t(flag)])
        return false;
    prompts_->inform(parent, QStringLiteral("您没有【%1】权限！").arg(PermissionStore::flagLabels()[size_t(flag) - 1]));
    return true;
}

MainWindow* Program::mainWindow() const { return mainWindow_; }
void Program::setMainWindow(MainWindow* window) { mainWindow_ = window; }

void Program::setPrompts(std::unique_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

bool Program::start()
{
    const QString folder = session_.folder().root();
    if (lock_.acquire(folder) == InstallationLock::Outcome::HeldElsewhere) {
        prompts_->inform(nullptr, InstallationLock::heldMessage(), QStringLiteral("信息："), Prompts::Icon::Error);
        return false;
    }
    // A restore or rekey cut off by a crash is finished or undone before anything reads the data.
    QString error;
    if (SwapJournal::recover(folder, &error) == SwapJournal::Recovery::Failed) {
        prompts_->inform(nullptr, QStringLiteral("上次的数据恢复或更换密钥没有完成，也无法撤销：\n") + error,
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
        session_.closeStores();
    });
    // Shown before the stores open, so that when they do not, closing it ends the run as usual.
    login->show();
    login->openStoresAndList();
}

} // namespace qinghe
