#include "finance/LedgerWindow.h"

#include "shell/Program.h"

namespace qinghe {

LedgerWindow::LedgerWindow(Program& program, QWidget* parent) : QDialog(parent), program_(program)
{
    setObjectName(QStringLiteral("LedgerWindow"));
    setWindowTitle(QStringLiteral("日常收支"));
}

LedgerWindow::~LedgerWindow() { program_.listMode = 0; }

} // namespace qinghe
