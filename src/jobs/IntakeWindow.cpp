/*
 * Sets the intake dialog's object name and title, and keeps the program by reference, so the
 * program object has to outlive the window.
 */
#include "jobs/IntakeWindow.h"

#include "shell/Program.h"

namespace qinghe {

IntakeWindow::IntakeWindow(Program& program, QWidget* parent) : QDialog(parent), program_(program)
{
    setObjectName(QStringLiteral("IntakeWindow"));
    setWindowTitle(QStringLiteral("维修业务[接机登记]"));
}

void IntakeWindow::receiveCustomer(const QString&, const QString&, const QString&, const QString&, const QString&) {}

void IntakeWindow::receiveFault(const QString&) {}

} // namespace qinghe
