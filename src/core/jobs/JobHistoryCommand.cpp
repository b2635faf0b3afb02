/*
 * Prints the stored history of one job to a text stream and turns a failure at any step into a
 * message on the error stream and exit code 1. The number is parsed before the shop is opened, so
 * a mistyped one never reaches the database. Reading comes last and depends on the open having
 * succeeded.
 */
#include "jobs/JobHistoryCommand.h"

#include "data/ShopSession.h"
#include "data/TextForms.h"
#include "jobs/JobHistory.h"
#include "jobs/JobRules.h"

#include <QDir>
#include <QTextStream>

namespace qinghe {

int runJobHistoryCommand(const QString& dir, const QString& jobNumber, QTextStream& out, QTextStream& err)
{
    // "YW-12" as the board shows it, or the bare number.
    const QString typed = jobNumber.trimmed();
    const std::optional<qint64> job =
        parseWholeNumber(typed.startsWith(QStringLiteral("YW-"), Qt::CaseInsensitive) ? typed.mid(3) : typed);
    if (!job || *job < 0) {
        err << QStringLiteral("业务编号必须是数字: %1\n").arg(jobNumber);
        return 1;
    }
    ShopSession shop(QDir(dir).absolutePath());
    if (!shop.openDatabase()) {
        err << shop.openFailureMessage(QStringLiteral("无法打开数据库。")) << "\n";
        return 1;
    }
    const std::optional<std::vector<JobHistoryLine>> lines = JobHistory(shop.database()).lines(*job);
    const QString code = jobCode(QString::number(*job));
    // A history that cannot be read (nullopt) is kept apart from one with no lines (an empty
    // list), so a database error is not reported as a job without history.
    if (!lines) {
        err << QStringLiteral("无法读取%1的业务记录: %2\n").arg(code, shop.database().errorText());
        return 1;
    }
    if (lines->empty()) {
        err << QStringLiteral("没有%1的业务记录。\n").arg(code);
        return 1;
    }
    for (const JobHistoryLine& line : *lines)
        out << line.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "  " << line.user << "  "
            << JobHistory::eventWord(line.event) << "  " << line.text << "\n";
    return 0;
}

} // namespace qinghe
