#pragma once

#include "data/ServerAddress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace qinghe {

class PgConnection;

// What another counter changed in one table: the keys of the rows (job numbers for the jobs, their
// fees and part lines; part numbers for the stock; entry numbers for the ledger), or every row.
struct TableChange {
    QString table;
    QList<qint64> keys;
    bool everyRow = false; // too many rows to name, or names that are not numbers
    // Rows added or removed change what a list holds; rows changed only what it shows.
    enum class Kind { Added, Changed, Removed };
    Kind kind = Kind::Changed;

    bool touches(qint64 key) const { return everyRow || keys.contains(key); }
    // The announcement's text, "table:UPDATE:1,2,3" (INSERT, UPDATE, DELETE; "*" for every row);
    // nothing when it is not one of ours.
    static std::optional<TableChange> parse(const QString& payload);
};

// Hears, on a session of its own, what the other counters of a server shop change (the tables' triggers
// announce every statement's rows when its transaction commits), and says so on the thread it lives on:
// the socket is watched by the event loop, no thread polls. A lost connection is made again a few
// seconds later; a change missed meanwhile is reported as every row of every table.
class ServerChanges : public QObject {
    Q_OBJECT
public:
    explicit ServerChanges(QObject* parent = nullptr);
    ~ServerChanges() override;

    static inline const QByteArray channel = "qinghe_changes";

    // Listens on the server; `ownSession` gives the session whose changes are this counter's own
    // (not reported). False when the server cannot be reached (it is tried again later).
    bool start(const ServerAddress& server, std::function<int()> ownSession);
    void stop();
    bool isListening() const;

Q_SIGNALS:
    void changed(const TableChange& change);

private:
    bool connectNow();
    void readArrived();
    void lost();

    ServerAddress server_;
    std::function<int()> ownSession_;
    std::unique_ptr<PgConnection> session_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer retry_;
    bool wanted_ = false;
};

// The tables the counters announce, with the column that keys them.
struct AnnouncedTable {
    const char* table;
    const char* key;
};
const std::vector<AnnouncedTable>& announcedTables();
// The server's statements that make every announced table announce its changes (a schema step).
QString announcementStatements();

} // namespace qinghe
