#include "admin/AdminTool.h"
#include "data/InstallationLock.h"
#include "data/Leftovers.h"
#include "data/SwapJournal.h"
#include "documents/DocumentCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit must fail the write that passes it, to be reported and logged like a full
    // disk, rather than kill the process in the middle of a backup.
    std::signal(SIGXFSZ, SIG_IGN);
    // A document is painted with fonts, which takes Qt Gui; it needs no screen, so it runs offscreen
    // unless told otherwise. Every other command needs Qt Core only.
    if (argc > 1 && qstrcmp(argv[1], "document") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        // A document only reads; a swap cut off by a crash is still settled first, unless the program
        // holds the shop (it settled it when it started).
        if (app.arguments().size() > 2) {
            qinghe::InstallationLock lock;
            if (lock.acquire(app.arguments().at(2)) == qinghe::InstallationLock::Outcome::Acquired &&
                qinghe::SwapJournal::recover(app.arguments().at(2), nullptr) != qinghe::SwapJournal::Recovery::Failed)
                qinghe::removeLeftovers(app.arguments().at(2));
        }
        return qinghe::runDocumentCommand(app.arguments());
    }
    QCoreApplication app(argc, argv);
    return qinghe::runAdminTool(app.arguments());
}
