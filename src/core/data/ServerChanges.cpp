/*
 * Carries row changes from one counter of a server shop to the others. announcementStatements()
 * installs triggers that send a short text through PostgreSQL's NOTIFY; a ServerChanges object
 * listens on a connection of its own, parses each text and emits changed(). The payload format is
 * shared by the trigger function and TableChange::parse(), so both must change together. A lost
 * connection is retried until stop(), and once it is back every announced table is reported as
 * wholly changed.
 */
#include "data/ServerChanges.h"

#include "data/PgConnection.h"

#include <QSocketNotifier>
#include <QStringList>

#include <tuple>

namespace qinghe {

namespace {

constexpr int kRetryMs = 3000;
// Exactly 200 keys are still named, 201 become "*". With keys of up to 19 digits, 200 and their
// commas stay below 4000 bytes, within the server's limit of just under 8000 for a payload; beyond
// that pg_notify raises an error and the shop's own statement fails.
constexpr int kKeysNamed = 200; // more rows than this in one statement: "every row"

} // namespace

// The second name is the column whose values are announced. Fees and part lines give the job's
// number, so a listener learns which job to read again.
const std::vector<AnnouncedTable>& announcedTables()
{
    static const std::vector<AnnouncedTable> tables{
        {"维修业务", "业务编号"}, {"费用", "业务编号"}, {"检修配件", "业务编号"},
        {"配件管理", "配件编号"}, {"日常收支", "编号"},
    };
    return tables;
}

// Deleting three part lines of job 1001 sends "检修配件:DELETE:1001" once. A statement that touches no
// rows leaves n at 0 and sends nothing. The function's body has semicolons of its own, so the text
// can't be cut into statements at each semicolon.
QString announcementStatements()
{
    // One announcement per statement, sent when its transaction commits (and never when it rolls
    // back): the keys of the rows it inserted, updated or deleted, or "*" for a great many.
    // Joined, not arg()-filled: the server's format() takes %1$I, which arg() would replace.
    QStringList sql{
        QStringLiteral("CREATE OR REPLACE FUNCTION qinghe_announce() RETURNS trigger LANGUAGE plpgsql AS $announce$\n"
                       "DECLARE keys text; n bigint;\n"
                       "BEGIN\n"
                       "    EXECUTE format('SELECT count(DISTINCT %1$I), string_agg(DISTINCT %1$I::text, '','') "
                       "FROM qinghe_rows', TG_ARGV[0]) INTO n, keys;\n"
                       "    IF n > ") +
        QString::number(kKeysNamed) +
        QStringLiteral(" THEN keys := '*'; END IF;\n    IF n > 0 THEN PERFORM pg_notify('") +
        QString::fromLatin1(ServerChanges::channel) +
        QStringLiteral("', TG_TABLE_NAME || ':' || TG_OP || ':' || keys); END IF;\n"
                       "    RETURN NULL;\n"
                       "END $announce$")};
    // Three triggers per table, because PostgreSQL allows a trigger with a transition table only
    // one event. All name that table qinghe_rows, which lets one function serve them; an update is
    // announced under the keys its rows hold afterwards.
    for (const AnnouncedTable& t : announcedTables()) {
        const QString table = QString::fromUtf8(t.table);
        const QString key = QString::fromUtf8(t.key);
        for (const auto& [name, event, rows] :
             {std::tuple{"inserted", "INSERT", "NEW"}, {"updated", "UPDATE", "NEW"}, {"deleted", "DELETE", "OLD"}})
            sql << QStringLiteral(
                       "CREATE OR REPLACE TRIGGER qinghe_%1 AFTER %2 ON %3 REFERENCING %4 TABLE AS qinghe_rows "
                       "FOR EACH STATEMENT EXECUTE FUNCTION qinghe_announce('%5')")
                       .arg(QLatin1String(name), QLatin1String(event), table, QLatin1String(rows), key);
    }
    return sql.join(QStringLiteral(";\n"));
}

// "维修业务:DELETE:1001,1002" gives the table, Kind::Removed and two keys. Text without exactly three
// parts, or with another operation, gives nothing; UPDATE keeps the kind a new TableChange starts
// with.
std::optional<TableChange> TableChange::parse(const QString& payload)
{
    const QStringList parts = payload.split(u':');
    if (parts.size() != 3 || parts[0].isEmpty())
        return std::nullopt;
    TableChange change;
    change.table = parts[0];
    if (parts[1] == u"INSERT")
        change.kind = Kind::Added;
    else if (parts[1] == u"DELETE")
        change.kind = Kind::Removed;
    else if (parts[1] != u"UPDATE")
        return std::nullopt;
    const QString& keys = parts[2];
    if (keys == u"*")
        change.everyRow = true;
    // A key that is not a whole number can't go into keys, so the change widens to every row
    // rather than being lost: "1001,A7" gives key 1001 and everyRow.
    for (const QString& key : keys.split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        const qint64 value = key.toLongLong(&number);
        if (number)
            change.keys << value;
        else
            change.everyRow = true;
    }
    return change;
}

ServerChanges::ServerChanges(QObject* parent) : QObject(parent)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    // A failed try goes through lost(), which starts the single-shot timer again, so tries go on
    // every 3 seconds after each failure.
    connect(&retry_, &QTimer::timeout, this, [this] {
        // Whatever changed while nobody listened is not known: every list is read again.
        if (connectNow())
            for (const AnnouncedTable& t : announcedTables())
                Q_EMIT changed({QString::fromUtf8(t.table), {}, true, TableChange::Kind::Added});
    });
}

ServerChanges::~ServerChanges() { stop(); }

// False means not listening yet, not given up: wanted_ is set before the first try, so its failure
// already starts the timer.
bool ServerChanges::start(const ServerAddress& server, std::function<int()> ownSession)
{
    stop();
    server_ = server;
    ownSession_ = std::move(ownSession);
    wanted_ = true;
    return connectNow();
}

// The notifier goes before the session because it watches the session's socket.
void ServerChanges::stop()
{
    wanted_ = false;
    retry_.stop();
    notifier_.reset();
    session_.reset();
}

bool ServerChanges::isListening() const { return session_ && session_->isOpen(); }

bool ServerChanges::connectNow()
{
    notifier_.reset();
    session_ = std::make_unique<PgConnection>();
    if (!session_->open(server_) || !session_->listen(channel)) {
        lost();
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(session_->socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ServerChanges::readArrived);
    return true;
}

// Retries only while wanted_ is set, so nothing reconnects after stop().
void ServerChanges::lost()
{
    notifier_.reset();
    session_.reset();
    if (wanted_)
        retry_.start();
}

void ServerChanges::readArrived()
{
    std::vector<PgConnection::Notification> arrived;
    // What arrived before the connection broke is still delivered; lost() comes after the loop.
    const bool stillOpen = session_->takeNotifications(&arrived);
    // Asked for each batch, so a new session number is picked up. Notices from that session are
    // skipped, as this program made those changes itself.
    const int own = ownSession_ ? ownSession_() : 0;
    for (const PgConnection::Notification& notice : arrived) {
        if (notice.sender == own)
            continue;
        if (const std::optional<TableChange> change = TableChange::parse(notice.payload))
            Q_EMIT changed(*change);
    }
    if (!stillOpen)
        lost();
}

} // namespace qinghe
