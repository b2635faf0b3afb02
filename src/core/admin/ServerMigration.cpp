/*
 * Moves a shop kept in encrypted local files into an empty PostgreSQL database. migrateToServer
 * checks the folder, opens the three files read-only and begins a transaction; copyShop then lays
 * out the tables, copies them page by page in key order, sets the key sequences, builds the slow
 * indexes and compares both sides. Only after a matching comparison is the transaction committed,
 * the server settings saved and the old data folder renamed, and that order must be kept. The
 * shared list of Copy entries carries each table's source, target and layout through these stages.
 */
#include "admin/ServerMigration.h"

#include "admin/ServerInstallation.h"
#include "data/InstallationKeys.h"
#include "data/PgConnection.h"
#include "data/PgSchema.h"
#include "data/RecordStore.h"
#include "data/SafeFile.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/SqlCipherConnection.h"
#include "data/UserStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace qinghe {

namespace {

// Values one insert binds: libpq takes a statement's description of its placeholders only below
// 30000 bytes, four bytes a placeholder.
constexpr int kCopyValues = 7000;
// Each of the three file connections is opened with this figure, so the memory it allows counts
// three times.
constexpr int kFileCacheKiB = 16384;
// The accounts file and the schemes file use the same two table names inside, which is why a Copy
// keeps the file's table name apart from the server's.
const QString kFileStoreTable = QStringLiteral("records");
const QString kFileNotesTable = QStringLiteral("notes");

bool refuse(QString* error, const QString& why)
{
    *error = why;
    return false;
}

// A table of the file shop and the table of the server it goes to.
struct Copy {
    // Not owned: it points to one of the connections in migrateToServer, which must stay open
    // until the comparison is done.
    SqlCipherConnection* file;
    QString fileTable;
    QString serverTable;
    // Read from the server's table once that exists, and used for reading the file as well, so
    // that both sides give the same columns in the same order.
    TableLayout layout;
    // The highest rowid copied so far. It stays 0 for an empty table and for one not keyed by
    // rowid.
    qint64 lastKey = 0;
};

bool fileHasTable(SqlCipherConnection& file, const QString& table)
{
    const RecordCursor found = file.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                         "AND name = ?"),
                                          {table});
    return !found.failed() && found.value(0).toLongLong() > 0;
}

// The file engine never gives a key twice in a table declared AUTOINCREMENT, even after its last
// row was deleted; the server's sequence goes on from the same place.
qint64 fileKeyHighWater(SqlCipherConnection& file, const QString& table)
{
    // SQLite makes this table only once a database has an AUTOINCREMENT table, so asking it
    // without this check could fail on a valid file.
    if (!fileHasTable(file, QStringLiteral("sqlite_sequence")))
        return 0;
    const RecordCursor seq = file.query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    // A table that never had a row inserted has no entry here and counts as 0.
    return seq.failed() || seq.isEOF() ? 0 : seq.value(0).toLongLong();
}

// Makes an SQL string constant by doubling the quotes inside: a'b becomes 'a''b'. It serves
// executeScript, which is called here with text alone and no bound values.
QString literal(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Sends one page as a single INSERT. Two rows of three columns give (?,?,?),(?,?,?) and six
// values, bound row by row in the order of the layout's columns. The cursor is left past its last
// row, so a caller that still needs a row must move it back.
bool insertPage(PgConnection& pg, const Copy& copy, RecordCursor& rows, QString* error)
{
    QStringList columns;
    for (const QString& column : copy.layout.columns)
        columns << quotedName(column);
    const QString row = u'(' + QStringList(copy.layout.columns.size(), QStringLiteral("?")).join(u',') + u')';
    QVariantList values;
    values.reserve(rows.rowCount() * copy.layout.columns.size());
    for (rows.moveFirst(); !rows.isEOF(); rows.moveNext())
        for (int c = 0; c < int(copy.layout.columns.size()); ++c)
            values << rows.value(c);
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(quotedName(copy.serverTable), columns.join(u','), QStringList(rows.rowCount(), row).join(u','));
    const WriteResult written = pg.write(sql, values);
    // A statement that succeeds but stores fewer rows than were sent is a failure too.
    if (written.ok() && written.rows() == rows.rowCount())
        return true;
    return refuse(error, QStringLiteral("复制数据表 %1 时服务器没有接受其中的数据: %2")
                             .arg(copy.serverTable,
                                  pg.errorText().isEmpty() ? failureMessage(written.failure()) : pg.errorText()));
}

// The shop's tables on the server in the order the shop lists them, those of later versions after.
QStringList shopTables(PgConnection& pg, QString* error)
{
    // The server is asked as well as the built-in list, so that a table which only the layout
    // creates is not left out of the copy. An empty result tells the caller that the query failed.
    RecordCursor rows = pg.query(QStringLiteral("SELECT tablename::text FROM pg_catalog.pg_tables WHERE schemaname = "
                                                "current_schema() ORDER BY tablename"));
    if (rows.failed()) {
        *error = pg.errorText();
        return {};
    }
    QStringList tables = PgSchema::tableNames();
    for (; !rows.isEOF(); rows.moveNext()) {
        const QString name = rows.readFirstColumn();
        // The version table is not copied. Names with the qinghe_ prefix are passed over here,
        // since copyShop adds the account and scheme tables itself from their own files.
        if (!tables.contains(name) && name != PgSchema::versionTable && !name.startsWith(QStringLiteral("qinghe_")))
            tables << name;
    }
    return tables;
}

bool sameEverywhere(const MigrationReport& report)
{
    // An empty report also counts as the same, so the answer means something only once the tables
    // have been tallied.
    return std::all_of(report.tables.begin(), report.tables.end(), [](const CopiedTable& t) { return t.same(); });
}

// Copies every table and compares them, inside the transaction the caller commits.
bool copyShop(PgConnection& pg, SqlCipherConnection& db, SqlCipherConnection& users, SqlCipherConnection& schemes,
              MigrationReport* report, QString* error, const ProgressSink& progress)
{
    const QString usersTable = StoreRegistry::serverTable(UserStore::kAlias);
    const QString schemesTable = StoreRegistry::serverTable(PermissionStore::kAlias);
    // The trigram indexes are made once the rows are in: building one whole is many times faster than
    // keeping it up to date row by row.
    QStringList deferred;
    QStringList statements;
    // Splitting relies on each statement ending in a semicolon and a line break; the two lists are
    // joined again with the same separator. Whatever builds a GIN index waits in the deferred
    // list.
    for (const QString& statement : ShopDatabase::serverLayout().split(QStringLiteral(";\n")))
        (statement.contains(QStringLiteral(" USING gin ")) ? deferred : statements) << statement;
    QString layout = statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n") +
                     RecordStore::serverTableStatement(usersTable, UserStore::fields()) + QStringLiteral(";\n") +
                     RecordStore::serverTableStatement(schemesTable, PermissionStore::fields());
    std::vector<Copy> copies;
    // Notes tables are optional: one is created on the server only when the store file has it. The
    // entries wait in a list of their own so that they come after the shop's tables and the two
    // stores.
    for (auto [file, table] : {std::pair{&users, usersTable}, std::pair{&schemes, schemesTable}})
        if (fileHasTable(*file, kFileNotesTable)) {
            layout += QStringLiteral(";\n") + RecordStore::serverNotesStatement(table);
            copies.push_back({file, kFileNotesTable, table + QStringLiteral("_notes"), {}});
        }
    if (!pg.executeScript(layout))
        return refuse(error, QStringLiteral("无法在服务器上建立数据表: %1").arg(pg.errorText()));
    const QStringList tables = shopTables(pg, error);
    if (tables.isEmpty())
        return false;
    std::vector<Copy> all;
    for (const QString& table : tables)
        all.push_back({&db, table, table, {}});
    all.push_back({&users, kFileStoreTable, usersTable, {}});
    all.push_back({&schemes, kFileStoreTable, schemesTable, {}});
    all.insert(all.end(), copies.begin(), copies.end());

    qint64 total = 0;
    // This pass finishes before any row is copied, so that an unreadable table stops the move
    // early and the meter knows its total.
    for (Copy& copy : all) {
        const std::optional<TableLayout> found = serverTableLayout(pg, copy.serverTable);
        if (!found)
            return refuse(error,
                          QStringLiteral("无法读取服务器上数据表 %1 的列: %2").arg(copy.serverTable, pg.errorText()));
        copy.layout = *found;
        const RecordCursor count =
            copy.file->query(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(copy.fileTable)));
        if (count.failed())
            return refuse(error,
                          QStringLiteral("无法读取店铺的数据表 %1: %2").arg(copy.fileTable, copy.file->errorText()));
        total += count.value(0).toLongLong();
    }
    // Counts and digests are taken after the copy: twice the rows in all.
    ProgressMeter meter(progress, 2 * std::max<qint64>(total, 1));
    // Runs on through both loops: with 1000 rows it stands at 1000 after the copy and at 2000
    // after the comparison. The meter's total is at least 2, even for a shop without rows.
    qint64 done = 0;
    for (Copy& copy : all) {
        QString why;
        // A table of 12 columns gets 7000 / 12 = 583 rows a page, which is 6996 values and 27984
        // bytes of description, below the limit. The lower bound of 1 keeps a very wide table from
        // getting pages of no rows.
        const int pageRows = std::max(1, kCopyValues / int(copy.layout.columns.size()));
        const bool copied = readInKeyOrder(*copy.file, copy.fileTable, copy.layout, pageRows, [&](RecordCursor& rows) {
            if (!insertPage(pg, copy, rows, &why))
                return false;
            // insertPage has run the cursor past the end, hence the move back. Pages come in key
            // order with the rowid as first column, so the last row of the last page holds the
            // highest key.
            if (copy.layout.keyedByRowid()) {
                rows.moveLast();
                copy.lastKey = rows.value(0).toLongLong();
            }
            done += rows.rowCount();
            meter.reach(done);
            return true;
        });
        // An empty reason means the callback never refused a page, so the fault lies in reading
        // the file and its connection has the text.
        if (!copied)
            return refuse(
                error, !why.isEmpty()
                           ? why
                           : QStringLiteral("无法读取店铺的数据表 %1: %2").arg(copy.fileTable, copy.file->errorText()));
        // New rows on the server get keys after the copied ones, as they would have on the file.
        if (!copy.layout.keyedByRowid())
            continue;
        // With 120 as the last key copied and 150 as the highest ever given, next is 151. The
        // false passed to setval makes the sequence hand out 151 itself and not 152; an empty
        // table that never had rows starts at 1. The name is quoted twice, as an identifier and
        // then as a string, because pg_get_serial_sequence reads its first argument as an
        // identifier and would fold capitals in a bare one.
        const qint64 next = std::max(copy.lastKey, fileKeyHighWater(*copy.file, copy.fileTable)) + 1;
        if (!pg.executeScript(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, 'rowid'), %2, false)")
                                  .arg(literal(quotedName(copy.serverTable)))
                                  .arg(next)))
            return refuse(error, QStringLiteral("无法设置数据表 %1 的编号: %2").arg(copy.serverTable, pg.errorText()));
    }
    if (!pg.executeScript(deferred.join(QStringLiteral(";\n"))))
        return refuse(error, QStringLiteral("无法在服务器上建立索引: %1").arg(pg.errorText()));
    for (const Copy& copy : all) {
        // Both tallies read the stored tables afresh instead of reusing the values that were sent,
        // so a value the server changed on storing it shows up here.
        const std::optional<TableTally> onFile = tallyTable(*copy.file, copy.fileTable, copy.layout);
        const std::optional<TableTally> onServer = tallyTable(pg, copy.serverTable, copy.layout);
        if (!onFile || !onServer)
            return refuse(error, QStringLiteral("无法比较数据表 %1: %2")
                                     .arg(copy.serverTable, !onFile ? copy.file->errorText() : pg.errorText()));
        // Tables that differ are added too and the verdict waits until after the loop, so the
        // caller can show the whole list. The file's side takes the server's table name, since
        // both stores would otherwise appear as "records".
        report->tables.append({*onFile, *onServer});
        report->tables.back().file.table = copy.serverTable;
        report->rows += onFile->rows;
        done += onFile->rows;
        meter.reach(done);
    }
    meter.finish();
    if (!sameEverywhere(*report))
        return refuse(error, QStringLiteral("服务器上的数据与店铺的数据不一致（见上表），迁移已撤销"));
    return true;
}

bool openFile(SqlCipherConnection& connection, const QString& path, const QString& key, QString* error)
{
    if (connection.open(path, key, SqlCipherConnection::Access::ReadOnly, kFileCacheKiB))
        return true;
    return refuse(error, QStringLiteral("无法打开 %1: %2")
                             .arg(QDir::toNativeSeparators(path), connection.errorText().isEmpty()
                                                                      ? failureMessage(connection.failure())
                                                                      : connection.errorText()));
}

} // namespace

bool MigrationReport::same() const { return sameEverywhere(*this); }

QString migratedDataFolderName() { return QStringLiteral("data.before-server"); }

bool migrateToServer(const QString& folder, const ServerAddress& server, MigrationReport* report, QString* error,
                     const ProgressSink& progress)
{
    const ShopFolder shop(QDir(folder).absolutePath());
    const QString keptData = shop.path(migratedDataFolderName());
    if (shop.isServerShop())
        return refuse(error, QStringLiteral("%1 已经是服务器上的店铺").arg(QDir::toNativeSeparators(shop.root())));
    if (!QFileInfo::exists(shop.databaseFile()))
        return refuse(error,
                      QStringLiteral("%1 中没有店铺的数据文件").arg(QDir::toNativeSeparators(shop.dataFolder())));
    // The last step renames the data folder to this name, so a folder left there is found before
    // any work is done.
    if (QFileInfo::exists(keptData))
        return refuse(error, QStringLiteral("%1 已经存在，请先把它移走").arg(QDir::toNativeSeparators(keptData)));
    const std::optional<InstallationKeys> keys = InstallationKeys::load(shop.root(), error);
    if (!keys)
        return false;
    SqlCipherConnection db;
    SqlCipherConnection users;
    SqlCipherConnection schemes;
    if (!openFile(db, shop.databaseFile(), keys->database, error) ||
        !openFile(users, shop.accountsFile(), keys->store, error) ||
        !openFile(schemes, shop.schemesFile(), keys->store, error))
        return false;
    // The versions must be equal, because the server's tables are laid out for the current one.
    // With version 5 in the file and 7 in the program, the message speaks of 2 steps to do.
    if (const int version = db.schemaVersion(); version != currentSchemaVersion())
        return refuse(
            error, version > currentSchemaVersion()
                       ? QStringLiteral("店铺的数据来自更新版本的程序(结构版本 %1)，请用那个版本迁移").arg(version)
                       : QStringLiteral("店铺的数据还有 %1 步结构升级未做：请先用本程序打开一次店铺（有重复的编号时，"
                                        "qinghe-admin check 会列出它们），再迁移")
                             .arg(currentSchemaVersion() - version));

    PgConnection pg;
    if (!pg.open(server))
        return refuse(error, pg.errorText());
    if (!databaseIsEmpty(pg, server, error))
        return false;
    // From here until the commit, a return drops the connection and the open transaction with it,
    // including the tables laid out so far.
    if (!pg.begin())
        return refuse(error, pg.errorText());
    const RecordCursor trigrams =
        pg.query(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_extension WHERE extname = 'pg_trgm'"));
    if (trigrams.failed())
        return refuse(error, pg.errorText());
    // The extension is created only when it is not there yet, so an account without the right to
    // create it can still migrate once an administrator has installed it.
    if (trigrams.value(0).toLongLong() == 0 && !pg.executeScript(PgSchema::extensionStatement()))
        return refuse(error, PgSchema::extensionMissingMessage(server.database) + u'\n' + pg.errorText());
    if (!copyShop(pg, db, users, schemes, report, error, progress))
        return false; // the transaction goes with the connection
    // The files are closed before the folder that holds them is renamed.
    db.close();
    users.close();
    schemes.close();

    // The data is committed before the folder is switched: a crash at any point leaves either the file
    // shop as it was (the server's copy refused by a second migrate as a database with tables) or a
    // folder that works on the server holding every row, never a folder on an empty database.
    if (!pg.commit())
        return refuse(error, QStringLiteral("服务器没有接受迁移的数据: %1").arg(pg.errorText()));
    // The data is on the server by now, so the message says that the shop still runs on its files
    // and puts the original reason at the end.
    if (!ServerSettings::save(shop.serverSettingsFile(), server, error)) {
        *error = QStringLiteral("数据已复制到服务器，但无法写入 %1（店铺仍使用原来的数据文件）: %2")
                     .arg(QDir::toNativeSeparators(shop.serverSettingsFile()), *error);
        return false;
    }
    // server.ini has to be in place before data/ moves: the other way round, a stop in between
    // would leave a folder with neither.
    syncFolder(shop.root());
    // From here the folder works on the server; the old files are only moved out of the way.
    if (!QDir().rename(shop.dataFolder(), keptData))
        return refuse(error, QStringLiteral("店铺已改用服务器上的数据，但无法把 %1 改名为 %2，请手工移走它")
                                 .arg(QDir::toNativeSeparators(shop.dataFolder()), QDir::toNativeSeparators(keptData)));
    syncFolder(shop.root());
    return true;
}

} // namespace qinghe
