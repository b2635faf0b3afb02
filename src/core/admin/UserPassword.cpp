#include "admin/UserPassword.h"

#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/PasswordRule.h"
#include "data/RecordStore.h"
#include "data/ShopFolder.h"
#include "data/UserStore.h"

namespace qinghe {

SetPasswordOutcome setUserPassword(const QString& programDir, const QString& userName, const QString& password,
                                   QString* error)
{
    if (const auto problem = PasswordRule::check(password); problem != PasswordRule::Problem::None) {
        *error = PasswordRule::message(problem);
        return SetPasswordOutcome::Failed;
    }
    RecordStore users(UserStore::fields());
    const QString path = ShopFolder(programDir).accountsFile();
    const std::optional<InstallationKeys> keys = InstallationKeys::load(programDir, error);
    if (!keys)
        return SetPasswordOutcome::Failed;
    // The message names the cause found (a full disk, a damaged file), not only the file.
    const auto because = [](DataFailure failure) {
        return failure == DataFailure::None ? QString() : QStringLiteral("：") + failureMessage(failure);
    };
    if (!users.open(path, keys->store)) {
        *error = QStringLiteral("无法打开账户文件 %1%2").arg(path, because(users.openFailure()));
        return SetPasswordOutcome::Failed;
    }
    users.firstRecord();
    if (!users.findRecord(UserStore::kName, userName.trimmed())) {
        *error = QStringLiteral("没有这个用户: ") + userName;
        return SetPasswordOutcome::UnknownAccount;
    }
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty() ||
        !users.modifyRecord({users.readField(UserStore::kName), hashed, users.readField(UserStore::kScheme)})) {
        *error = QStringLiteral("无法写入账户文件 %1%2，密码没有改变").arg(path, because(users.writeFailure()));
        return SetPasswordOutcome::Failed;
    }
    return SetPasswordOutcome::Set;
}

} // namespace qinghe
