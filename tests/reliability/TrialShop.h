#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qinghe {
class SqlCipherFile;
}

namespace qinghe::killtrial {

// The kinds of write a trial streams, each through the program's own statements.
inline const QStringList kKinds = {QStringLiteral("settle"), QStringLiteral("restock"), QStringLiteral("ledger"),
                                   QStringLiteral("intake"), QStringLiteral("accounts"), QStringLiteral("rename")};
// Writes in one stream; the first job number the shop preparation adds.
inline constexpr int kStreamLength = 200;
inline constexpr qint64 kFirstPreparedJob = 1000;

// A demo shop, made by the installation code, with kStreamLength waiting jobs (numbers from
// kFirstPreparedJob, one to three part lines each) for the settlement stream to settle.
bool makeTrialShop(const QString& dir, QString* error);
QString databaseKey(const QString& dir);

// Rows of a statement as texts (NULL as "∅"); nothing when the statement fails.

std::optional<std::vector<QStringList>> selectRows(SqlCipherFile& file, const QString& sql);

} // namespace qinghe::killtrial
