/*
 * Supplies SQL text for the span between two date-times, and the label for a blank name.
 */
#include "reports/ReportSql.h"

namespace qinghe {

QString daysBetween(Engine engine, const QString& from, const QString& to)
{
    // Both arguments are SQL expressions placed in the text as they are. The server's interval is
    // taken in seconds, hence the division by 86400.
    if (engine == Engine::Server)
        return QStringLiteral("extract(epoch from (%2 - %1)) / 86400.0").arg(from, to);
    return QStringLiteral("julianday(%2) - julianday(%1)").arg(from, to);
}

QString nameLabel(const QString& name) { return name.trimmed().isEmpty() ? QStringLiteral("（未指定）") : name; }

} // namespace qinghe
