#pragma once

#include "documents/JobDocuments.h"
#include "jobs/RepairStatements.h"
#include "ui/ListRequest.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qinghe {

class DataGrid;
class JobBoardModel;
class JobSelection;
class Session;
class SearchBar;

// The workbench's job board: the status filters, the search bar, the grid of jobs (检修表格) and the
// documents of the selected job. The board alone chooses the selected job: its current row's job.
class JobBoard : public QWidget {
    Q_OBJECT
public:
    JobBoard(Session& session, JobSelection& selection, QWidget* parent);

    DataGrid* grid() const { return grid_; }
    QLineEdit* searchText() const { return searchText_; }

    // Lists what the opener asked for: the rows of its statement, or else the jobs of the checked statuses.
    void showList(const ListRequest& request);
    // Lists the jobs of the checked statuses again (after a job changed); the selected job stays
    // selected while it is still listed.
    void reloadFromFilters();
    void search();
    // The jobs still under the repair warranty today (the 在保 box).
    void listInWarranty();
    // Other counters changed jobs: a board of the checked statuses is listed again (the selected job
    // stays selected while it is listed), a longer list (a search) writes its rows again.
    void showChangedJobs();
    // A follow-up was saved for the job: its row turns green at once.
    void showFollowedUp(qint64 job);
    // The job was cancelled: its row goes.
    void removeJob(qint64 job);
    // Shows the print preview of one of the selected job's documents (取机凭证, 维修单, 派工单).
    void printDocument(DocumentKind kind);

private:
    QWidget* buildFilterBar();
    QWidget* buildSearchBar();
    std::array<bool, 5> checkedStatuses() const;
    void writeRow(int shopRow, const RecordCursor& job);
    // Lists every job the statement selects, as the rows come into view.
    void streamBoard(const ListStatement& statement, std::function<void(qint64 rows)> finished = {});
    // The jobs of the checked statuses; `holdSelection`: see showChangedJobs().
    void listFromFilters(bool holdSelection);
    void followCurrentRow();
    void reselectJob(qint64 job);
    void modifyJob(int shopRow);

    Session& session_;
    JobSelection& selection_;
    RepairStatements statements_;
    bool reselecting_ = false; // a reload puts the selected job back
    bool refilling_ = false;   // a reload that holds the selection is writing the rows

    QCheckBox* waitingBox_ = nullptr;
    QCheckBox* inProgressBox_ = nullptr;
    QCheckBox* dispatchedBox_ = nullptr;
    QCheckBox* collectionBox_ = nullptr;
    QCheckBox* completedBox_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QCheckBox* warrantyBox_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    QLabel* countLabel_ = nullptr;
    JobBoardModel* model_ = nullptr;
    DataGrid* grid_ = nullptr;
    QPushButton* voucherButton_ = nullptr;
    QPushButton* repairOrderButton_ = nullptr;
    QPushButton* dispatchButton_ = nullptr;
};

} // namespace qinghe
