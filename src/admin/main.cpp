#include "admin/AdminTool.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return qinghe::runAdminTool(app.arguments());
}
