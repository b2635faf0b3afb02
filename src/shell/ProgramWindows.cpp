// The windows other windows open by name; new windows are opened with Program::open<Window>().
#include "finance/LedgerWindow.h"
#include "jobs/IntakeWindow.h"
#include "jobs/RepairWindow.h"
#include "masterdata/CustomerWindow.h"
#include "masterdata/PartStockWindow.h"
#include "shell/Program.h"

namespace qinghe {

// Returns only when the window has closed, so values it reads from the program must be set before
// the call.
void Program::openIntakeWindow(QWidget* parent) { open<IntakeWindow>(parent); }
void Program::openCustomerWindow(QWidget* parent)
{
    CustomerWindow window(*this, CustomerWindow::Use::Manage, parent);
    window.exec();
}
void Program::openRepairWindow(QWidget* parent) { open<RepairWindow>(parent); }
void Program::openPartStockWindow(QWidget* parent, ListRequest request, PartPickTarget* pickTarget)
{
    // Built here because open() passes just the program and the parent. pickTarget may be null;
    // otherwise it must stay alive until exec() returns.
    PartStockWindow window(*this, std::move(request), pickTarget, parent);
    window.exec();
}
void Program::openLedgerWindow(QWidget* parent, ListRequest request)
{
    // The request is moved into the window and must not be read after this.
    LedgerWindow window(*this, std::move(request), parent);
    window.exec();
}

} // namespace qinghe
