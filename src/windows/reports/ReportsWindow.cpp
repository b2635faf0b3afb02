/*
 * Lets the user choose a period and shows one report per tab for it. The controls feed period();
 * refresh() checks it, keeps it in shown_ and marks every view stale, and showCurrent() then reads
 * only the tab in front, the others as they are opened. Printing, PDF and CSV work from the
 * current view's grid, so they give what was last read, without the chart.
 */
#include "reports/ReportsWindow.h"

#include "jobs/RepairWindow.h"
#include "reports/MoneyReport.h"
#include "reports/ReportCharts.h"
#include "reports/ReportView.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/GridCsv.h"
#include "ui/GridPrinter.h"
#include "ui/Prompts.h"
#include "ui/Session.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qinghe {

namespace {

constexpr int kRepairFlag = 6; // 维修检测

// The values are the combo box's indexes, so their order must match the items added in the
// constructor.
enum PeriodChoice { Today, ThisMonth, LastMonth, ThisYear, Between };

} // namespace

ReportsWindow::ReportsWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), today_(QDate::currentDate())
{
    setObjectName(QStringLiteral("ReportsWindow"));
    setWindowTitle(QStringLiteral("统计报表"));
    resize(1200, 700);

    periodCombo_ = named(new QComboBox(this), QStringLiteral("组_期间"));
    periodCombo_->addItems({QStringLiteral("今天"), QStringLiteral("本月"), QStringLiteral("上月"),
                            QStringLiteral("今年"), QStringLiteral("指定日期")});
    // Set before the signal is connected: a refresh at this point would find neither tabs nor
    // views. The constructor's last line does the first read instead.
    periodCombo_->setCurrentIndex(ThisMonth);
    fromDate_ = datePicker(QStringLiteral("日_起始"), this);
    toDate_ = datePicker(QStringLiteral("日_结束"), this);
    periodLabel_ = named(new QLabel(this), QStringLiteral("标_期间"));
    QPushButton* countButton = namedButton(QStringLiteral("按钮_统计"), QStringLiteral("统计"), this);
    QPushButton* printButton = namedButton(QStringLiteral("按钮_打印"), QStringLiteral("打印"), this);
    QPushButton* pdfButton = namedButton(QStringLiteral("按钮_PDF"), QStringLiteral("保存PDF"), this);
    QPushButton* csvButton = namedButton(QStringLiteral("按钮_导出"), QStringLiteral("导出CSV"), this);
    // Esc closes a dialog already (reject), as the caption promises.
    QPushButton* closeButton = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("统计期间:"), this));
    bar->addWidget(periodCombo_);
    bar->addWidget(fromDate_);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(toDate_);
    bar->addWidget(countButton);
    bar->addSpacing(12);
    bar->addWidget(periodLabel_, 1);
    for (QPushButton* button : {printButton, pdfButton, csvButton, closeButton})
        bar->addWidget(button);

    tabs_ = named(new QTabWidget(this), QStringLiteral("页_报表"));
    // A view's position in views_ is also its tab index, which showCurrent() relies on; views_ and
    // tabs_ must grow together.
    for (ReportKind kind : {ReportKind::Money, ReportKind::Technicians, ReportKind::Appliances, ReportKind::Faults,
                            ReportKind::Age, ReportKind::Parts}) {
        auto* view = new ReportView(kind, tabs_);
        views_.push_back(view);
        tabs_->addTab(view, reportKindCaption(kind));
        connect(view, &ReportView::jobsWanted, this, [this](const ListStatement& jobs) {
            // The right is checked before the board is built; a refusal leaves the report as it
            // was.
            if (session_.refusesRight(kRepairFlag, this))
                return;
            RepairWindow board(session_, ListRequest::runStatement(jobs), this);
            board.exec();
            // exec() returns once the board is closed. The period is taken from the controls
            // again, so dates edited since the last count take effect here too.
            refresh(); // the board may have settled or changed what the views count
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);

    connect(periodCombo_, &QComboBox::currentIndexChanged, this, &ReportsWindow::periodChosen);
    connect(tabs_, &QTabWidget::currentChanged, this, &ReportsWindow::showCurrent);
    connect(countButton, &QPushButton::clicked, this, &ReportsWindow::refresh);
    connect(printButton, &QPushButton::clicked, this, &ReportsWindow::printCurrent);
    connect(pdfButton, &QPushButton::clicked, this, &ReportsWindow::savePdf);
    connect(csvButton, &QPushButton::clicked, this, &ReportsWindow::exportCsv);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    fitAvailableScreen(this);
    periodChosen();
}

// With a fixed choice this moves the period and reads again; with the dates typed in, the new day
// is only kept for the next read.
void ReportsWindow::setToday(const QDate& today)
{
    today_ = today;
    periodChosen();
}

ReportPeriod ReportsWindow::period() const
{
    switch (periodCombo_->currentIndex()) {
    case Today:
        return ReportPeriod::day(today_);
    case ThisMonth:
        return ReportPeriod::monthOf(today_);
    case LastMonth:
        return ReportPeriod::lastMonth(today_);
    case ThisYear:
        return ReportPeriod::yearOf(today_);
    default:
        // Typed dates are returned unchecked and may be the wrong way round; refresh() tests them
        // before use.
        return {fromDate_->date(), toDate_->date()};
    }
}

void ReportsWindow::periodChosen()
{
    const bool between = periodCombo_->currentIndex() == Between;
    fromDate_->setEnabled(between);
    toDate_->setEnabled(between);
    // A fixed choice is written into the disabled date boxes and read at once, so switching to
    // typed dates starts from the last range shown. Typed dates wait for the count button, which
    // spares a read per edit.
    if (!between) {
        const ReportPeriod chosen = period();
        fromDate_->setDate(chosen.from);
        toDate_->setDate(chosen.to);
        refresh();
    }
}

// The cast holds because the constructor adds nothing but ReportView pages to the tabs.
ReportView* ReportsWindow::currentView() const { return static_cast<ReportView*>(tabs_->currentWidget()); }

void ReportsWindow::refresh()
{
    const ReportPeriod chosen = period();
    // Leaving before shown_ and stale_ change keeps the label and the views on the previous
    // period.
    if (!chosen.isValid()) {
        session_.prompts().inform(this, QStringLiteral("起始日期不能晚于结束日期！"));
        return;
    }
    periodLabel_->setText(chosen.text());
    // Tabs opened later read this copy rather than the date boxes, so all views stay on one period
    // even if the boxes are edited in between.
    shown_ = chosen;
    // A view is read when it is looked at: a year of a large shop takes a moment per view.
    stale_.assign(views_.size(), true);
    showCurrent();
}

void ReportsWindow::showCurrent()
{
    // With no current tab the index is -1, which turns into a huge size_t and fails the range
    // test.
    const auto index = size_t(tabs_->currentIndex());
    if (index >= stale_.size() || !stale_[index])
        return;
    // Cleared before the read, so a failed view keeps its failure note when its tab is reopened;
    // the next refresh() tries again.
    stale_[index] = false;
    WaitCursor wait;
    ReportView* view = views_[index];
    ShopDatabase& db = session_.database();
    const std::optional<ReportTable> table = shopReport(db, view->kind(), shown_, today_);
    if (!table) {
        view->showFailure();
        return;
    }
    if (view->kind() == ReportKind::Money) {
        // The monthly figures are a second read. If it fails, the null chart makes show() fall
        // back to reportChart(), which gives the money view an empty chart, and the table still
        // appears.
        const auto months = moneyByMonth(db, shown_);
        view->show(*table, months ? moneyChart(*months, shown_) : nullptr);
    } else {
        view->show(*table);
    }
}

QString ReportsWindow::printTitle() const
{
    // A shop name of blanks alone is trimmed to nothing, and the title then stands without the
    // two-space gap.
    const QString shop = session_.shopInfo.shopName.trimmed();
    const QString title = currentView()->table().title;
    return shop.isEmpty() ? title : shop + QStringLiteral("  ") + title;
}

void ReportsWindow::printCurrent() { previewGrid(*currentView()->grid(), printTitle(), this); }

void ReportsWindow::savePdf()
{
    const QString path = session_.prompts().saveFile(this, QStringLiteral("保存为PDF"),
                                                     QDir::home().filePath(currentView()->table().title + ".pdf"),
                                                     QStringLiteral("PDF文件 (*.pdf)"));
    // An empty path means no file was chosen, so nothing is written or reported.
    if (path.isEmpty())
        return;
    if (writeGridPdf(*currentView()->grid(), path, printTitle()))
        session_.prompts().inform(this, QStringLiteral("已保存：") + QDir::toNativeSeparators(path));
    else
        session_.prompts().inform(this, QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path),
                                  QStringLiteral("错误"), Prompts::Icon::Error);
}

void ReportsWindow::exportCsv()
{
    // The bare table title is passed here, without the shop name that print and PDF put before it.
    exportGridCsv(*currentView()->grid(), session_.prompts(), currentView()->table().title, this);
}

} // namespace qinghe
