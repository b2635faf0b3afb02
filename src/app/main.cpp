#include "shell/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names the user's own settings file (~/.config/qinghe/qinghe.conf): grid widths and the like.
    QCoreApplication::setOrganizationName(QStringLiteral("qinghe"));
    QCoreApplication::setApplicationName(QStringLiteral("qinghe"));
    qinghe::Program program(QCoreApplication::applicationDirPath());
    program.start();
    return app.exec();
}
