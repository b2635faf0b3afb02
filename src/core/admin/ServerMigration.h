#pragma once

#include "data/Progress.h"
#include "data/ServerAddress.h"
#include "data/TableDigest.h"

#include <QList>
#include <QString>

namespace qinghe {

// One table copied from the file shop: its count and digest on each side.
struct CopiedTable {
    TableTally file;
    TableTally server;
    bool same() const { return file.rows == server.rows && file.digest == server.digest; }
};

// What a move of a file shop to a server did.
struct MigrationReport {
    QList<CopiedTable> tables; // the shop's tables, then the accounts and the schemes
    qint64 rows = 0;
    bool same() const;
};

// Copies the file shop in `folder` (whose installation lock the caller holds) into the empty
// database `server` in one transaction: every table of the shop, the accounts and the schemes, rows
// with their keys, then compares counts and digests of every table on both sides. Only when they
// agree is it committed, server.ini written, and data/ moved aside unchanged into
// data.before-server/. On any failure the file shop is as it was and the database holds no table.
bool migrateToServer(const QString& folder, const ServerAddress& server, MigrationReport* report, QString* error,
                     const ProgressSink& progress = {});

// Where a moved shop's data files are kept.
QString migratedDataFolderName();

} // namespace qinghe
