/*
 * Ties the shop's data to what the windows share: prompts, rights, the ledger opener and the
 * change feed. A data failure reaches the user through a queued message, and the change feed is
 * made on first demand, then paused and resumed around a closing of the data.
 */
#include "ui/Session.h"

#include "data/ServerChanges.h"
#include "data/UserStore.h"
#include "ui/MessagePrompts.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QTimer>

namespace qinghe {

Session::Session(const QString& folder) : shop_(folder), prompts_(std::make_unique<MessagePrompts>())
{
    shop_.database().setFailureHandler([this](DataFailure failure) { reportDataFailure(failure); });
}

Session::~Session()
{
    // The feed works with the shop's server and asks the database for its session, so it goes
    // before the shop is closed.
    serverChanges_.reset();
    shop_.close();
}

ServerChanges* Session::serverChanges()
{
    if (!shop_.isServerShop() || !shop_.server() || !database().isOpen())
        return nullptr;
    // Later calls return the same feed without starting it, so a paused one stays paused until
    // resumeServerChanges().
    if (!serverChanges_) {
        serverChanges_ = std::make_unique<ServerChanges>();
        listenForChanges();
    }
    return serverChanges_.get();
}

void Session::pauseServerChanges()
{
    if (serverChanges_)
        serverChanges_->stop();
}

void Session::resumeServerChanges()
{
    if (serverChanges_ && shop_.server() && database().isOpen())
        listenForChanges();
}

void Session::listenForChanges()
{
    // Out of reach now: it tries again by itself. This counter's own changes are not news to it.
    serverChanges_->start(*shop_.server(), [this] { return database().serverSession(); });
}

void Session::informDatabaseNotOpened()
{
    prompts_->inform(nullptr, openFailureMessage(QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！")),
                     QStringLiteral("错误"), Prompts::Icon::Error);
}

void Session::setPrompts(std::unique_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

void Session::reportDataFailure(DataFailure failure)
{
    // Every statement of a window that meets a damaged file fails: the user hears of it once, when
    // the window's work is done, not once per statement.
    if (failureShowing_ || failure == DataFailure::None)
        return;
    // Set before the message is queued and cleared after inform() returns, so failures in between
    // are dropped, even those of another kind.
    failureShowing_ = true;
    // A delay of 0 runs this once control is back in the event loop; with lifetime_ as context, it
    // is cancelled if the session ends first.
    QTimer::singleShot(0, &lifetime_, [this, failure] {
        prompts_->inform(QApplication::activeModalWidget(), failureMessage(failure), QStringLiteral("错误"),
                         Prompts::Icon::Error);
        failureShowing_ = false;
    });
}

bool Session::refusesRight(int flag, QWidget* parent)
{
    // A flag outside the range counts as allowed.
    if (flag < 1 || flag > PermissionStore::kFlagCount || !permissionFlags[size_t(flag)])
        return false;
    // The labels start at 0 and the flags at 1: flag 3 tests slot 3 but reads label 2.
    prompts_->inform(parent, QStringLiteral("您没有【%1】权限！").arg(PermissionStore::flagLabels()[size_t(flag) - 1]));
    return true;
}

void Session::openLedger(QWidget* parent, const ListRequest& request)
{
    // Without an opener the request is dropped silently.
    if (ledgerOpener_)
        ledgerOpener_(parent, request);
}

void Session::setLedgerOpener(std::function<void(QWidget*, const ListRequest&)> opener)
{
    ledgerOpener_ = std::move(opener);
}

} // namespace qinghe
