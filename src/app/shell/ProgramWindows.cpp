// The windows other windows open by name; new windows are opened with Program::open<Window>().
#include "finance/LedgerWindow.h"
#include "jobs/IntakeWindow.h"
#include "jobs/RepairWindow.h"
#include "masterdata/CustomerWindow.h"
#include "masterdata/PartStockWindow.h"
#include "shell/Program.h"

namespace qinghe {

// The window lives on the stack and `exec()` runs its own event loop, so the call returns only
// once the window has closed. The caller's `request`, even a temporary, stays alive for that whole
// time.
void Program::openIntakeWindow(QWidget* parent, const IntakeRequest& request)
{
    IntakeWindow window(*this, request, parent);
    window.exec();
}
void Program::openCustomerWindow(QWidget* parent)
{
    CustomerWindow window(*this, CustomerWindow::Use::Manage, parent);
    window.exec();
}
void Program::openRepairWindow(QWidget* parent, const ListRequest& request)
{
    RepairWindow window(*this, request, parent);
    window.exec();
}
void Program::openPartStockWindow(QWidget* parent, ListRequest request, PartPickTarget* pickTarget)
{
    // `request` was taken by value and is handed over here, so it must not be read after this
    // line. `pickTarget` may be null.
    PartStockWindow window(*this, std::move(request), pickTarget, parent);
    window.exec();
}
void Program::openLedgerWindow(QWidget* parent, ListRequest request)
{
    LedgerWindow window(*this, std::move(request), parent);
    window.exec();
}

} // namespace qinghe
