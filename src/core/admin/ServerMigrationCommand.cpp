/*
 * Runs the migration from the command line: it resolves the URL, starts the move, prints a table
 * comparing both sides and turns the outcome into exit code 0 or 1. Column widths are worked out
 * for a terminal that shows Chinese characters two cells wide.
 */
#include "admin/ServerMigrationCommand.h"

#include "admin/ServerInstallation.h"
#include "admin/ServerMigration.h"
#include "data/ShopFolder.h"

#include <QDir>

#include <algorithm>

namespace qinghe {

namespace {

constexpr int kDigestShown = 16; // hex digits of each digest on the screen

// Gives the width on screen: characters from U+2E80 up count twice, so the three characters of 数据表
// take 6 columns.
qsizetype columns(const QString& text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; }) + text.size();
}

// Text wider than the column is not cut; it just gets no spaces.
QString padded(const QString& text, qsizetype width)
{
    return text + QString(std::max<qsizetype>(width - columns(text), 0), u' ');
}

// The verdict in the last column compares whole digests, although only their first digits are
// shown.
void printTable(const MigrationReport& report, QTextStream& out)
{
    qsizetype width = columns(QStringLiteral("数据表"));
    for (const CopiedTable& table : report.tables)
        width = std::max(width, columns(table.file.table));
    out << padded(QStringLiteral("数据表"), width) << "  " << padded(QStringLiteral("文件行数"), 10)
        << padded(QStringLiteral("服务器行数"), 12) << padded(QStringLiteral("文件摘要"), kDigestShown + 2)
        << padded(QStringLiteral("服务器摘要"), kDigestShown + 2) << "\n";
    for (const CopiedTable& table : report.tables)
        out << padded(table.file.table, width) << "  " << padded(QString::number(table.file.rows), 10)
            << padded(QString::number(table.server.rows), 12)
            << padded(QString::fromLatin1(table.file.digest.left(kDigestShown)), kDigestShown + 2)
            << padded(QString::fromLatin1(table.server.digest.left(kDigestShown)), kDigestShown + 2)
            << (table.same() ? QStringLiteral("相同") : QStringLiteral("不同")) << "\n";
}

} // namespace

int runMigrate(const QString& dir, const QString& url, QTextStream& out, QTextStream& err, const ProgressSink& progress,
               const std::function<void()>& endProgress)
{
    QString error;
    const std::optional<ServerAddress> server = serverAddressFromCommandLine(url, &error);
    MigrationReport report;
    if (!server || !migrateToServer(dir, *server, &report, &error, progress)) {
        endProgress();
        // There are rows to show only if the move got as far as comparing tables; an earlier
        // failure prints just the reason.
        if (!report.tables.isEmpty())
            printTable(report, out);
        // The two streams are separate, so the table is pushed out first to appear above the
        // error.
        out.flush();
        err << "迁移失败，店铺的数据文件没有改动，服务器上的数据库仍是空的: " << error << "\n";
        return 1;
    }
    printTable(report, out);
    out << "摘要为 SHA-256：按键(rowid)的顺序覆盖每张表的每一行、每一列，值取程序读到的样子(整数、"
           "小数的最短精确写法、到秒的日期时间、原样的文字，空值与空文字有别)。\n";
    out << "已把店铺迁移到服务器 " << server->describe() << "：" << report.tables.size() << " 张表共 " << report.rows
        << " 行，两边的行数和摘要全部相同。\n";
    out << "店铺文件夹 " << QDir::toNativeSeparators(dir) << " 现在使用服务器上的数据(连接设置在 "
        << ShopFolder::serverSettingsName() << "，只有本人可以读取)；原来的数据文件原样保存在 "
        << migratedDataFolderName() << "/ 中。\n";
    return 0;
}

} // namespace qinghe
