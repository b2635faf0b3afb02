#include "admin/AdminTool.h"
#include "documents/DocumentCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // A document is painted with fonts, which takes Qt Gui; it needs no screen, so it runs offscreen
    // unless told otherwise. Every other command needs Qt Core only.
    if (argc > 1 && qstrcmp(argv[1], "document") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return qinghe::runDocumentCommand(app.arguments());
    }
    QCoreApplication app(argc, argv);
    return qinghe::runAdminTool(app.arguments());
}
