#pragma once

#include "documents/JobDocuments.h"
#include "jobs/RepairStatements.h"
#include "masterdata/PartPick.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qinghe {

class DataGrid;
class Program;
class SearchBar;

// The workbench of repair jobs: the job board, the selected job's detail, parts and fees,
// settlement and cancellation.
//
// The window is split over several files: RepairWindow.cpp builds it, RepairBoard.cpp fills and
// searches the board, RepairDetail.cpp shows and edits the selected job, Settlement.cpp settles and
// cancels jobs, RepairDocuments.cpp prints the job's documents.
class RepairWindow : public QDialog, public PartPickTarget {
    Q_OBJECT
public:
    RepairWindow(Program& program, QWidget* parent);
    ~RepairWindow() override;

    // Reloads the board from its status filters (after a job's intake data changed); the selected job
    // stays selected while it is still listed.
    void reloadFromFilters();
    // Whether a job is selected on the board.
    bool hasSelectedJob() const override;
    // The selected job's number; 0 when none is selected.
    qint64 selectedJob() const;
    // The part picker adds a part to the selected job; false when it was refused or failed (and said so).
    bool receivePart(const PartPick& part) override;
    // The cause picker writes the fault cause of the selected job.
    void receiveCause(const QString& cause);

    // Settles the selected job (取机结算): completes it, books its earnings and takes its parts out of stock.
    void settle();
    // Cancels the selected job (取消维修) with its fees and parts.
    void cancelJob();
    // Saves the selected job's fees and fault cause (保存数据); false when nothing could be saved.
    bool saveDetail();
    // A follow-up was saved for the job: its board row turns green at once.
    void showFollowedUp(qint64 job);
    // Shows the print preview of one of the selected job's documents (取机凭证, 维修单, 派工单).
    void printDocument(DocumentKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Construction.
    QWidget* buildFilterBar();
    QWidget* buildSearchBar();
    QWidget* buildPartsPanel();
    QWidget* buildDetailPanel();
    QWidget* buildSettlementPanel();
    void connectControls();

    // Board.
    std::array<bool, 5> checkedStatuses() const;
    void fillBoardRow(int row, const RecordCursor& job);
    // Fills the board from the last record back to the first, at most `limit` rows; gives how many.
    int fillBoard(RecordCursor& rows, int limit);
    // Lists every job the statement selects, as the rows come into view.
    void streamBoard(const ListStatement& statement, std::function<void(qint64 rows)> finished = {});
    void showPresetList();
    void search();
    void modifyJob(int shopRow);
    void reselectJob(qint64 job);
    QString selectedStatusText() const;
    QString selectedBoardText(int column) const;

    // Detail.
    void showSelectedJob();
    void clearDetail();
    void fillParts(qint64 job);
    void recomputePartsFee();
    void recomputeTotal();
    void chooseStatus(int index);
    void chooseWarranty(int index);
    void partCellEdited(int shopRow, int column);
    void showStoredPartLine(int shopRow, qint64 part);
    void deleteSelectedPart();
    void importParts();
    void pickCause();
    void showBalloon();
    void balloonLinkActivated();
    // Opens the follow-up record of the job (FollowUpWindow), unless the scheme forbids it.
    void openFollowUp(qint64 job);
    void restoreStatusChoice();

    Program& program_;
    RepairStatements statements_;
    bool showingJob_ = false;     // the detail is being written by the program, not the user
    bool quietSelection_ = false; // a reload puts the selection back: no balloon for that

    // Board.
    QCheckBox* waitingBox_ = nullptr;
    QCheckBox* inProgressBox_ = nullptr;
    QCheckBox* dispatchedBox_ = nullptr;
    QCheckBox* collectionBox_ = nullptr;
    QCheckBox* completedBox_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    QLabel* countLabel_ = nullptr;
    DataGrid* board_ = nullptr;
    QPushButton* voucherButton_ = nullptr;
    QPushButton* repairOrderButton_ = nullptr;
    QPushButton* dispatchButton_ = nullptr;

    // Detail.
    DataGrid* parts_ = nullptr;
    QComboBox* status_ = nullptr;
    QComboBox* warranty_ = nullptr;
    QLabel* serialNumber_ = nullptr;
    QLineEdit* completedAt_ = nullptr;
    QLineEdit* fault_ = nullptr;
    QLineEdit* cause_ = nullptr;
    QPushButton* causeButton_ = nullptr;
    QLineEdit* partsFee_ = nullptr;
    QLineEdit* repairFee_ = nullptr;
    QLineEdit* serviceFee_ = nullptr;
    QLabel* total_ = nullptr;
    QLineEdit* feeRemark_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* deletePartButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* balloon_ = nullptr;
    QTimer* balloonTimer_ = nullptr;

    // Settlement.
    QPushButton* settleButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace qinghe
