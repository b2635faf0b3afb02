#pragma once

#include "jobs/RepairStatements.h"
#include "masterdata/PartPick.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace qinghe {

class DataGrid;
class JobPartLinesModel;
class JobSelection;
class Session;

// The selected job's part lines on the workbench (配件表格): quantity and price edited against the
// stock, parts imported from the parts stock window (which delivers its picks here) and deleted.
class JobPartLines : public QWidget, public PartPickTarget {
    Q_OBJECT
public:
    JobPartLines(Session& session, JobSelection& selection, QWidget* parent);

    DataGrid* grid() const { return grid_; }
    // Shows the selected job's lines as stored now (another counter changed them), unless a cell is
    // being edited.
    void showStoredLines();

    bool hasSelectedJob() const override;
    // Adds a part picked in the stock to the selected job; false when it was refused or failed (and said so).
    bool receivePart(const PartPick& part) override;
    // Adds the lines' totals up: partsFeeChanged tells the sum.
    void announcePartsFee();

Q_SIGNALS:
    // The parts fee of the lines listed, after they were listed or changed.
    void partsFeeChanged(double fee);

private:
    void showSelectedJob();
    void fillLines(qint64 job);
    void lineEdited(int shopRow, int column);
    // After a refused edit: the line's stored figures again, or the job's lines if it is gone.
    void showStoredLine(int shopRow, std::optional<qint64> part);
    void importParts();
    void deleteSelectedPart();

    Session& session_;
    JobSelection& selection_;
    RepairStatements statements_;
    JobPartLinesModel* model_ = nullptr;
    DataGrid* grid_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

} // namespace qinghe
