#include "jobs/RepairWindow.h"

#include "shell/Program.h"

namespace qinghe {

RepairWindow::RepairWindow(Program& program, QWidget* parent) : QDialog(parent), program_(program)
{
    setObjectName(QStringLiteral("RepairWindow"));
    setWindowTitle(QStringLiteral("维修业务[机器检修]"));
}

RepairWindow::~RepairWindow() { program_.listMode = 0; }

void RepairWindow::reloadFromFilters() {}

bool RepairWindow::hasSelectedJob() const { return false; }

bool RepairWindow::receivePart(const PartPick&) { return false; }

void RepairWindow::receiveCause(const QString&) {}

} // namespace qinghe
