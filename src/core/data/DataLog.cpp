#include "data/DataLog.h"

#include <QRegularExpression>

namespace qinghe {

Q_LOGGING_CATEGORY(dataLog, "qinghe.data")

QString loggableStatement(const QString& sql)
{
    // PRAGMA key / rekey and ATTACH ... KEY hold the installation's passwords as literals.
    static const QRegularExpression keyed(QStringLiteral("\\b(re)?key\\b"), QRegularExpression::CaseInsensitiveOption);
    return keyed.match(sql).hasMatch() ? QStringLiteral("(a statement with a key)") : sql.simplified();
}

void logStatementFailure(const char* step, const QString& sql, const QString& engineMessage)
{
    qCWarning(dataLog).noquote() << step << "failed:" << engineMessage << "--" << loggableStatement(sql);
}

} // namespace qinghe
