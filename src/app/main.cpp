#include "shell/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qinghe::Program program(QCoreApplication::applicationDirPath());
    program.start();
    return app.exec();
}
