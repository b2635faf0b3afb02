#pragma once

#include "data/ServerChanges.h"
#include "ui/ListRequest.h"

#include <QDialog>

namespace qinghe {

class JobBoard;
class JobDetail;
class JobPartLines;
class JobSelection;
class Session;
class SettlementPanel;

// The workbench of repair jobs (维修业务[机器检修]): the job board above; below it the selected job's
// part lines, its detail with the fees, and the settlement. The parts share one selection, the job
// chosen on the board, and the window connects what one part does to the others.
class RepairWindow : public QDialog {
    Q_OBJECT
public:
    // Lists what the request asks for, or else the jobs of the default status filters.
    RepairWindow(Session& session, ListRequest request, QWidget* parent);

    JobSelection& selection() const { return *selection_; }
    JobBoard& board() const { return *board_; }
    JobPartLines& partLines() const { return *partLines_; }
    JobDetail& detail() const { return *detail_; }
    SettlementPanel& settlement() const { return *settlement_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showChanges(const QList<TableChange>& changes);
    JobSelection* selection_;
    JobBoard* board_;
    JobPartLines* partLines_;
    JobDetail* detail_;
    SettlementPanel* settlement_;
};

} // namespace qinghe
