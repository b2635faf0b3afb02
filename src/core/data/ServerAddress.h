#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qinghe {

// Which PostgreSQL server and database a shop works on, and who signs in there. The password (or a
// libpq password file naming it) only ever travels to the server: it is never part of a text that
// is shown, logged or written out (see describe()).
struct ServerAddress {
    QString host; // a name, an address, or a Unix socket's folder ("/run/postgresql"); empty: libpq's default
    QString port;
    QString database;
    QString user;
    QString sslMode; // empty: "require" for another computer, libpq's default for this one
    QString sslRootCert;
    QString password;
    QString passFile;

    // A libpq connection string or URL ("host=… dbname=…", "postgresql://user@host/db"); nothing,
    // and why in `error`, when it does not parse or names a setting the shop does not use.
    static std::optional<ServerAddress> parse(const QString& text, QString* error);

    // This machine: a Unix socket, localhost or a loopback address.
    bool isLocal() const;
    // The TLS mode the connection is made with.
    QString effectiveSslMode() const;
    // Empty when the shop may connect; otherwise why not (a server on another computer without TLS).
    QString refusal() const;
    // "user@host:port/database", for messages and the log: never the password.
    QString describe() const;

    // The keywords and values libpq's PQconnectdbParams takes, both lists of the same length.
    struct Parameters {
        std::vector<QByteArray> keywords;
        std::vector<QByteArray> values;
    };
    Parameters parameters(const QString& applicationName) const;
};

} // namespace qinghe
