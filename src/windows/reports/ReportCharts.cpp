#include "reports/ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace qinghe {

namespace {

constexpr int kMostShown = 10; // bars beyond these would no longer carry a readable label

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont font = chart->titleFont();
    font.setPointSize(font.pointSize() + 1);
    font.setBold(true);
    chart->setTitleFont(font);
    return chart;
}

// Categories along one axis and values along the other; horizontal bars read long names best.
QChart* barChart(const QString& title, QAbstractBarSeries* series, const QStringList& categories, bool horizontal,
                 const QString& valueTitle)
{
    QChart* chart = newChart(title);
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    auto* valueAxis = new QValueAxis;
    // A vertical axis has no room for a turned Chinese title: the chart's title says what it counts.
    if (horizontal)
        valueAxis->setTitleText(valueTitle);
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    double top = 0;
    for (QBarSet* set : series->barSets())
        for (int i = 0; i < set->count(); ++i)
            top = std::max(top, set->at(i));
    if (qobject_cast<QStackedBarSeries*>(series)) {
        top = 0;
        for (int i = 0; i < categories.size(); ++i) {
            double sum = 0;
            for (QBarSet* set : series->barSets())
                sum += set->at(i);
            top = std::max(top, sum);
        }
    }
    double bottom = 0;
    for (QBarSet* set : series->barSets())
        for (int i = 0; i < set->count(); ++i)
            bottom = std::min(bottom, set->at(i));
    valueAxis->setRange(bottom, top > 0 ? top * 1.1 : 1);
    valueAxis->applyNiceNumbers();
    // Small counts get a tick per whole number, never two ticks that read alike.
    if (valueAxis->max() - valueAxis->min() <= 10)
        valueAxis->setTickCount(int(valueAxis->max() - valueAxis->min()) + 1);
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
    return chart;
}

// The first rows of a table (at most kMostShown, those whose first column is `category` when given).
std::vector<int> shownRows(const ReportTable& table, const QString& category = {})
{
    std::vector<int> rows;
    for (int row = 0; row < table.rowCount() && int(rows.size()) < kMostShown; ++row) {
        if (!category.isEmpty() && table.text(row, 0) != category)
            continue;
        if (table.text(row, 0) == QStringLiteral("合计")) // the totals row is no bar of its own
            continue;
        rows.push_back(row);
    }
    return rows;
}

// Bars of the named columns over the shown rows; horizontal charts list the first row at the top.
QChart* tableBars(const QString& title, const ReportTable& table, const std::vector<int>& rows, int labelColumn,
                  const QList<int>& valueColumns, bool horizontal, const QString& valueTitle)
{
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    QStringList categories;
    // A horizontal chart lays its first category at the bottom: the first row goes on top.
    // A row with nothing to show (a part not used in the period) takes no room in the chart.
    std::vector<int> order;
    for (int row : rows)
        if (std::any_of(valueColumns.begin(), valueColumns.end(),
                        [&](int column) { return table.number(row, column) != 0; }))
            order.push_back(row);
    if (horizontal)
        std::reverse(order.begin(), order.end());
    for (int row : order)
        categories << table.text(row, labelColumn);
    for (int column : valueColumns) {
        auto* set = new QBarSet(table.columns[size_t(column)].header);
        for (int row : order)
            set->append(table.number(row, column));
        series->append(set);
    }
    return barChart(title, series, categories, horizontal, valueTitle);
}

} // namespace

QChart* moneyChart(const std::vector<MoneyFigures>& months, const ReportPeriod& period)
{
    auto* series = new QBarSeries;
    auto* takings = new QBarSet(QStringLiteral("营业额"));
    auto* margin = new QBarSet(QStringLiteral("毛利"));
    auto* profit = new QBarSet(QStringLiteral("利润"));
    QStringList categories;
    const QList<ReportPeriod> slices = period.months();
    const bool severalYears = period.from.year() != period.to.year();
    for (size_t i = 0; i < months.size() && i < size_t(slices.size()); ++i) {
        const QDate month = slices[qsizetype(i)].from;
        categories << (severalYears ? QStringLiteral("%1年%2月").arg(month.year()).arg(month.month())
                                    : QStringLiteral("%1月").arg(month.month()));
        takings->append(double(months[i].takings) / 100.0);
        margin->append(double(months[i].margin()) / 100.0);
        profit->append(double(months[i].profit()) / 100.0);
    }
    series->append({takings, margin, profit});
    return barChart(QStringLiteral("按月收支"), series, categories, false, QStringLiteral("元"));
}

QChart* reportChart(ReportKind kind, const ReportTable& table)
{
    switch (kind) {
    case ReportKind::Money:
        break;
    case ReportKind::Technicians:
        return tableBars(QStringLiteral("维修人员的营业额与毛利"), table, shownRows(table), 0, {2, 4}, false,
                         QStringLiteral("元"));
    case ReportKind::Appliances:
        return tableBars(QStringLiteral("各品牌的业务数与返修数"), table, shownRows(table, QStringLiteral("品牌")), 1,
                         {2, 4}, true, QStringLiteral("业务数"));
    case ReportKind::Faults:
        return tableBars(QStringLiteral("各报修故障的业务数与返修数"), table,
                         shownRows(table, QStringLiteral("报修故障")), 1, {2, 4}, true, QStringLiteral("业务数"));
    case ReportKind::Age: {
        auto* series = new QStackedBarSeries;
        QStringList bands;
        for (int row = 0; row + 1 < table.rowCount(); ++row)
            bands << table.text(row, 0);
        for (int column = 1; column + 1 < table.columnCount(); ++column) {
            auto* set = new QBarSet(table.columns[size_t(column)].header);
            for (int row = 0; row + 1 < table.rowCount(); ++row)
                set->append(table.number(row, column));
            series->append(set);
        }
        return barChart(QStringLiteral("未完成业务的接修天数"), series, bands, false, QStringLiteral("业务数"));
    }
    case ReportKind::Parts:
        return tableBars(QStringLiteral("本期用量最多的配件"), table, shownRows(table), 1, {3}, true,
                         QStringLiteral("数量"));
    }
    return newChart(QString());
}

} // namespace qinghe
