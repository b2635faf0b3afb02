/*
 * Times two waits a user sees in the repair window: exporting the board to a CSV file, and a
 * search that finds nothing. Each line drives a real window through its widgets, takes medians
 * over the runs after the first, and then has the engine run the matching statement on a
 * connection of its own for comparison. The peak is reset before the window's runs and read before
 * the engine starts, so the engine's memory stays out of it.
 */
#include "BenchWaits.h"

#include "BenchMeasure.h"
#include "EngineConnection.h"

#include "data/TextForms.h"
#include "jobs/RepairStatements.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/GridCsv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace qinghe::bench {

namespace {

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Looks a widget up by object name and type at any depth under root. A missing one ends the
// process, so callers use the result without a null check.
template <class T> T* child(QWidget* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found) {
        std::fprintf(stderr, "qinghe-bench: no %s\n", qPrintable(name));
        std::exit(1);
    }
    return found;
}

// Opens a fresh connection with the program's cache size, so that both sides work with the same
// amount of cache, and returns the median over the runs after the first.
double engineMedian(const WaitsBench& bench, const EngineStatement& statement, int runs, qint64* rows = nullptr)
{
    EngineConnection engine;
    QString error;
    if (!engine.open(bench.dbPath, bench.key, kProgramCacheKiB, &error)) {
        std::fprintf(stderr, "qinghe-bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    QList<double> times;
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const qint64 read = engine.run(statement);
        if (rows)
            *rows = read;
        if (r > 0) // the first run warms the cache, as the program's long-lived connection has it
            times << msSince(timer);
    }
    engine.close();
    // Hands freed heap back to the system. Otherwise it would still count as resident, and the
    // next line's peak would start from a higher level.
    malloc_trim(0);
    return median(times);
}

// The board listing the jobs numbered up to `last` (all of them when 0), exported as the context menu does.
void exportLine(Program& program, const WaitsBench& bench, qint64 last)
{
    const QString name = last > 0 ? QStringLiteral("export_csv_%1").arg(last) : QStringLiteral("export_csv_all");
    if (!bench.wanted(name))
        return;
    const ListStatement list{QStringLiteral("维修业务"),
                             last > 0 ? Condition::test(QStringLiteral("业务编号<=?"), {last}) : Condition(),
                             QStringLiteral("业务编号")};
    // The directory is deleted with its CSV file when this object goes out of scope, so it has to
    // outlive all the runs.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("维修业务.csv"));
    LineResult result;
    result.name = name;
    resetPeakMemory();
    QList<double> times;
    double rowwiseMs = -1;
    // Each run builds its own window, so no export profits from rows an earlier board had read.
    // Opening the window and finding the board happen before the timer starts.
    for (int r = 0; r <= bench.runs; ++r) {
        RepairWindow window(program, ListRequest::runStatement(list), nullptr);
        window.show();
        DataGrid* board = child<DataGrid>(&window, QStringLiteral("检修表格"));
        QElapsedTimer timer;
        timer.start();
        QString error;
        const qint64 rows = writeGridCsv(*board, file, &error);
        const double ms = msSince(timer);
        if (rows < 0) {
            std::fprintf(stderr, "qinghe-bench: the export failed: %s\n", qPrintable(error));
            std::exit(1);
        }
        result.rows = rows;
        if (r == 0)
            result.coldMs = ms;
        else
            times << ms;
        if (r == 0 && last > 0) {
            // How the export read its rows before: each row back from its stored row on its own.
            board->rewriteRows();
            QElapsedTimer each;
            each.start();
            // At most 20000 rows are read and the time is scaled up: 500 ms for 20000 of 200000
            // rows gives 500 * 200000 / 20000 = 5000 ms. The lower bound of 1 on the divisor
            // covers an empty list.
            const int sample = int(std::min<qint64>(rows, 20000));
            for (int row = 1; row <= sample; ++row)
                board->row(row);
            rowwiseMs = msSince(each) * double(rows) / std::max(sample, 1);
        }
    }
    result.appMs = median(times);
    result.peakMiB = peakMemoryMiB();
    result.engineMs = engineMedian(bench, {list.keyedSql().toUtf8(), list.values()}, bench.runs);
    printLine(result);
    if (rowwiseMs >= 0)
        std::printf("#   %s: every row read back from its stored row on its own (as the export did) would take "
                    "%.0f ms\n",
                    qPrintable(name), rowwiseMs);
}

// A search for an address no job has: the click comes back, the window answers while the scan runs
// on its own connection, and the list ends empty.
void searchNothingLine(Program& program, const WaitsBench& bench)
{
    const QString name = QStringLiteral("search_nothing");
    if (!bench.wanted(name))
        return;
    // The same text goes into the window's search box and into the engine's pattern below, as does
    // the field name 地址. Change them together, or the two sides time different searches.
    const QString typed = QStringLiteral("无此地址的街道");
    RepairWindow window(program, ListRequest{}, nullptr);
    window.show();
    DataGrid* board = child<DataGrid>(&window, QStringLiteral("检修表格"));
    child<QComboBox>(&window, QStringLiteral("组_业务查找"))->setCurrentText(QStringLiteral("地址"));
    child<QLineEdit>(&window, QStringLiteral("编_业务查找"))->setText(typed);
    auto* start = child<QAbstractButton>(&window, QStringLiteral("按_业务查找"));
    LineResult result;
    result.name = name;
    resetPeakMemory();
    QList<double> first, done, answers;
    for (int r = 0; r <= bench.runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        start->click();
        const double firstMs = msSince(timer);
        // The window's answer meanwhile: how long a timer set now waits for the window's thread.
        double answer = 0;
        while (board->isListing()) {
            // The timer event has to pass through the same event loop as the window's own work, so
            // its delay is what a user's click would wait. The largest delay of a run is kept; a
            // search that has ended by the time the click returns leaves it at 0.
            QElapsedTimer asked;
            asked.start();
            bool heard = false;
            QTimer::singleShot(0, board, [&heard] { heard = true; });
            while (!heard)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            answer = std::max(answer, msSince(asked));
        }
        // The first run gives only cold_ms. In later runs both times count from the same click, so
        // app_ms includes first_ms.
        if (r == 0) {
            result.coldMs = msSince(timer);
            continue;
        }
        first << firstMs;
        done << msSince(timer);
        answers << answer;
        result.rows = board->dataRowCount();
    }
    result.appMs = median(done);
    result.firstMs = median(first);
    result.peakMiB = peakMemoryMiB();
    const std::optional<ListStatement> search =
        RepairStatements::searchJobs(QStringLiteral("地址"), containsPattern(typed));
    result.engineMs = engineMedian(bench, {search->keyedSql().toUtf8(), search->values()}, bench.runs);
    // Counting under the same condition makes the engine do the search without handing over the
    // columns of any row, and this goes out as limit_ms.
    result.limitMs =
        engineMedian(bench, {search->select(QStringLiteral("count(*)")).toUtf8(), search->values()}, bench.runs);
    printLine(result);
    std::printf("#   search_nothing: first_ms = the click came back (bound: the 300 ms the click waits for a "
                "quick search); the window answered within answer_ms=%.1f meanwhile (bound: a slice of the "
                "event loop, 50 ms); engine_ms = the scan on a connection of its own\n",
                median(answers));
}

} // namespace

void benchWaits(Program& program, const WaitsBench& bench)
{
    exportLine(program, bench, 200000);
    exportLine(program, bench, 0);
    searchNothingLine(program, bench);
    if (bench.wanted(QStringLiteral("export_csv")))
        std::printf("#   export_csv_*: app_ms = the board's list written to a CSV file (read to its end, every "
                    "row written from its records); engine_ms = the engine reading the same rows with every "
                    "column; peak_rss_mb = the process's peak over the line (bound: 200 MB)\n");
}

} // namespace qinghe::bench
