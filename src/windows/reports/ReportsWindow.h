#pragma once

#include "reports/ReportPeriod.h"

#include <QDate>
#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;

namespace qinghe {

class ReportView;
class Session;

// 统计报表: what the shop took in and earned, who did the work, what breaks, how old the open jobs
// are and which parts go, for a period, each view a chart above a table that prints, saves as PDF and
// exports to CSV. The open jobs' counts open the job board on exactly those jobs.
class ReportsWindow : public QDialog {
    Q_OBJECT
public:
    ReportsWindow(Session& session, QWidget* parent);

    // The period the controls choose; `today` is the day "today", "this month" … are counted from.
    ReportPeriod period() const;
    void setToday(const QDate& today);
    ReportView* view(int index) const { return views_.at(size_t(index)); }
    ReportView* currentView() const;
    // Reads the views anew for the period chosen: the one shown now, each other one when it is shown.
    void refresh();

private:
    void periodChosen();
    void showCurrent();
    void printCurrent();
    void savePdf();
    void exportCsv();
    QString printTitle() const;

    Session& session_;
    QDate today_;
    QComboBox* periodCombo_;
    QDateEdit* fromDate_;
    QDateEdit* toDate_;
    QLabel* periodLabel_;
    QTabWidget* tabs_;
    std::vector<ReportView*> views_;
    std::vector<bool> stale_; // by view: not read yet for the period shown
    ReportPeriod shown_;
};

} // namespace qinghe
