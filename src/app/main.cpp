#include "shell/NewShop.h"
#include "shell/Program.h"
#include "shell/ShopLocation.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    // A file-size limit must fail the write that passes it, to be reported and logged like a full
    // disk, rather than kill the process in the middle of a backup.
    std::signal(SIGXFSZ, SIG_IGN);
    // Names the user's own settings file (~/.config/qinghe/qinghe.conf): grid widths and the like, and
    // the user's data folder, where the shop lives when the program is installed.
    QCoreApplication::setOrganizationName(QStringLiteral("qinghe"));
    QCoreApplication::setApplicationName(QStringLiteral("qinghe"));
    const QString userDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The usage prints before the windowing system is reached, so a terminal without a display has it too.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (qinghe::asksForHelp(rawArguments)) {
        std::fputs(qinghe::shopUsage(userDataDir).toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.qinghe.repair"));
    qinghe::installQtTranslations(app);
    // Qt's own options (-platform, -style, ...) are gone from arguments() by now.
    const qinghe::ShopLocation shop =
        qinghe::locateShop(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(), userDataDir);
    switch (shop.outcome) {
    case qinghe::ShopLocation::Outcome::Help:
        std::fputs(shop.message.toLocal8Bit().constData(), stdout);
        return 0;
    case qinghe::ShopLocation::Outcome::BadArguments:
        std::fputs(shop.message.toLocal8Bit().constData(), stderr);
        return qinghe::kBadArgumentsStatus;
    case qinghe::ShopLocation::Outcome::Run:
        break;
    }

    qinghe::Program program(shop.folder);
    switch (qinghe::offerNewShop(program)) {
    case qinghe::NewShopOutcome::Declined:
        return 0;
    case qinghe::NewShopOutcome::Failed:
        return 1;
    case qinghe::NewShopOutcome::Present:
    case qinghe::NewShopOutcome::Created:
        break;
    }
    if (!program.start())
        return 1;
    return app.exec();
}
