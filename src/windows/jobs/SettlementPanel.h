#pragma once

#include "jobs/RepairStatements.h"

#include <QWidget>

class QPushButton;

namespace qinghe {

class JobDetail;
class JobSelection;
class Session;

// The end of a job's life on the workbench: 取机结算 completes the selected job, books its earnings
// and takes its parts out of stock in one transaction; 取消维修 deletes it with its fees and parts.
// A settlement asks with the fees the detail shows and saves them first.
class SettlementPanel : public QWidget {
    Q_OBJECT
public:
    SettlementPanel(Session& session, JobSelection& selection, JobDetail& detail, QWidget* parent);

    void settle();
    void cancelJob();

Q_SIGNALS:
    // Jobs changed in the store (a settlement, or one refused as settled elsewhere): the board lists again.
    void jobsChanged();
    // The job and its fees and parts are gone.
    void jobCancelled(qint64 job);

private:
    Session& session_;
    JobSelection& selection_;
    JobDetail& detail_;
    RepairStatements statements_;
    QPushButton* settleButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace qinghe
