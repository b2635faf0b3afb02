#pragma once

#include <QDialog>

namespace qinghe {

class Program;

// A part picked in the parts stock window for the job selected on the board, as the stock grid shows it.
struct PartPick {
    QString code; // "PJ-" and the part number
    QString name;
    QString model;
    QString salePrice;
    QString purchasePrice;
};

// The workbench of repair jobs: the job board, the selected job's detail, parts and fees,
// settlement and cancellation.
class RepairWindow : public QDialog {
    Q_OBJECT
public:
    RepairWindow(Program& program, QWidget* parent);
    ~RepairWindow() override;

    // Reloads the board from its status filters (after a job's intake data changed).
    void reloadFromFilters();
    // Whether a job is selected on the board.
    bool hasSelectedJob() const;
    // The part picker adds a part to the selected job; false when it was refused or failed (and said so).
    bool receivePart(const PartPick& part);
    // The cause picker writes the fault cause of the selected job.
    void receiveCause(const QString& cause);

private:
    Program& program_;
};

} // namespace qinghe
