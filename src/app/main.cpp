#include "shell/Program.h"
#include "ui/QtTranslations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qinghe::installQtTranslations(app);
    qinghe::Program program(QCoreApplication::applicationDirPath());
    if (!program.start())
        return 1;
    return app.exec();
}
