// Times what the shop's staff wait for, in-process, against the same statements run directly on
// the engine. Run by hand: qinghe-bench [--jobs N] [--dir DIR] (DIR keeps the generated shop).
#include "BenchData.h"

#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "finance/LedgerStatements.h"
#include "masterdata/CustomerStatements.h"
#include "masterdata/PersonRules.h"
#include "shell/ReminderCounts.h"
#include "ui/DataGrid.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace qinghe;

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double millis(const std::function<void()>& work, int repeat = 5)
{
    work(); // warm the cache as a shop's long-running program has it
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeat; ++i)
        work();
    return timer.nsecsElapsed() / 1e6 / repeat;
}

// Steps through every row of a statement on the raw connection, reading each column once.
void engineRun(sqlite3* db, const char* sql, const QList<QByteArray>& texts = {})
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, texts[i].constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sqlite3_column_text(stmt, c);
    sqlite3_finalize(stmt);
}

void report(const char* name, double app, double engine)
{
    std::printf("%s app_ms=%.2f engine_ms=%.2f ratio=%.2f rss_mb=%.1f\n", name, app, engine,
                engine > 0 ? app / engine : 0.0, residentMiB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    // The grid needs a display of some kind; a bench run has none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int jobsAt = args.indexOf(QStringLiteral("--jobs"));
    const int jobs = jobsAt > 0 && jobsAt + 1 < args.size() ? args[jobsAt + 1].toInt() : 110000;
    const int dirAt = args.indexOf(QStringLiteral("--dir"));
    QTemporaryDir temporary;
    const QString dir = dirAt > 0 && dirAt + 1 < args.size() ? args[dirAt + 1] : temporary.path();
    const QString dbPath = dir + QStringLiteral("/data/db.cdb");
    const InstallationKeys keys = InstallationKeys::load(dir);

    if (!QFile::exists(dbPath)) {
        QString error;
        InstallationOptions options;
        options.adminPassword = QStringLiteral("bench");
        ShopDatabase db;
        QElapsedTimer timer;
        timer.start();
        if (!createInstallation(dir, options, &error) || !db.open(dbPath, keys.database) ||
            !bench::generateShop(db, jobs, &error)) {
            std::fprintf(stderr, "cannot generate the shop: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated %d jobs in %.1f s\n", jobs, timer.elapsed() / 1000.0);
    }

    ShopDatabase db;
    const double openApp = millis([&] { db.open(dbPath, keys.database); }, 3);
    SqlCipherFile raw;
    const double openEngine =
        millis([&] { raw.open(dbPath, keys.database, SqlCipherFile::OpenMode::ExistingOnly, 64 * 1024); }, 3);
    report("open_database", openApp, openEngine);
    sqlite3* engine = raw.handle();

    report("board_first_page", millis([&] {
               db.loadPage(QStringLiteral("维修业务"), QStringLiteral("维修状态 in (0,1,2,3)"), {},
                           QStringLiteral("order by 业务编号"));
           }),
           millis([&] {
               engineRun(engine, "select count(*) from 维修业务 where 维修状态 in (0,1,2,3)");
               engineRun(engine, "select * from 维修业务 where 维修状态 in (0,1,2,3) order by 业务编号 limit 100");
           }));
    report("board_all_jobs_page",
           millis([&] { db.loadPage(QStringLiteral("维修业务"), QString(), {}, QStringLiteral("order by 业务编号")); }),
           millis([&] {
               engineRun(engine, "select count(*) from 维修业务");
               engineRun(engine, "select * from 维修业务 order by 业务编号 limit 100");
           }));
    const QDate today = QDate::currentDate();
    report("reminder_counts", millis([&] { countReminders(db, today); }), millis([&] {
               const QByteArray midnight = sqlDate(today).toUtf8();
               const QByteArray tomorrow = sqlDate(today.addDays(1)).toUtf8();
               engineRun(engine, "select count(*) from 配件管理 where ([警戒线]>[数量])");
               engineRun(engine, "select count(*) from 维修业务 where 维修状态=0");
               engineRun(engine, "select count(*) from 维修业务 where 预约时间<? and 维修状态<>4", {midnight});
               engineRun(engine, "select count(*) from 维修业务 where 预约时间>=? and 预约时间<? and 维修状态<>4",
                         {midnight, tomorrow});
               engineRun(engine, "select count(*) from 维修业务 where 维修状态=3");
           }));
    report("search_customer_like", millis([&] {
               db.query(QStringLiteral("select * from 维修业务 where 客户名称 like ?"), {QStringLiteral("%王1%")});
           }),
           millis([&] { engineRun(engine, "select * from 维修业务 where 客户名称 like ?", {"%王1%"}); }));
    report("ledger_month", millis([&] {
               const ListStatement month =
                   LedgerStatements::listStatement(LedgerKind::All, LedgerPeriod::Month, today, today);
               db.query(month.sql, month.values);
           }),
           millis([&] {
               engineRun(engine, "select * from 日常收支 where 日期 >= ? and 日期 < ? order by 编号",
                         {sqlDate(QDate(today.year(), today.month(), 1)).toUtf8(),
                          sqlDate(QDate(today.year(), today.month(), 1).addMonths(1)).toUtf8()});
           }));
    report("next_serial", millis([&] {
               db.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号"));
           }),
           millis([&] { engineRun(engine, "select 业务编号 from 维修业务 order by 流水号 desc limit 1"); }));

    CustomerStatements customers(db);
    report("customer_first_page", millis([&] { customers.firstPage(-1); }), millis([&] {
               engineRun(engine, "select count(*) from 客户管理");
               engineRun(engine, "select * from 客户管理 order by 客户编号 limit 100");
           }));
    report(
        "customer_number_search", millis([&] {
            customers.search(CustomerStatements::SearchField::Number, customerNumberPattern(QStringLiteral("1")));
        }),
        millis([&] { engineRun(engine, "select * from 客户管理 where 客户编号 like ? order by 客户编号", {"1%"}); }));

    // A grid of a million job rows, as a preset list with no row limit would fill it.
    const double before = residentMiB();
    DataGrid grid;
    QElapsedTimer timer;
    timer.start();
    {
        DataGrid::Fill fill(grid);
        grid.setColumns({"业务编号", "接修日期", "客户名称", "联系电话", "手机", "维修品牌", "维修机器", "维修型号",
                         "报修故障", "维修人员", "维修状态", "保修类型", "预约时间", "完成时间"},
                        {});
        grid.setRowCount(1);
        for (int r = 0; r < 1000000; ++r) {
            const int row = grid.appendRow();
            grid.setRow(row, {QStringLiteral("YW-%1").arg(r), QStringLiteral("2012年3月17日15时26分"),
                              QStringLiteral("王%1").arg(r % 5000), QStringLiteral("0571-86011234"),
                              QStringLiteral("13805710001"), QStringLiteral("海河"), QStringLiteral("空调"),
                              QStringLiteral("KFR-35GW"), QStringLiteral("不制冷"), QStringLiteral("何师傅"),
                              QStringLiteral("已完成"), QStringLiteral("保内"), QStringLiteral("2012年3月20日"),
                              QStringLiteral("2012年3月21日16时30分")});
        }
    }
    const double fillMs = timer.elapsed();
    std::printf("grid_fill_1m_rows app_ms=%.0f bytes_per_row=%.0f rss_mb=%.1f\n", fillMs,
                (residentMiB() - before) * 1024 * 1024 / 1e6, residentMiB());
    return 0;
}
