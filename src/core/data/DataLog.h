#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qinghe {

// Where the data layer says what went wrong: "qinghe.data".
Q_DECLARE_LOGGING_CATEGORY(dataLog)

// Logs a statement the engine refused or failed, with the engine's message. Bound values are never
// logged (they may be passwords or customers' data), and a statement that carries a key is named
// only by its kind.
void logStatementFailure(const char* step, const QString& sql, const QString& engineMessage);

// The statement as it may appear in the log.
QString loggableStatement(const QString& sql);

} // namespace qinghe
