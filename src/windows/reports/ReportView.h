#pragma once

#include "reports/ShopReport.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;

namespace qinghe {

class DataGrid;

// One view of the reports window: its chart above, its table in a grid below, the notes under it.
class ReportView : public QWidget {
    Q_OBJECT
public:
    ReportView(ReportKind kind, QWidget* parent);

    ReportKind kind() const { return kind_; }
    DataGrid* grid() const { return grid_; }
    QChartView* chartView() const { return chartView_; }
    const ReportTable& table() const { return table_; }

    // Shows the table, with the chart made from it (or the one given).
    void show(ReportTable table, QChart* chart = nullptr);
    // The table could not be read: the grid says so, the chart is emptied.
    void showFailure();

Q_SIGNALS:
    // A count that stands for jobs was double-clicked: the board lists exactly them.
    void jobsWanted(const ListStatement& jobs);

private:
    ReportKind kind_;
    ReportTable table_;
    QChartView* chartView_;
    DataGrid* grid_;
    QLabel* notes_;
};

} // namespace qinghe
