#pragma once

#include "jobs/JobWarranty.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qinghe {

class ShopDatabase;

// The intake form's hint of a returning customer or appliance: once the typing pauses, the jobs whose
// phone, mobile or serial number match show as a count on a button that never takes the focus; the
// button opens a small list of them (date, appliance, fault, cause, status, warranty). Nothing in the
// form changes unless a job is chosen from the list.
class EarlierJobsList : public QWidget {
    Q_OBJECT
public:
    EarlierJobsList(ShopDatabase& db, QWidget* parent);

    // Looks the values up after a short pause; with nothing to look up the hint goes at once.
    void lookUp(const EarlierJobsQuery& query);
    const std::vector<EarlierJob>& jobs() const { return jobs_; }
    QPushButton* button() const { return button_; }
    QTreeWidget* list() const { return list_; }
    void openList();

Q_SIGNALS:
    void jobChosen(const qinghe::EarlierJob& job);

private:
    void runLookUp();
    void choose(QTreeWidgetItem* item);

    ShopDatabase& db_;
    QTimer* pause_ = nullptr;
    EarlierJobsQuery pending_;
    std::vector<EarlierJob> jobs_;
    QPushButton* button_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

} // namespace qinghe
