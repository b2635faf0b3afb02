// Times what the shop's staff wait for: the real program in this process (its windows, its own
// statement builders) against the same statements run straight on the engine. Run by hand:
//   qinghe-bench [--jobs N] [--dir DIR] [--runs R] [--only REGEX] [--server CONNINFO]
// DIR keeps the generated shop and is reused when it already holds one. With --server the shop is
// made in that database (empty, or filled by an earlier run) and DIR is a counter's folder on it;
// the password comes from PGPASSWORD or a libpq password file, never the command line.
#include "BenchData.h"
#include "BenchDriver.h"
#include "BenchMeasure.h"
#include "BenchPrompts.h"
#include "BenchReports.h"
#include "BenchWaits.h"
#include "EngineConnection.h"
#include "FileEngine.h"
#include "HistoryBench.h"
#include "ServerEngine.h"
#include "ServerShop.h"

#include "admin/Installation.h"
#include "admin/ServerInstallation.h"
#include "data/InstallationKeys.h"
#include "data/ShopFolder.h"
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/RepairStatements.h"
#include "masterdata/CustomerStatements.h"
#include "masterdata/PartStockStatements.h"
#include "reminders/ReminderCounts.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Handed to posix_spawn so that the admin tool runs with this process's environment. POSIX leaves
// the declaration to the program.
extern char** environ;

using namespace qinghe;
using namespace qinghe::bench;

namespace {

constexpr qint64 kGiveUpMs = 15 * 60 * 1000; // a window that never comes ends the run loudly

// The command line's settings; an option that is not given keeps the value set here.
struct Options {
    qint64 jobs = 110000;
    QString dir;
    int runs = 5;
    std::optional<QRegularExpression> only; // the lines to run; all when unset
    std::optional<QString> server;          // a libpq connection string: the shop on a server
};

// One timed run of the program: the click returned with the first screen (first), the list read to
// the end (done), and how many rows the grid shows.
struct Timing {
    // A value of -1 means not measured: rows keeps it for work that has no grid.
    double firstMs = -1;
    double doneMs = -1;
    qint64 rows = -1;
};

// Runs the event loop until the grid has read its list to the end.
void waitForList(DataGrid* grid, const QElapsedTimer& timer)
{
    // A null grid returns at once. The list is read while events are processed, so the loop has to
    // keep them going. The timer is the caller's, which makes the limit count from the click and
    // not from here.
    while (grid && grid->isListing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (timer.elapsed() > kGiveUpMs)
            giveUp(QStringLiteral("a list never finished"));
    }
}

// Finds a descendant by type and object name. Since giveUp does not return, callers may use the
// result without a null check; a null root ends the run the same way.
template <class T> T* find(QWidget* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        giveUp(QStringLiteral("no %1 in %2").arg(name, root ? root->objectName() : QStringLiteral("(none)")));
    return found;
}

// Skips hidden windows of the same name, so a result also means that the window is on screen. Null
// when there is none, which the waiting loops use as their condition.
QWidget* visibleTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// A plain label has no click() to call, so it gets a mouse press. sendEvent delivers it directly:
// if the label's handler opens a modal window, this returns when that window has closed, as
// timeModal needs.
void pressLabel(QWidget* label)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
}

void deleteTopLevelWindows()
{
    // Deleting one window can take others in the list with it. The guarded pointers turn null
    // then, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::processEvents();
}

// Opens a modal window with `open` (which returns when it closes) and times it from the call: first =
// the window is on screen, done = its grid (if it has one) has read its list. `inside` then works in
// the open window; afterwards the window is closed.
void waitForList(DataGrid* grid)
{
    // For waits that are not part of a figure: this timer serves just the give-up limit.
    QElapsedTimer timer;
    timer.start();
    waitForList(grid, timer);
}

// open() blocks in the modal window's own event loop, so the work on the window is done by a timer
// that fires inside that loop. Each tick looks whether the window is there and its list is read,
// and returns to the loop if not; reject() at the end makes open() return.
Timing timeModal(const QString& windowName, const QString& gridName, const std::function<void()>& open,
                 const std::function<void(QDialog*)>& inside = {})
{
    Timing timing;
    QElapsedTimer timer;
    QTimer poll;
    poll.setInterval(0);
    bool handled = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (timer.elapsed() > kGiveUpMs)
            giveUp(QStringLiteral("the window %1 never came").arg(windowName));
        // Another modal window, such as a message, has a different name and is waited out until
        // the limit.
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (handled || !window || window->objectName() != windowName || !window->isVisible())
            return;
        // Set on the first tick that sees the window, while later ticks may still wait for the
        // list.
        if (timing.firstMs < 0)
            timing.firstMs = elapsedMs(timer);
        DataGrid* grid = gridName.isEmpty() ? nullptr : find<DataGrid>(window, gridName);
        if (grid && grid->isListing())
            return;
        timing.doneMs = elapsedMs(timer);
        timing.rows = grid ? grid->dataRowCount() : -1;
        // Marked and stopped before inside() runs, because inside() processes events itself and a
        // further tick would handle the window a second time.
        handled = true;
        poll.stop();
        if (inside)
            inside(window);
        window->reject();
    });
    poll.start();
    // Started last, right before the call, so the setup is not in the figure. No events run
    // between here and the poll's start, so no tick meets an unstarted timer.
    timer.start();
    open();
    // open() can also return without having shown the window; the timing would then hold no
    // figure.
    if (!handled)
        giveUp(QStringLiteral("the window %1 closed before it was timed").arg(windowName));
    return timing;
}

// Times a click inside an open window: first = the click returned, done = the grid has read its list.
Timing timeClick(QAbstractButton* button, DataGrid* grid)
{
    // click() runs the button's handlers before it returns; what they leave to the event loop is
    // caught by the wait for the grid. Without a grid, both times are practically the same.
    QElapsedTimer timer;
    timer.start();
    button->click();
    Timing timing;
    timing.firstMs = elapsedMs(timer);
    waitForList(grid, timer);
    timing.doneMs = elapsedMs(timer);
    timing.rows = grid ? grid->dataRowCount() : -1;
    return timing;
}

// The reminder's count as the main window runs it: the list's rows counted.
EngineStatement countOf(const ListStatement& list)
{
    // Puts count(*) in place of the columns and keeps the values, so it counts exactly the rows
    // that the list would show.
    return {list.select(QStringLiteral("count(*)")).toUtf8(), list.values()};
}

// The five counts of the main window's reminders, as of today.
QList<EngineStatement> reminderCountStatements()
{
    const QDate today = QDate::currentDate();
    QList<EngineStatement> counts;
    for (Reminder r :
         {Reminder::LowStock, Reminder::Waiting, Reminder::Overdue, Reminder::Due, Reminder::ForCollection})
        counts << countOf(reminderList(r, today));
    return counts;
}

EngineStatement statementOf(const ListStatement& list) { return {list.sql().toUtf8(), list.values()}; }

// Holds the signed-in program and one engine side and sends each line through line(), except
// sign-in and the admin tool, which time themselves. The engine is held by reference and must
// outlive the bench. signIn() comes first: the other groups look up widgets in the main window it
// leaves open.
class Bench {
public:
    Bench(const Options& options, const QString& dir, EngineSide& engine)
        : options_(options), dir_(dir), engine_(engine)
    {
        // A server shop has no database file, so the path, the key and the file list stay empty
        // and the parts of run() that need them are skipped. The -wal and -shm names are those
        // SQLite gives its side files.
        if (engine_.isFile()) {
            dbPath_ = ShopFolder(dir_).databaseFile();
            dataFiles_ = {dbPath_, dbPath_ + QStringLiteral("-wal"), dbPath_ + QStringLiteral("-shm")};
            key_ = InstallationKeys::load(dir_)->database;
        }
    }

    // Runs every wanted line; false when a line failed its check.
    bool run();

private:
    // The expression may match anywhere in the name: "search_part" picks both part searches.
    bool wanted(const QString& name) const { return !options_.only || options_.only->match(name).hasMatch(); }

    // Times one line: a cold run first (the database evicted from the page cache, the program's
    // connection reopened), then a warm-up and the warm runs; then the engine's statements and the limit.
    void line(const QString& name, const std::function<Timing()>& app,
              const std::function<QList<EngineStatement>()>& engine, const QList<EngineStatement>& limit = {},
              bool list = true);

    void signIn();
    void reminderCounts();
    void reminderLists();
    void board();
    void boardSearches(QDialog* window);
    void recordSearches();
    void windows();
    void reports();
    void admin();

    Options options_;
    QString dir_;
    QString dbPath_;
    QStringList dataFiles_;
    QString key_;
    double readRate_ = 0; // bytes per ms, cold
    std::unique_ptr<Program> program_;
    // Owned by program_ and replaced with it at each start, so it must not be used after a reset.
    BenchPrompts* prompts_ = nullptr;
    EngineSide& engine_;
    // Set by a failed search check; the run goes on and the exit status tells of it at the end.
    bool failed_ = false;
};

void Bench::line(const QString& name, const std::function<Timing()>& app,
                 const std::function<QList<EngineStatement>()>& engine, const QList<EngineStatement>& limit, bool list)
{
    if (!wanted(name))
        return;
    LineResult result;
    result.name = name;
    // Reset before the cold run, so the peak covers the cold, warm-up and warm runs.
    resetPeakMemory();
    engine_.reopenCold(*program_);
    result.coldMs = app().doneMs;
    QList<double> done, first;
    QList<EngineStatement> traced;
    // Round 0 is the warm-up and its figures are dropped. With 5 runs the work happens seven
    // times: once cold, once to warm up and five times measured. Work that changes the shop must
    // stand being repeated that often.
    for (int r = 0; r <= options_.runs; ++r) {
        // The first measured round is also the traced one, so the replay gets the statements of a
        // single run.
        if (r == 1)
            engine_.startTrace();
        const Timing t = app();
        if (r == 1)
            traced = engine_.takeTrace();
        if (r == 0)
            continue;
        done << t.doneMs;
        first << t.firstMs;
        result.rows = t.rows;
    }
    // Taken before the engine side runs, so that its memory is not counted as the program's.
    result.peakMiB = peakMemoryMiB();
    result.appMs = median(done);
    // Work without a list has no separate first screen, so both first figures stay unset.
    if (list)
        result.firstMs = median(first);
    QList<EngineStatement> statements = engine ? engine() : QList<EngineStatement>{};
    bool writes = false;
    if (!engine) {
        // No builder gives this work's statements: the engine replays what the program ran in one run.
        statements = replayable(traced, &writes);
    }
    // writes comes from replayable() and tells the engine side whether the statements change the
    // shop; a given builder leaves it false.
    const EngineTiming timing = engine_.median(statements, writes, options_.runs);
    result.engineMs = timing.ms;
    if (list)
        result.engineFirstMs = timing.firstMs;
    if (!limit.isEmpty())
        result.limitMs = engine_.median(limit, false, options_.runs).ms;
    printLine(result);
}

// The order matters. The program must be signed in before the groups that click in it, and it is
// destroyed before admin(), where another process backs up and restores the same folder.
bool Bench::run()
{
    if (engine_.isFile()) {
        // Measured once, for the heading and for the admin lines' limit. Bytes per ms divided by
        // 1000 are MB per second: 500000 bytes per ms print as 500 MB/s.
        readRate_ = measureReadRate(dbPath_);
        std::printf("# shop: %s, %.0f MB, cold read %.0f MB/s, %d warm runs per line\n", qPrintable(dir_),
                    double(fileBytes(dataFiles_)) / 1e6, readRate_ / 1e3, options_.runs);
    }
    signIn();
    reminderCounts();
    reminderLists();
    board();
    recordSearches();
    windows();
    reports();
    if (engine_.isFile())
        benchWaits(*program_, {dbPath_, key_, options_.runs, [this](const QString& name) { return wanted(name); }});
    deleteTopLevelWindows();
    if (engine_.isFile())
        runHistoryBench(*program_,
                        {dbPath_, key_, options_.runs, [this](const QString& name) { return wanted(name); }});
    program_.reset();
    if (engine_.isFile())
        admin();
    else if (wanted(QStringLiteral("admin_")))
        std::printf("# not run on a server shop: admin_backup, admin_restore, admin_check (they time the shop's "
                    "files)\n");
    return !failed_;
}

// benchReports calls back with a name and the work for each report. The work counts as one block,
// so first and done are equal, and with no builder given the engine replays the traced statements.
void Bench::reports()
{
    benchReports(program_->database(), QDate::currentDate(),
                 [this](const QString& name, const std::function<void()>& work) {
                     line(
                         name,
                         [&work] {
                             QElapsedTimer timer;
                             timer.start();
                             work();
                             Timing timing;
                             timing.doneMs = timing.firstMs = elapsedMs(timer);
                             return timing;
                         },
                         {}, {}, false);
                 });
}

void Bench::signIn()
{
    // The program as a shop member starts it, up to the main window; Enter in the password box.
    const auto startProgram = [this] {
        // The windows of the previous start go before the program they belong to.
        deleteTopLevelWindows();
        program_.reset();
        program_ = std::make_unique<Program>(dir_);
        // The program takes ownership in the next line. The prompts are set before start(), so
        // they are in place for whatever the start asks.
        prompts_ = new BenchPrompts;
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));
        if (!program_->start())
            giveUp(QStringLiteral("the program does not start"));
        QElapsedTimer wait;
        wait.start();
        // Waits up to ten seconds and then just returns; the callers look for the window and give
        // up if it is missing.
        while (!visibleTopLevel(QStringLiteral("LoginWindow")) && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    const auto signInOnce = [&](bool cold) {
        startProgram();
        QWidget* login = visibleTopLevel(QStringLiteral("LoginWindow"));
        if (!login)
            giveUp(QStringLiteral("no login window"));
        find<QComboBox>(login, QStringLiteral("组合框_用户名"))->setEditText(QStringLiteral("admin"));
        auto* password = find<QLineEdit>(login, QStringLiteral("编辑框_密码"));
        password->setText(kBenchPassword);
        password->setFocus();
        // Evicted when the login window is already up, so the cold figure covers what sign-in
        // reads and not the program's start.
        if (cold)
            engine_.evictCache();
        Timing timing;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(password, &enter);
        // The key press may leave work to the event loop, so both windows are watched for in short
        // turns of up to 5 ms.
        while (!visibleTopLevel(QStringLiteral("MainWindow"))) {
            if (timing.firstMs < 0 && visibleTopLevel(QStringLiteral("PreloadWindow")))
                timing.firstMs = elapsedMs(timer);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 60000)
                giveUp(QStringLiteral("the main window never came after sign-in"));
        }
        timing.doneMs = elapsedMs(timer);
        // If the preload window was never seen, the main window counts as the first screen.
        if (timing.firstMs < 0)
            timing.firstMs = timing.doneMs;
        return timing;
    };
    // Not done through line(), since each round needs a freshly started program and line() expects
    // a signed-in one.
    if (wanted(QStringLiteral("sign_in"))) {
        LineResult result;
        result.name = QStringLiteral("sign_in");
        resetPeakMemory();
        // The first figure is used because the full one contains the preload wait, which would
        // cover up the difference a cold cache makes.
        result.coldMs = signInOnce(true).firstMs;
        QList<double> first, done;
        for (int r = 0; r <= options_.runs; ++r) {
            const Timing t = signInOnce(false);
            if (r > 0) {
                first << t.firstMs;
                done << t.doneMs;
            }
        }
        result.peakMiB = peakMemoryMiB();
        result.appMs = median(done);
        result.firstMs = median(first);
        // The engine connects (the file: opens it under its key) and counts the five reminders.
        result.engineMs = engine_.signInMedian(reminderCountStatements(), options_.runs);
        printLine(result);
        std::printf("#   sign_in: app_ms = Enter to the main window (with the %d ms preload wait), first_ms = Enter to "
                    "the preload window, cold_ms = first_ms cold\n",
                    program_->preloadWaitMs);
    }
    // Starts the program once more and keeps it signed in for the remaining lines. This happens
    // even when sign_in is filtered out, since those lines need the main window.
    startProgram();
    QWidget* login = visibleTopLevel(QStringLiteral("LoginWindow"));
    find<QComboBox>(login, QStringLiteral("组合框_用户名"))->setEditText(QStringLiteral("admin"));
    find<QLineEdit>(login, QStringLiteral("编辑框_密码"))->setText(kBenchPassword);
    find<QAbstractButton>(login, QStringLiteral("按钮_登陆"))->click();
    QElapsedTimer wait;
    wait.start();
    while (!visibleTopLevel(QStringLiteral("MainWindow")) && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!visibleTopLevel(QStringLiteral("MainWindow")))
        giveUp(QStringLiteral("no main window after sign-in"));
    // Attached last, when the program that the later lines work with is signed in.
    engine_.attach(*program_);
}

QWidget* mainWindow() { return visibleTopLevel(QStringLiteral("MainWindow")); }

void Bench::reminderCounts()
{
    const QList<EngineStatement> counts = reminderCountStatements();
    // The click has no grid to wait for, so the line's time is the time until the click returns.
    auto* refresh = find<QAbstractButton>(mainWindow(), QStringLiteral("超级按钮1"));
    line(
        QStringLiteral("reminder_counts"), [&] { return timeClick(refresh, nullptr); }, [&] { return counts; }, {},
        false);
}

void Bench::reminderLists()
{
    const QDate today = QDate::currentDate();
    const std::tuple<const char*, const char*, Reminder> labels[] = {
        {"list_low_stock", "标_警戒线", Reminder::LowStock},
        {"list_waiting", "标_未完成", Reminder::Waiting},
        {"list_overdue", "标_超出", Reminder::Overdue},
        {"list_due_today", "标_到达", Reminder::Due},
        {"list_for_collection", "标_等待", Reminder::ForCollection}};
    for (const auto& [name, labelName, reminder] : labels) {
        QWidget* label = find<QWidget>(mainWindow(), QString::fromUtf8(labelName));
        // The low-stock reminder opens the parts window with its grid, the other four the repair
        // board.
        const bool parts = reminder == Reminder::LowStock;
        const ListStatement list = reminderList(reminder, today);
        line(
            QString::fromUtf8(name),
            [&] {
                return timeModal(parts ? QStringLiteral("PartStockWindow") : QStringLiteral("RepairWindow"),
                                 parts ? QStringLiteral("配件表格") : QStringLiteral("检修表格"),
                                 [&] { pressLabel(label); });
            },
            [&] { return QList<EngineStatement>{statementOf(list)}; }, {countOf(list)});
    }
}

// Times opening the board, then opens it once more, untimed, and does the remaining board lines
// inside that window. The settlement comes last because it changes the list that the other lines
// read.
void Bench::board()
{
    auto* open = find<QAbstractButton>(mainWindow(), QStringLiteral("按钮_维修检测"));
    const auto openBoard = [&](const std::function<void(QDialog*)>& inside = {}) {
        return timeModal(
            QStringLiteral("RepairWindow"), QStringLiteral("检修表格"), [&] { open->click(); }, inside);
    };
    // Each round opens the window and closes it again, so the figure includes building it. The
    // empty builder makes the engine replay what the board ran.
    line(QStringLiteral("board_default"), [&] { return openBoard(); }, {});
    // Every status ticked: the last box ticked is the timed click.
    openBoard([&](QDialog* window) {
        DataGrid* grid = find<DataGrid>(window, QStringLiteral("检修表格"));
        auto* collection = find<QCheckBox>(window, QStringLiteral("选待取"));
        auto* completed = find<QCheckBox>(window, QStringLiteral("选以完工"));
        if (!collection->isChecked())
            collection->click();
        line(QStringLiteral("board_every_status"),
             [&] {
                 // Every round has to start with the box unticked, since the timed click is the
                 // one that ticks it. Unticking starts a list of its own, which must be finished
                 // before the clock starts.
                 if (completed->isChecked())
                     completed->click();
                 waitForList(grid);
                 return timeClick(completed, grid);
             },
             {});
        // Both boxes are cleared, so that the searches start without these two filters.
        if (completed->isChecked())
            completed->click();
        if (collection->isChecked())
            collection->click();
        boardSearches(window);
        // Back to the default filters' list before settling.
        collection->click();
        // The second click undoes the first: the box ends as it was, while the board has listed by
        // its filters again in place of the last search.
        collection->click();
        // A settlement of the first unfinished job on the board, a different one each run.
        auto* settle = find<QAbstractButton>(window, QStringLiteral("按钮_取机"));
        line(
            QStringLiteral("settlement"),
            [&] {
                // The previous settlement's list may still be loading, and the first row is only
                // meaningful once it is complete.
                waitForList(grid);
                // With 5 runs the program settles seven jobs, one per round. They stay settled, so
                // a kept folder has fewer unfinished jobs for its next run.
                if (grid->dataRowCount() == 0)
                    giveUp(QStringLiteral("no unfinished job left to settle"));
                grid->setCurrentShopRow(grid->toShopRow(0));
                return timeClick(settle, grid);
            },
            {}, {}, false);
    });
}

// Runs each of the board's search fields with two values, and three of them with a value as staff
// type it. The statement is built as the board builds it, timed on the engine and then checked
// against the program's result.
void Bench::boardSearches(QDialog* window)
{
    DataGrid* grid = find<DataGrid>(window, QStringLiteral("检修表格"));
    auto* field = find<QComboBox>(window, QStringLiteral("组_业务查找"));
    auto* text = find<QLineEdit>(window, QStringLiteral("编_业务查找"));
    auto* start = find<QAbstractButton>(window, QStringLiteral("按_业务查找"));
    // A broad value that many jobs hold, and a job-number-like value that few hold.
    const QMap<QString, QString> broad{
        {QStringLiteral("业务编号"), QStringLiteral("1")},    {QStringLiteral("序列号"), QStringLiteral("SN")},
        {QStringLiteral("客户名称"), QStringLiteral("王")},   {QStringLiteral("联系电话"), QStringLiteral("0571")},
        {QStringLiteral("手机"), QStringLiteral("13")},       {QStringLiteral("地址"), QStringLiteral("杭州")},
        {QStringLiteral("维修品牌"), QStringLiteral("海")},   {QStringLiteral("维修机器"), QStringLiteral("空调")},
        {QStringLiteral("维修型号"), QStringLiteral("-")},    {QStringLiteral("报修故障"), QStringLiteral("不")},
        {QStringLiteral("维修人员"), QStringLiteral("师傅")}, {QStringLiteral("厂家单号"), QStringLiteral("CJ")}};
    // What a counter types to find one customer's jobs: a full name, the first digits of a mobile
    // number, a serial number's digits read off the machine.
    const QMap<QString, QString> typedByStaff{{QStringLiteral("客户名称"), QStringLiteral("王秀英")},
                                              {QStringLiteral("手机"), QStringLiteral("13812")},
                                              {QStringLiteral("序列号"), QStringLiteral("2020123")}};
    // The loop index also selects the field in the combo box, so this list and the box must have
    // the same order.
    const QStringList fields = jobSearchFields();
    for (int f = 0; f < fields.size(); ++f) {
        // A field missing from the broad map is searched for "1".
        QList<std::pair<QString, QString>> variants{
            {QStringLiteral("broad"), broad.value(fields[f], QStringLiteral("1"))},
            {QStringLiteral("number"), QStringLiteral("12345")}};
        // With 110000 jobs there are 27500 customers, and 14 of them bear the typed full name:
        // numbers 120, 2120 and so on to 26120. At four jobs per customer that makes about 56
        // rows.
        if (typedByStaff.contains(fields[f]))
            variants.append({QStringLiteral("typed"), typedByStaff.value(fields[f])});
        for (const auto& [variant, typed] : variants) {
            const QString name = QStringLiteral("search_%1_%2").arg(fields[f], variant);
            // The statement the board's search runs, with the value as its search bar makes it.
            const QString value = fields[f] == QStringLiteral("业务编号") ? jobNumberSearchValue(typed) : typed;
            const std::optional<ListStatement> search = RepairStatements::searchJobs(fields[f], containsPattern(value));
            if (!search)
                giveUp(QStringLiteral("the board cannot search ") + fields[f]);
            // The board reads the same statement with each row's id in front (search->keyedSql()), on a
            // connection of its own.
            const QByteArray sql = search->sql().toUtf8();
            const EngineStatement statement{sql, search->values()};
            // The limit counts the matches in this one column, without fetching or sorting the
            // rows themselves.
            const EngineStatement scan{
                QStringLiteral("select count(*) from 维修业务 where [%1] like ?").arg(fields[f]).toUtf8(),
                {containsPattern(value)}};
            engine_.clearTexts();
            line(
                name,
                [&] {
                    field->setCurrentIndex(f);
                    text->setText(typed);
                    return timeClick(start, grid);
                },
                [&] { return QList<EngineStatement>{statement}; }, {scan});
            // Lines that are filtered out are not checked either. A failed check does not stop the
            // searches that follow, so one run shows them all.
            if (wanted(name) && !engine_.checkSearch(name, {search->keyedSql().toUtf8(), search->values()}, *program_))
                failed_ = true;
        }
    }
}

// The customers' and the parts' windows: each search field with a value many rows hold and one that
// few hold, against the statement their builders give.
void Bench::recordSearches()
{
    // The field is the index in the window's combo box, while the statement is built from the
    // builder's own enum. Both must mean the same column and the same text, or program and engine
    // would do different work.
    struct Search {
        const char* name;
        int field;
        const char* typed;
        ListStatement statement;
    };
    using CustomerField = CustomerStatements::SearchField;
    using PartField = PartStockStatements::SearchField;
    // The customer builder is given a finished pattern, the part builder below the text as typed.
    const auto customers = [](CustomerField field, const char* typed) {
        return CustomerStatements::search(field, containsPattern(QString::fromUtf8(typed)));
    };
    const auto parts = [](PartField field, const char* typed) {
        return PartStockStatements::search(field, QString::fromUtf8(typed));
    };
    // Object names of a window and its search bar, with the searches to run there. The models of
    // the generated parts end in 101 to 2100, so 1234 occurs in just one of them, part 1134.
    const struct Window {
        const char *button, *window, *grid, *field, *text, *start;
        std::vector<Search> searches;
    } windows[] = {
        {"按钮_客户管理",
         "CustomerWindow",
         "客户表格",
         "组_客户查找",
         "编_客户查找",
         "按_客户查找",
         {{"search_customer_姓名_broad", 1, "王", customers(CustomerField::Name, "王")},
          {"search_customer_姓名_name", 1, "王秀英", customers(CustomerField::Name, "王秀英")},
          {"search_customer_手机_number", 2, "12345", customers(CustomerField::Mobile, "12345")},
          {"search_customer_电话_broad", 3, "0571", customers(CustomerField::Phone, "0571")}}},
        {"按钮_配件管理",
         "PartStockWindow",
         "配件表格",
         "组_配件查找",
         "编_配件查找",
         "按_配件查找",
         {{"search_part_名称_broad", 1, "电", parts(PartField::Name, "电")},
          {"search_part_型号_number", 2, "1234", parts(PartField::Model, "1234")}}},
    };
    for (const Window& w : windows) {
        // The window is opened only if one of its searches is wanted; opening it just to skip each
        // line would cost time.
        bool any = false;
        for (const Search& search : w.searches)
            any = any || wanted(QString::fromUtf8(search.name));
        if (!any)
            continue;
        auto* open = find<QAbstractButton>(mainWindow(), QString::fromUtf8(w.button));
        // One opening serves all searches of the window, and its own timing is dropped.
        timeModal(
            QString::fromUtf8(w.window), QString::fromUtf8(w.grid), [&] { open->click(); },
            [&](QDialog* window) {
                DataGrid* grid = find<DataGrid>(window, QString::fromUtf8(w.grid));
                auto* field = find<QComboBox>(window, QString::fromUtf8(w.field));
                auto* text = find<QLineEdit>(window, QString::fromUtf8(w.text));
                auto* start = find<QAbstractButton>(window, QString::fromUtf8(w.start));
                for (const Search& search : w.searches) {
                    const EngineStatement statement = statementOf(search.statement);
                    line(
                        QString::fromUtf8(search.name),
                        [&] {
                            field->setCurrentIndex(search.field);
                            text->setText(QString::fromUtf8(search.typed));
                            return timeClick(start, grid);
                        },
                        [&] { return QList<EngineStatement>{statement}; }, {countOf(search.statement)});
                }
            });
    }
}

void Bench::windows()
{
    auto* intake = find<QAbstractButton>(mainWindow(), QStringLiteral("按钮_业务登记"));
    // The intake window is given no grid name, so it counts as done as soon as it is seen on
    // screen.
    line(
        QStringLiteral("intake_open"),
        [&] { return timeModal(QStringLiteral("IntakeWindow"), QString(), [&] { intake->click(); }); }, {}, {}, false);
    auto* ledger = find<QAbstractButton>(mainWindow(), QStringLiteral("按钮_收支管理"));
    line(QStringLiteral("ledger_open"),
         [&] {
             return timeModal(QStringLiteral("LedgerWindow"), QStringLiteral("高级表格1"), [&] { ledger->click(); });
         },
         {});
}

// Runs the built admin tool and waits for it; its peak memory comes back in *peakMiB.
double runAdminTool(const QStringList& arguments, double* peakMiB)
{
    QList<QByteArray> bytes{QByteArrayLiteral(QINGHE_ADMIN_TOOL)};
    for (const QString& a : arguments)
        bytes << a.toUtf8();
    // The pointers lead into bytes, which must stay alive and unchanged until the tool has been
    // started. The list ends with a null, as posix_spawn requires.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Drops the tool's standard output, which would otherwise mix with the bench's lines; its
    // stderr still comes through.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        giveUp(QStringLiteral("cannot run ") + QString::fromUtf8(argv[0]));
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // wait4 gives the resource use of this one child. On Linux ru_maxrss is in KiB, so dividing by
    // 1024 makes MiB. The larger value is kept, which gives the peak over several calls if the
    // caller starts from 0.
    wait4(pid, &status, 0, &usage);
    const double ms = elapsedMs(timer);
    // A tool that fails or is ended by a signal stops the bench, since its time would mean
    // nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        giveUp(QStringLiteral("qinghe-admin %1 failed").arg(arguments.join(QLatin1Char(' '))));
    *peakMiB = std::max(*peakMiB, double(usage.ru_maxrss) / 1024.0);
    return ms;
}

// Copies the data files with a sync at the end: the least a backup or a restore must do with the bytes.
double copyFiles(const QStringList& files, const QString& toDir)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        // A file of the list may be gone by now, such as a write-ahead log removed when the
        // database was closed.
        if (!QFile::exists(file))
            continue;
        const QString target = toDir + QLatin1Char('/') + QFileInfo(file).fileName();
        // QFile::copy does not overwrite, so the copy left by the previous round goes first.
        QFile::remove(target);
        QFile::copy(file, target);
        // Opened again just to have a descriptor for fsync, which writes out the file's data
        // whichever descriptor wrote it.
        QFile out(target);
        if (out.open(QIODevice::ReadWrite))
            ::fsync(out.handle());
    }
    return elapsedMs(timer);
}

// Times the admin tool as a process of its own on the shop's folder. The backup line comes first
// because it writes the archive that the restore line reads. Archive and copies lie in a temporary
// folder that goes away at the end.
void Bench::admin()
{
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("bench.zip"));
    const QStringList files = QDir(dir_ + QStringLiteral("/data")).entryList(QDir::Files);
    QStringList paths;
    for (const QString& f : files)
        paths << dir_ + QStringLiteral("/data/") + f;
    // The time to read the data once at the cold rate: 300 MB at 500000 bytes per ms are 600 ms.
    // It is -1 if no rate is known.
    const double limit = readRate_ > 0 ? double(fileBytes(paths)) / readRate_ : -1;
    const auto adminLine = [&](const QString& name, const QStringList& arguments, double bound,
                               const std::function<double()>& engine) {
        if (!wanted(name))
            return;
        LineResult result;
        result.name = name;
        // runAdminTool keeps the larger of the old and the new peak, so it needs a start at 0.
        result.peakMiB = 0;
        // Evicted before the first run only. That run also warms the cache, so no separate warm-up
        // follows.
        evictFromPageCache(paths);
        result.coldMs = runAdminTool(arguments, &result.peakMiB);
        QList<double> times, engineTimes;
        for (int r = 0; r < options_.runs; ++r)
            times << runAdminTool(arguments, &result.peakMiB);
        for (int r = 0; r < options_.runs; ++r)
            engineTimes << engine();
        result.appMs = median(times);
        result.engineMs = median(engineTimes);
        result.limitMs = limit;
        result.bound = bound;
        printLine(result);
    };
    // The time includes opening the database under its key, as the tool has to do that too.
    const auto integrityCheck = [&](const QString& path) {
        EngineConnection engine;
        QString error;
        QElapsedTimer timer;
        timer.start();
        if (!engine.open(path, key_, kProgramCacheKiB, &error))
            giveUp(error);
        engine.run({QByteArrayLiteral("PRAGMA integrity_check"), {}});
        return elapsedMs(timer);
    };
    adminLine(QStringLiteral("admin_backup"), {QStringLiteral("backup"), dir_, archive}, 1.3,
              [&] { return copyFiles(paths, work.path()); });
    // The least a checked restore does: copy the files in, then check the copy of the database once.
    adminLine(QStringLiteral("admin_restore"), {QStringLiteral("restore"), dir_, archive}, 1.5, [&] {
        // The copy keeps its file name in the temporary folder, where the check then opens it. The
        // shop's own database is not read again for the check.
        const double copy = copyFiles(paths, work.path());
        return copy + integrityCheck(work.filePath(QFileInfo(dbPath_).fileName()));
    });
    // Works on the shop itself and not on a copy; -1 means that no ratio is set for this line.
    adminLine(QStringLiteral("admin_check"), {QStringLiteral("check"), dir_}, -1,
              [&] { return integrityCheck(dbPath_); });
    if (wanted(QStringLiteral("admin_")))
        std::printf("#   admin_*: the built qinghe-admin; engine_ms = copying the data files with a sync (backup), "
                    "that and the engine's integrity check of the copied database (restore), the integrity check "
                    "(check); limit_ms = the data files at the cold read rate; bound = the ratio to stay within\n");
}

Options parseOptions(const QStringList& args)
{
    Options options;
    // Returns the argument after the name, or nothing if the name is absent or stands last. Index
    // 0 is the program itself and does not count.
    const auto value = [&](const char* name) {
        const int at = int(args.indexOf(QString::fromLatin1(name)));
        return at > 0 && at + 1 < args.size() ? std::optional<QString>(args[at + 1]) : std::nullopt;
    };
    if (const auto jobs = value("--jobs"))
        options.jobs = jobs->toLongLong();
    if (const auto dir = value("--dir"))
        options.dir = *dir;
    // Text that is no number converts to 0 and becomes 1, so there is a measured run for the
    // medians.
    if (const auto runs = value("--runs"))
        options.runs = std::max(1, runs->toInt());
    if (const auto only = value("--only"))
        options.only = QRegularExpression(*only);
    options.server = value("--server");
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    // The windows need a display of some kind; a bench run usually has none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes after the platform is set, because Qt reads the variable while the application object
    // is built.
    QApplication app(argc, argv);
    const Options options = parseOptions(app.arguments());
    // Made in either case, but used only without --dir. It is removed when main returns, and the
    // generated shop with it.
    QTemporaryDir temporary;
    const QString dir = options.dir.isEmpty() ? temporary.path() : QDir(options.dir).absolutePath();
    if (options.server) {
        QString error;
        const std::optional<ServerAddress> server = serverAddressFromCommandLine(*options.server, &error);
        // The address is used only after the check that it was parsed, so the order of the two
        // conditions counts.
        if (!server || !prepareServerShop(dir, *server, options.jobs, &error))
            giveUp(QStringLiteral("cannot make the server's shop: ") + error);
        std::printf("# shop: %s on %s, %d warm runs per line\n", qPrintable(dir), qPrintable(server->describe()),
                    options.runs);
        // Declared before the bench, which keeps a reference to it.
        ServerEngine engine(*server);
        return Bench(options, dir, engine).run() ? 0 : 1;
    }
    const QString dbPath = ShopFolder(dir).databaseFile();

    // An existing database is used as it is, and then --jobs has no effect.
    if (!QFile::exists(dbPath)) {
        QString error;
        InstallationOptions installation;
        installation.adminPassword = kBenchPassword;
        QElapsedTimer timer;
        timer.start();
        ShopShape shape;
        // The installation comes first: it makes the empty database and the keys that the
        // generator opens it with. If it fails, the generator is not called and error holds the
        // installation's reason.
        if (!createInstallation(dir, installation, &error) ||
            !generateShop(dbPath, InstallationKeys::load(dir)->database, options.jobs, &shape, &error))
            giveUp(QStringLiteral("cannot generate the shop: ") + error);
        std::printf("# generated %lld jobs (%lld unfinished, %lld overdue, %lld due today), %lld customers in %.1f s\n",
                    shape.jobs, shape.unfinished, shape.overdue, shape.dueToday, shape.customers,
                    timer.elapsed() / 1000.0);
    }
    FileEngine engine(dbPath, InstallationKeys::load(dir)->database);
    // The exit status is 1 if a search check failed, so a script can tell without reading the
    // lines.
    return Bench(options, dir, engine).run() ? 0 : 1;
}
