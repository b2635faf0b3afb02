#include "shell/Program.h"
#include "ui/QtTranslations.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit must fail the write that passes it, to be reported and logged like a full
    // disk, rather than kill the process in the middle of a backup.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // Names the user's own settings file (~/.config/qinghe/qinghe.conf): grid widths and the like.
    QCoreApplication::setOrganizationName(QStringLiteral("qinghe"));
    QCoreApplication::setApplicationName(QStringLiteral("qinghe"));
    qinghe::installQtTranslations(app);
    qinghe::Program program(QCoreApplication::applicationDirPath());
    if (!program.start())
        return 1;
    return app.exec();
}
