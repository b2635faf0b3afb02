// Opening the modal windows and knowing which of them are open, for the pickers.
#include "finance/LedgerWindow.h"
#include "jobs/IntakeWindow.h"
#include "jobs/RepairWindow.h"
#include "masterdata/PartStockWindow.h"
#include "shell/Program.h"

namespace qinghe {

namespace {

// Runs a modal window while `slot` names it, then gives the slot back its earlier value.
template <class Window> void runModal(Program& program, QWidget* parent, QPointer<Window>* slot)
{
    Window window(program, parent);
    QPointer<Window> previous;
    if (slot) {
        previous = *slot;
        *slot = &window;
    }
    window.exec();
    if (slot)
        *slot = previous;
}

} // namespace

void Program::openIntakeWindow(QWidget* parent) { runModal<IntakeWindow>(*this, parent, &intakeWindow_); }
void Program::openRepairWindow(QWidget* parent) { runModal<RepairWindow>(*this, parent, &repairWindow_); }
void Program::openPartStockWindow(QWidget* parent) { runModal<PartStockWindow>(*this, parent, nullptr); }
void Program::openLedgerWindow(QWidget* parent) { runModal<LedgerWindow>(*this, parent, nullptr); }

IntakeWindow* Program::intakeWindow() const { return intakeWindow_; }
RepairWindow* Program::repairWindow() const { return repairWindow_; }

} // namespace qinghe
