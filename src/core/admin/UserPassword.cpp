#include "admin/UserPassword.h"

#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/PasswordRule.h"
#include "data/RecordStore.h"
#include "data/ShopFolder.h"
#include "data/ShopSession.h"
#include "data/UserStore.h"

namespace qinghe {

SetPasswordOutcome setUserPassword(const QString& programDir, const QString& userName, const QString& password,
                                   QString* error)
{
    if (const auto problem = PasswordRule::check(password); problem != PasswordRule::Problem::None) {
        *error = PasswordRule::message(problem);
        return SetPasswordOutcome::Failed;
    }
    // The message names the cause found (a full disk, a damaged file), not only the file.
    const auto because = [](DataFailure failure) {
        return failure == DataFailure::None ? QString() : QStringLiteral("：") + failureMessage(failure);
    };
    // A server shop keeps its accounts in a table of its database, named by server.ini.
    ShopSession session(programDir);
    RecordStore accountsFile(UserStore::fields());
    RecordStore* users = &accountsFile;
    QString where;
    if (session.isServerShop()) {
        where = QStringLiteral("服务器上的账户表 %1").arg(StoreRegistry::serverTable(UserStore::kAlias));
        if (!session.openStores()) {
            *error = session.openFailureMessage(QStringLiteral("无法打开") + where + because(session.openFailure()));
            return SetPasswordOutcome::Failed;
        }
        users = session.stores().users();
    } else {
        where = QStringLiteral("账户文件 ") + ShopFolder(programDir).accountsFile();
        const std::optional<InstallationKeys> keys = InstallationKeys::load(programDir, error);
        if (!keys)
            return SetPasswordOutcome::Failed;
        if (!accountsFile.open(ShopFolder(programDir).accountsFile(), keys->store)) {
            *error = QStringLiteral("无法打开%1%2").arg(where, because(accountsFile.openFailure()));
            return SetPasswordOutcome::Failed;
        }
    }
    users->firstRecord();
    if (!users->findRecord(UserStore::kName, userName.trimmed())) {
        *error = QStringLiteral("没有这个用户: ") + userName;
        return SetPasswordOutcome::UnknownAccount;
    }
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty() ||
        !users->modifyRecord({users->readField(UserStore::kName), hashed, users->readField(UserStore::kScheme)})) {
        *error = QStringLiteral("无法写入%1%2，密码没有改变").arg(where, because(users->writeFailure()));
        return SetPasswordOutcome::Failed;
    }
    return SetPasswordOutcome::Set;
}

} // namespace qinghe
