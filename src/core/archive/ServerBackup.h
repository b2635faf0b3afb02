#pragma once

#include "data/ServerAddress.h"

#include <QString>

namespace qinghe {

// Backups of a shop on a PostgreSQL server, made and read with the server's own tools: the archive
// is pg_dump's custom format, and a restore is pg_restore in one transaction. The connection's
// password reaches them through their environment (PGPASSWORD or PGPASSFILE), never their
// command line. pg_dump and pg_restore are those of the server's major version
// (/usr/lib/postgresql/<v>/bin) when installed, else those on PATH.

// Dumps the shop's database into archivePath (a temporary file beside it, renamed over it once
// complete and synced) and puts a line for it at the top of the backup log, also for a failed
// backup. It reads the server's consistent snapshot, so counters may go on working meanwhile.
bool backupServerShop(const QString& programDir, const ServerAddress& server, const QString& archivePath,
                      QString* error);

// Why a restore of a server shop did not happen; the data is then as it was.
struct ServerRestoreFailure {
    QString reason;
    int otherConnections = 0; // counters (or other programs) connected to the database
};

// Restores the archive into the shop's database in one transaction, replacing the shop's tables,
// functions and accounts and leaving an extension the administrator made alone. Refuses an archive
// that is not a dump of this program's tables, and a database other sessions are connected to.
bool restoreServerShop(const ServerAddress& server, const QString& archivePath, ServerRestoreFailure* failure);

} // namespace qinghe
