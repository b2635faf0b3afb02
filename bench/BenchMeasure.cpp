/*
 * Measures time, memory and disk speed for the bench, records the SQL a connection runs, and
 * prints results as lines of name=value fields. A StatementTrace collects statements through a
 * SQLite callback; take() hands them over and replayable() drops the transaction control, leaving
 * what an engine can run again. Elapsed times are in milliseconds, and -1 stands for a value that
 * was not measured, which printLine() leaves out.
 */
#include "BenchMeasure.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qinghe::bench {

void resetPeakMemory()
{
    // Writing 5 to clear_refs sets the kernel's peak resident size back to the current one. If the
    // file cannot be opened, the old peak stays.
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For "VmHWM: 204800 kB" the six characters of the label are cut, the first word left is the
    // number, and 204800 / 1024 gives 200 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void evictFromPageCache(const QStringList& paths)
{
    // The kernel drops only clean pages on this advice, hence the sync before it. Offset 0 with
    // length 0 covers the whole file.
    for (const QString& path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double measureReadRate(const QString& path)
{
    evictFromPageCache({path});
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), size_t(buffer.size()))) > 0)
        total += got;
    ::close(fd);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return ms > 0 ? double(total) / ms : 0;
}

qint64 fileBytes(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    return total;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    // With 4 values mid is 2, so values[1] and values[2] are averaged; with 5 values, values[2] is
    // the median.
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double warmMedian(int runs, const std::function<void()>& work)
{
    QList<double> times;
    // The loop makes one pass more than asked: with runs at 5, work is called six times and five
    // times are kept.
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        if (r > 0)
            times << double(timer.nsecsElapsed()) / 1e6;
    }
    return median(times);
}

// The connection keeps a bare pointer to this object, which must therefore live as long as the
// connection can still report statements to it.
void StatementTrace::attach(sqlite3* db)
{
    if (db)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementTrace::callback, this);
}

int StatementTrace::callback(unsigned type, void* context, void* statement, void* text)
{
    auto* trace = static_cast<StatementTrace*>(context);
    const char* sql = static_cast<const char*>(text);
    // Statements of triggers come as comments; only what the program itself runs counts.
    if (type != SQLITE_TRACE_STMT || !sql || qstrncmp(sql, "--", 2) == 0)
        return 0;
    trace->texts_ << QByteArray(sql);
    // SQLite returns null here when memory runs out or the text grows past its length limit; the
    // text with its placeholders is kept instead.
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    trace->statements_.append({QByteArray(expanded ? expanded : sql), {}});
    sqlite3_free(expanded);
    return 0;
}

QList<EngineStatement> StatementTrace::take()
{
    QList<EngineStatement> taken;
    taken.swap(statements_);
    return taken;
}

QList<EngineStatement> replayable(const QList<EngineStatement>& traced, bool* writes)
{
    *writes = false;
    QList<EngineStatement> kept;
    for (const EngineStatement& statement : traced) {
        const QByteArray verb = statement.sql.trimmed().split(' ').first().toUpper();
        if (verb == "BEGIN" || verb == "COMMIT" || verb == "END" || verb == "ROLLBACK" || verb == "SAVEPOINT" ||
            verb == "RELEASE" || verb == "PRAGMA")
            continue;
        if (verb != "SELECT" && verb != "WITH")
            *writes = true;
        kept << statement;
    }
    return kept;
}

void printLine(const LineResult& line)
{
    QString text = line.name;
    const auto field = [&](const char* name, double value, int decimals) {
        if (value >= 0)
            text += QStringLiteral(" %1=%2").arg(QString::fromLatin1(name)).arg(value, 0, 'f', decimals);
    };
    field("app_ms", line.appMs, 1);
    field("engine_ms", line.engineMs, 1);
    // 30 ms over 20 ms prints ratio=1.50. Without a positive engine time the value is -1, which
    // avoids the division and drops the field.
    field("ratio", line.engineMs > 0 && line.appMs >= 0 ? line.appMs / line.engineMs : -1, 2);
    field("peak_rss_mb", line.peakMiB, 0);
    field("cold_ms", line.coldMs, 1);
    field("first_ms", line.firstMs, 1);
    field("limit_ms", line.limitMs, 1);
    field("engine_first_ms", line.engineFirstMs, 1);
    if (line.rows >= 0)
        text += QStringLiteral(" rows=%1").arg(line.rows);
    field("bound", line.bound, 2);
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace qinghe::bench
