/*
 * Offers to create a shop when the program's folder holds none, and returns how that ended. The
 * generated password goes first into the installation options and then, only if the creation
 * succeeds, to the window that shows it.
 */
#include "shell/NewShop.h"

#include "admin/Installation.h"
#include "data/PasswordHash.h"
#include "shell/NewShopPasswordDialog.h"
#include "shell/Program.h"
#include "shell/ShopLocation.h"
#include "ui/Prompts.h"

#include <QDir>

namespace qinghe {

NewShopOutcome offerNewShop(Program& program)
{
    const QString folder = program.folder().root();
    if (holdsShop(folder))
        return NewShopOutcome::Present;
    const QString shown = QDir::toNativeSeparators(folder);
    if (!program.prompts().ask(nullptr,
                               QStringLiteral("文件夹 %1 里还没有店铺的数据。\n\n要在这里新建一个店铺吗？").arg(shown),
                               QStringLiteral("新建店铺")))
        return NewShopOutcome::Declined;

    InstallationOptions options;
    options.adminPassword = PasswordHash::generate();
    QString error;
    if (!createInstallation(folder, options, &error)) {
        program.prompts().inform(nullptr, QStringLiteral("新建店铺失败：%1\n%2").arg(shown, error),
                                 QStringLiteral("错误"), Prompts::Icon::Error);
        return NewShopOutcome::Failed;
    }
    NewShopPasswordDialog dialog(folder, options.adminPassword, nullptr);
    // The dialog's result is ignored: the shop exists by now, so closing the window in any way
    // still counts as Created.
    dialog.exec();
    return NewShopOutcome::Created;
}

} // namespace qinghe
