#pragma once

#include "data/ServerAddress.h"

#include <QString>

#include <optional>

namespace qinghe {

// server.ini of a shop folder: the server, database and role a server shop works on, with the
// password (or a libpq password file naming it). It is the owner's alone (0600): a file others may
// read is refused rather than used, since it may hold the password.
class ServerSettings {
public:
    static inline const QString kSection = QStringLiteral("server");

    // The address the file names; nothing, and why in *error (the shop's words), when it is missing,
    // open to others, or names no database.
    static std::optional<ServerAddress> load(const QString& path, QString* error);
    // Writes the file, 0600 from the start; false, and why, when it cannot.
    static bool save(const QString& path, const ServerAddress& address, QString* error);
    // What the main window's caption shows of the server: "host/database", never the password.
    static QString caption(const ServerAddress& address);
};

} // namespace qinghe
