/*
 * Shows one report as a chart, a grid and notes, all filled from the table that show() stores
 * first. A double-click is looked up in that stored table by cell, and a match leaves through
 * jobsWanted() for the owner to act on. showFailure() empties the same state.
 */
#include "reports/ReportView.h"

#include "reports/ReportCharts.h"
#include "ui/DataGrid.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// Counts and days share the plain number kind. The return after the switch covers a value outside
// the enumerators.
GridModel::ColumnKind gridKind(ReportColumnKind kind)
{
    switch (kind) {
    case ReportColumnKind::Text:
        return GridModel::ColumnKind::Text;
    case ReportColumnKind::Count:
        return GridModel::ColumnKind::Number;
    case ReportColumnKind::Money:
        return GridModel::ColumnKind::Currency;
    case ReportColumnKind::Days:
        return GridModel::ColumnKind::Number;
    }
    return GridModel::ColumnKind::Text;
}

} // namespace

ReportView::ReportView(ReportKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const QString caption = reportKindCaption(kind);
    setObjectName(QStringLiteral("页_") + caption);
    chartView_ = new QChartView(this);
    chartView_->setObjectName(QStringLiteral("图_") + caption);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(230);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("表_") + caption);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("标_说明_") + caption);
    notes_->setWordWrap(true);
    notes_->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(chartView_, 5);
    layout->addWidget(grid_, 4);
    layout->addWidget(notes_);

    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // jobLists is keyed by row and column; a cell without an entry ignores the double-click.
        const auto found = table_.jobLists.find({index.row(), index.column()});
        if (found != table_.jobLists.end())
            Q_EMIT jobsWanted(found->second);
    });
}

void ReportView::show(ReportTable table, QChart* chart)
{
    // The parameter is moved from here on, so the rest, the fallback chart included, reads table_.
    table_ = std::move(table);
    {
        DataGrid::Fill fill(*grid_);
        // Columns are rebuilt only when their number changes; headers and kinds are set on every
        // fill, as a new table may differ in those alone.
        if (grid_->columnCount() != table_.columnCount())
            grid_->setColumns(table_.headers());
        for (int column = 0; column < table_.columnCount(); ++column) {
            grid_->setHeaderText(column, table_.columns[size_t(column)].header);
            grid_->setColumnKind(column, gridKind(table_.columns[size_t(column)].kind));
        }
        grid_->setRowCount(grid_->toShopRow(table_.rowCount()));
        for (int row = 0; row < table_.rowCount(); ++row)
            grid_->setRow(grid_->toShopRow(row), table_.rowTexts(row));
    }
    // Each column as wide as its texts, the table no wider than its columns: a report reads left to
    // right, without a last column stretched across the window.
    int width = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < table_.columnCount(); ++column) {
        // The wider of cells and header, plus 16: hints of 80 and 60 give a column of 96.
        const int fit =
            std::max(grid_->sizeHintForColumn(column), grid_->horizontalHeader()->sectionSizeHint(column)) + 16;
        grid_->setWidth(column, fit);
        width += fit;
    }
    grid_->setMaximumWidth(width);
    notes_->setText(table_.notes.join(u'\n'));
    // setChart() releases the previous chart to the caller, so it is fetched first and deleted
    // once the view holds the new one.
    QChart* old = chartView_->chart();
    chartView_->setChart(chart ? chart : reportChart(kind_, table_));
    delete old;
}

void ReportView::showFailure()
{
    // Dropping the table drops its job lists too, so a double-click on the failure note finds no
    // jobs.
    table_ = {};
    grid_->showFailure(DataGrid::listFailedNote());
    notes_->clear();
    QChart* old = chartView_->chart();
    chartView_->setChart(new QChart);
    delete old;
}

} // namespace qinghe
