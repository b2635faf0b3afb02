#include "shell/Program.h"
#include "ui/QtTranslations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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
