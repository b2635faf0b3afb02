#pragma once

#include "admin/Installation.h"
#include "data/ServerAddress.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qinghe {

class PgConnection;

// A shop on a PostgreSQL server: its data in one database there, each counter a folder holding
// server.ini (which names the server, and holds the password when it came from PGPASSWORD), soft.ini
// and the print templates.

// The address a command line names, with the password taken as psql takes it (PGPASSWORD, else the
// libpq password file of PGPASSFILE or the user's own). A URL that carries a password is refused:
// it would be seen in the process list.
std::optional<ServerAddress> serverAddressFromCommandLine(const QString& url, QString* error);

// True when the database holds no table at all; otherwise false, and *error says so.
bool databaseIsEmpty(PgConnection& pg, const ServerAddress& server, QString* error);

// Lays out the tables and the two stores in an empty database (one holding any table is refused),
// fills the built-in records (and with options.demo the demo shop), and makes `folder` a counter's
// folder on it. Nothing is written to the folder unless the database was laid out.
bool createServerShop(const QString& folder, const ServerAddress& server, const InstallationOptions& options,
                      QString* error);
// Makes `folder` one more counter's folder of the server shop in `server` (no data is written there).
bool joinServerShop(const QString& folder, const ServerAddress& server, QString* error);
// Connects as the folder's server.ini says and checks the shop's tables, stores and schema version.
bool checkServerShop(const QString& folder, QString* report, QStringList* warnings);

} // namespace qinghe
