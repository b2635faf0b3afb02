#include "masterdata/PartStockWindow.h"

#include "shell/Program.h"

namespace qinghe {

PartStockWindow::PartStockWindow(Program& program, QWidget* parent) : QDialog(parent), program_(program)
{
    setObjectName(QStringLiteral("PartStockWindow"));
    setWindowTitle(QStringLiteral("配件管理"));
}

PartStockWindow::~PartStockWindow() { program_.listMode = 0; }

} // namespace qinghe
