// The reports window on a small shop: the views show the core's tables, an open-jobs count opens the
// board on exactly its jobs, and a view exports as CSV and PDF.
#include "data/ShopDatabase.h"
#include "kit/ModalDriver.h"
#include "kit/ReportShop.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "reports/ReportView.h"
#include "reports/ReportsWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

// Drives the reports window through its widgets, found by object name, and compares what they show
// with the figures ReportShop is known to give. Each test gets a fresh installation, program and
// filled database from init(), then opens its own window through window(), which pins today's
// date. Questions to the user are answered by ScriptedPrompts, and the modal board is handled by a
// ModalDriver callback.
class ReportsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    std::unique_ptr<Program> program_;
    // Owned by program_ after setPrompts; this plain pointer is kept to queue answers and read
    // messages, and is valid only until cleanup() resets program_.
    ScriptedPrompts* prompts_ = nullptr;

    // The window as of 10 April 2024, on the period chosen.
    std::unique_ptr<ReportsWindow> window(int periodChoice)
    {
        auto reports = std::make_unique<ReportsWindow>(*program_, nullptr);
        // Set before the period is chosen, so that a relative choice such as last month gives
        // March 2024 on whatever day the test runs.
        reports->setToday(QDate(2024, 4, 10));
        child<QComboBox>(reports.get(), QStringLiteral("组_期间"))->setCurrentIndex(periodChoice);
        return reports;
    }

private Q_SLOTS:
    void init()
    {
        inst_ = std::make_unique<TestInstallation>();
        program_ = std::make_unique<Program>(inst_->dir());
        prompts_ = new ScriptedPrompts;
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));
        QVERIFY(program_->shop().openStores() && program_->shop().openDatabase());
        QVERIFY(ReportShop(program_->database()).fill());
    }
    void cleanup()
    {
        // The program goes first, as it was built on the installation's directory and has its
        // database open there.
        program_.reset();
        inst_.reset();
    }

    void viewsShowTheTables()
    {
        auto reports = window(2); // last month: March
        DataGrid* money = child<DataGrid>(reports.get(), QStringLiteral("表_收支"));
        QCOMPARE(money->dataRowCount(), 7);
        // Row 0 of the grid is the header, so the seven figures are in rows 1 to 7 and the profit
        // is in row 7.
        QCOMPARE(money->text(1, 0), QStringLiteral("营业额"));
        QCOMPARE(money->text(1, 1), QStringLiteral("210.00"));
        QCOMPARE(money->displayText(7, 1), QStringLiteral("￥23.50"));
        QCOMPARE(money->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
        const QString notes = child<QLabel>(reports.get(), QStringLiteral("标_说明_收支"))->text();
        // The note explains the gap between profit and the ledger's net: 23.50 − (−156.50) =
        // 180.00, the March restock.
        QVERIFY2(notes.contains(QStringLiteral("￥180.00")), qPrintable(notes));
        QCOMPARE(child<QLabel>(reports.get(), QStringLiteral("标_期间"))->text(),
                 QStringLiteral("2024年3月1日至2024年3月31日"));
        // Every view, read when it is shown, has its chart with something drawn in it.
        auto* tabs = child<QTabWidget>(reports.get(), QStringLiteral("页_报表"));
        // Selecting a tab is what makes its view read its data, so the technicians' grid checked
        // below is filled by this loop.
        for (int i = 0; i < 6; ++i) {
            tabs->setCurrentIndex(i);
            QChart* chart = reports->view(i)->chartView()->chart();
            QVERIFY(chart && !chart->title().isEmpty() && !chart->series().isEmpty());
        }
        DataGrid* people = child<DataGrid>(reports.get(), QStringLiteral("表_维修人员"));
        QCOMPARE(people->row(1).mid(0, 2), (QStringList{"李四", "1"}));
    }

    void ageCountOpensExactlyItsJobs()
    {
        auto reports = window(1);
        DataGrid* age = child<DataGrid>(reports.get(), QStringLiteral("表_未完成业务"));
        child<QTabWidget>(reports.get(), QStringLiteral("页_报表"))->setCurrentIndex(4);
        QVERIFY(showActive(reports.get()));
        QCOMPARE(age->text(3, 1), QStringLiteral("2")); // 8–30 days, waiting: jobs 15 and 16
        QStringList jobs;
        ModalDriver driver;
        // Set up before the double click, so that the handler is ready when the board opens. It
        // collects the job numbers and closes the board.
        driver.whenModal(QStringLiteral("RepairWindow"), [&](QWidget* board) {
            auto* grid = child<DataGrid>(board, QStringLiteral("检修表格"));
            // Starts after the header row. Without a grid the list stays empty, and the comparison
            // at the end fails instead of the loop crashing.
            for (int r = 1; grid && r < grid->rowCount(); ++r)
                jobs << grid->text(r, 0);
            board->close();
        });
        // The click counts data rows from 0 while text() counts the header too, so row 2 here is
        // row 3 above.
        QVERIFY(doubleClickCell(age, 2, 1));
        QVERIFY(driver.waitUntilIdle());
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        // Sorted because the test is about which jobs the board lists, not their order.
        jobs.sort();
        QCOMPARE(jobs, QStringList({"YW-15", "YW-16"}));
    }

    void exportsCsvAndPdf()
    {
        auto reports = window(2);
        const QString csv = inst_->path(QStringLiteral("收支.csv"));
        const QString pdf = inst_->path(QStringLiteral("收支.pdf"));
        // Queued before the click, since the export asks for its file name while the click is
        // being handled.
        prompts_->queueFile(csv);
        QVERIFY(click(child<QAbstractButton>(reports.get(), QStringLiteral("按钮_导出"))));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("项目,金额"));
        QCOMPARE(lines.value(4), QStringLiteral("进货支出,180.00"));
        prompts_->queueFile(pdf);
        QVERIFY(click(child<QAbstractButton>(reports.get(), QStringLiteral("按钮_PDF"))));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void refusesAPeriodBackwards()
    {
        auto reports = window(4);
        child<QDateEdit>(reports.get(), QStringLiteral("日_起始"))->setDate(QDate(2024, 4, 2));
        // One day before the start, the smallest period that runs backwards.
        child<QDateEdit>(reports.get(), QStringLiteral("日_结束"))->setDate(QDate(2024, 4, 1));
        QVERIFY(click(child<QAbstractButton>(reports.get(), QStringLiteral("按钮_统计"))));
        // With no message shown the index is −1 and value() gives an empty string, so the test
        // fails cleanly.
        QCOMPARE(prompts_->texts().value(prompts_->texts().size() - 1), QStringLiteral("起始日期不能晚于结束日期！"));
    }
};

QTEST_MAIN(ReportsWindowTest)
#include "tst_reportswindow.moc"
