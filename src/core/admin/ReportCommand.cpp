/*
 * Runs one report from the command line and prints it as text or saves it as CSV. Arguments are
 * checked before the shop is opened, and the session is closed before any output. The exit code is
 * 0 on success, 2 for a bad argument and 1 when opening, reading or writing fails.
 */
#include "admin/ReportCommand.h"

#include "data/SafeFile.h"
#include "data/ShopSession.h"
#include "reports/ShopReport.h"

#include <QDir>
#include <QTextStream>

namespace qinghe {

namespace {

int refuse(const QString& message, int code)
{
    QTextStream(stderr) << message << "\n";
    return code;
}

} // namespace

int runReportCommand(const QString& dir, const QString& kindName, const QString& from, const QString& to,
                     const QString& csvPath)
{
    const std::optional<ReportKind> kind = reportKindOf(kindName);
    if (!kind)
        return refuse(
            QStringLiteral("不认识的报表: %1（money, technicians, appliances, faults, age, parts）").arg(kindName), 2);
    // fromString gives an invalid date for text it cannot parse, so a bad format is told apart
    // from a reversed period below.
    const ReportPeriod period{QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)};
    if (!period.from.isValid() || !period.to.isValid())
        return refuse(QStringLiteral("日期的格式是 YYYY-MM-DD: %1 %2").arg(from, to), 2);
    if (!period.isValid())
        return refuse(QStringLiteral("起始日期晚于结束日期: %1 %2").arg(from, to), 2);

    ShopSession shop(QDir(dir).absolutePath());
    if (!shop.openDatabase())
        return refuse(shop.openFailureMessage(QStringLiteral("无法打开数据库: %1").arg(shop.database().errorText())),
                      1);
    const std::optional<ReportTable> table = shopReport(shop.database(), *kind, period, QDate::currentDate());
    // Taken before close, while the connection that failed can still say why.
    const QString engineError = shop.database().errorText();
    shop.close();
    if (!table)
        return refuse(QStringLiteral("统计数据读取失败: %1").arg(engineError), 1);

    if (csvPath.isEmpty()) {
        QTextStream(stdout) << reportText(*table);
        return 0;
    }
    QString error;
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding of the Chinese text.
    if (!writeFileAtomically(csvPath, QByteArray("\xEF\xBB\xBF") + reportCsv(*table).toUtf8(), {}, &error))
        return refuse(QStringLiteral("无法写出 %1: %2").arg(QDir::toNativeSeparators(csvPath), error), 1);
    QTextStream(stdout) << QStringLiteral("已写出%1: %2（%3行）\n").arg(table->title, csvPath).arg(table->rowCount());
    return 0;
}

} // namespace qinghe
