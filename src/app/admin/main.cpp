#include "admin/AdminTool.h"
#include "documents/DocumentCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <memory>

int main(int argc, char* argv[])
{
    // A file-size limit must fail the write that passes it, to be reported and logged like a full
    // disk, rather than kill the process in the middle of a backup.
    std::signal(SIGXFSZ, SIG_IGN);
    // A document is painted with fonts, which takes Qt Gui; it needs no screen, so it runs offscreen
    // unless told otherwise. Every other command needs Qt Core only.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && qstrcmp(argv[1], "document") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return qinghe::runAdminTool(QCoreApplication::arguments(), qinghe::runDocumentCommand);
}
