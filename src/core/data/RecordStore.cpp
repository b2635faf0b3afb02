/*
 * Keeps a small table wholly in memory with a current record, and writes changes through to an
 * encrypted file or a PostgreSQL server. Opening checks that the table has exactly the expected
 * fields and then loads all rows; reads and searches after that use the loaded copy alone. Each
 * write runs in a transaction, and the copy changes only once the commit has succeeded, so the two
 * stay in step. Deletion takes two steps: records are marked first and removed by purgeDeleted().
 * StoreRegistry at the end holds the opened stores by alias.
 */
#include "data/RecordStore.h"

#include "data/DataLog.h"
#include "data/PgConnection.h"
#include "data/SqlCipherConnection.h"
#include "data/UserStore.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qinghe {

namespace {

// The file's tables; a server shop names the store's table and keeps its notes beside it.
const QString kTable = QStringLiteral("records");
// Used for a file only; on a server, opened() derives the name from the store's table.
const QString kNotesTable = QStringLiteral("notes");
constexpr int kCacheKiB = 2048;

// Field names are ours, but quoting them keeps any name a valid identifier.
QString quoted(const QString& name)
{
    QString q = name;
    // Doubling keeps an inner quote part of the name: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// hasOurFields() compares these words with what the file declares, so changing one makes existing
// stores fail to open.
QString declaredType(RecordStore::FieldType type)
{
    return type == RecordStore::FieldType::Text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

// The server's form of each type: a logical is a bigint as the file's INTEGER reads.
QString serverType(RecordStore::FieldType type)
{
    return type == RecordStore::FieldType::Text ? QStringLiteral("text") : QStringLiteral("bigint");
}

// typeOf picks the engine's type words. A text field f on a server gives "f" text NOT NULL DEFAULT
// '', a logical one "f" bigint NOT NULL DEFAULT 0 CHECK ("f" IN (0, 1)).
QString columnDefinitions(const std::vector<RecordStore::Field>& fields, QString (*typeOf)(RecordStore::FieldType))
{
    QStringList columns;
    for (const auto& f : fields) {
        QString column = quoted(f.name) + QLatin1Char(' ') + typeOf(f.type) + QStringLiteral(" NOT NULL");
        column += f.type == RecordStore::FieldType::Text
                      ? QStringLiteral(" DEFAULT ''")
                      : QStringLiteral(" DEFAULT 0 CHECK (%1 IN (0, 1))").arg(quoted(f.name));
        columns << column;
    }
    return columns.join(QStringLiteral(", "));
}

// Keeps the order of `fields`: reload() reads the columns back by index and addRecord() binds its
// values by position.
QString columnList(const std::vector<RecordStore::Field>& fields)
{
    QStringList names;
    for (const auto& f : fields)
        names << quoted(f.name);
    return names.join(QStringLiteral(", "));
}

// Brings a caller's value into the field's stored form; false for a value the field cannot hold.
bool normalise(const RecordStore::Field& field, const QVariant& value, QVariant* out)
{
    if (!value.isValid())
        return false;
    // Whole numbers are taken as flags, so 2 is stored as true. Texts and fractions are refused,
    // even "1" or 1.0.
    if (field.type == RecordStore::FieldType::Logical) {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            *out = QVariant(value.toBool());
            return true;
        default:
            return false;
        }
    }
    // Anything Qt can turn into a string fits a text field, so a number is stored as its digits.
    if (!value.canConvert<QString>())
        return false;
    *out = QVariant(value.toString());
    return true;
}

// Reads one stored value in the field's type. A logical field holding anything but the integer 0 or
// NULL reads as true: in the permission schemes true forbids, so a damaged flag never grants a right.
QVariant storedValue(const RecordCursor& row, int column, RecordStore::FieldType type)
{
    const QVariant value = row.value(column);
    if (type == RecordStore::FieldType::Logical) {
        if (!value.isValid())
            return QVariant(false);
        // RecordCursor::value() gives an integer cell as a qint64, hence LongLong. If it came as
        // another type, every stored 0 would read as true.
        return QVariant(!(value.typeId() == QMetaType::LongLong && value.toLongLong() == 0));
    }
    return QVariant(value.isValid() ? value.toString() : QString());
}

// Runs body inside one transaction; rolls back unless body and the commit both succeed. *failure gets
// why it failed, taken before the rollback answers for the engine's last error.
template <typename Body> bool inTransaction(Connection& connection, DataFailure* failure, Body body)
{
    *failure = DataFailure::None;
    // No transaction was started when this fails, so there is nothing to roll back.
    if (!connection.begin()) {
        *failure = connection.failure();
    } else if (!body()) {
        *failure = connection.failure();
        connection.rollback();
    } else if (connection.commit()) {
        return true;
    } else {
        *failure = connection.failure();
        connection.rollback();
    }
    // The body may give up without an engine error behind it; the caller must still not see None
    // after a failure.
    if (*failure == DataFailure::None)
        *failure = DataFailure::Other;
    return false;
}

} // namespace

RecordStore::RecordStore(std::vector<Field> fields) : fields_(std::move(fields)) {}

RecordStore::~RecordStore() { close(); }

// Drops the store that was open before, even if the new one then fails to open.
bool RecordStore::open(const QString& path, const QString& password, bool readOnly)
{
    close();
    openFailure_ = DataFailure::None;
    // An empty file would read as an empty database, and opening it would write a first page into it.
    if (QFileInfo(path).size() == 0) {
        // size() is 0 for a missing file too, so a wrong path also ends here as Io.
        openFailure_ = DataFailure::Io;
        return false;
    }
    auto connection = std::make_unique<SqlCipherConnection>();
    const auto access = readOnly ? SqlCipherConnection::Access::ReadOnly : SqlCipherConnection::Access::ReadWrite;
    if (!connection->open(path, password, access, kCacheKiB)) {
        openFailure_ = connection->failure();
        return false;
    }
    return opened(std::move(connection), kTable);
}

// The same steps as for a file, but the caller names the table, since a server database holds more
// than one store.
bool RecordStore::open(const ServerAddress& server, const QString& table, bool readOnly)
{
    close();
    openFailure_ = DataFailure::None;
    auto connection = std::make_unique<PgConnection>();
    if (!connection->open(server, readOnly ? PgConnection::Access::ReadOnly : PgConnection::Access::ReadWrite)) {
        openFailure_ = connection->failure();
        return false;
    }
    return opened(std::move(connection), table);
}

// The common end of both open() calls. The connection becomes a member first, because reload()
// queries through it; a failed load closes it again.
bool RecordStore::opened(std::unique_ptr<Connection> connection, const QString& table)
{
    connection_ = std::move(connection);
    table_ = table;
    // The table qinghe_user keeps its notes in qinghe_user_notes.
    notesTable_ = connection_->engine() == Engine::File ? kNotesTable : table + QStringLiteral("_notes");
    if (!reload()) {
        // Read before close() drops the connection. If the engine reports no failure, the table
        // was readable but not ours, which counts as Damaged.
        openFailure_ = connection_->failure() != DataFailure::None ? connection_->failure() : DataFailure::Damaged;
        close();
        return false;
    }
    return true;
}

bool RecordStore::hasOurFields()
{
    // The store must hold our table with exactly our fields, in order and of our types.
    const bool file = connection_->engine() == Engine::File;
    RecordCursor info =
        file ? connection_->query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table_)))
             : connection_->query(QStringLiteral("SELECT column_name::text AS name, data_type::text AS type FROM "
                                                 "information_schema.columns WHERE table_schema = current_schema() "
                                                 "AND table_name = ? AND column_name <> 'rowid' "
                                                 "ORDER BY ordinal_position"),
                                  {table_});
    // A missing table lists no columns and fails here as well. Equal counts also keep the index
    // into fields_ in range below.
    if (info.failed() || info.rowCount() != int(fields_.size()))
        return false;
    for (size_t column = 0; !info.isEOF(); info.moveNext(), ++column) {
        const QString type = file ? declaredType(fields_[column].type) : serverType(fields_[column].type);
        // Names must match to the letter, while the case of the type words is ignored. The server
        // query leaves out rowid because serverTableStatement() adds it, and SQLite does not list
        // its implicit one.
        if (info.readString(QStringLiteral("name")) != fields_[column].name ||
            info.readString(QStringLiteral("type")).compare(type, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Builds the new list aside and swaps it in at the end, so a failed query leaves the loaded
// records as they were. On success the first record is current.
bool RecordStore::reload()
{
    if (!hasOurFields())
        return false;
    // Ordering by rowid gives the records in the order of their keys, where a new record normally
    // comes last, as addRecord() appends it.
    RecordCursor rows = connection_->query(
        QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columnList(fields_), quoted(table_)));
    if (rows.failed())
        return false;
    std::vector<Record> records;
    records.reserve(size_t(rows.rowCount()));
    for (; !rows.isEOF(); rows.moveNext()) {
        Record record;
        record.rowId = rows.value(0).toLongLong();
        // Column 0 is the rowid, so field i stands in column i + 1.
        for (size_t i = 0; i < fields_.size(); ++i)
            record.values << storedValue(rows, int(i) + 1, fields_[i].type);
        records.push_back(std::move(record));
    }
    records_ = std::move(records);
    current_ = 0;
    return true;
}

// Marks set by deleteRecord() but not yet purged are lost here, as the records themselves stay in
// the database. openFailure_ is kept, so the reason can be asked for after a failed open.
void RecordStore::close()
{
    connection_.reset();
    table_.clear();
    records_.clear();
    current_ = 0;
}

bool RecordStore::isOpen() const { return connection_ && connection_->isOpen(); }

// Makes the table only, without opening it as a store; the notes table comes with the first note.
bool RecordStore::create(const QString& path, const QString& password, const std::vector<Field>& fields, QString* error)
{
    if (fields.empty()) {
        if (error)
            *error = QStringLiteral("a store needs at least one field");
        return false;
    }
    return SqlCipherFile::create(
        path, password,
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(kTable), columnDefinitions(fields, declaredType)), error);
}

// The statement has no IF NOT EXISTS, so an existing table of that name makes this fail instead of
// being reused.
bool RecordStore::create(const ServerAddress& server, const QString& table, const std::vector<Field>& fields,
                         QString* error)
{
    if (fields.empty() || table.isEmpty()) {
        if (error)
            *error = QStringLiteral("a store needs a table and at least one field");
        return false;
    }
    PgConnection connection;
    const bool made = connection.open(server) && connection.executeScript(serverTableStatement(table, fields));
    if (!made && error)
        *error = connection.errorText();
    return made;
}

QString RecordStore::serverTableStatement(const QString& table, const std::vector<Field>& fields)
{
    // rowid keeps the order records were added in, as the file's own rowid does.
    return QStringLiteral("CREATE TABLE %1 (%2, rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)")
        .arg(quoted(table), columnDefinitions(fields, serverType));
}

QString RecordStore::serverNotesStatement(const QString& table)
{
    // The server gives every insert's row a key, as the file's rowid.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, value TEXT NOT NULL, rowid bigint "
                          "GENERATED BY DEFAULT AS IDENTITY)")
        .arg(quoted(table + QStringLiteral("_notes")));
}

// Counts from 1, with 0 for an unknown name; the case of letters matters. Callers subtract 1 to
// index values and fields_.
int RecordStore::fieldPosition(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return int(i) + 1;
    return 0;
}

void RecordStore::firstRecord() { current_ = 0; }

// Moves forward or, with a negative count, back. With 3 records and the third current, 5 leads to
// EOF (index 3) and -5 to the first record.
void RecordStore::skipRecords(int count)
{
    // Added in 64 bits, because the sum could overflow an int before it is clamped.
    const qint64 target = qint64(current_) + count;
    current_ = int(qBound<qint64>(0, target, qint64(records_.size())));
}

bool RecordStore::isEOF() const { return current_ >= int(records_.size()); }

int RecordStore::recordCount() const { return int(records_.size()); }

QVariant RecordStore::readField(const QString& name) const { return readField(fieldPosition(name)); }

// An unknown name arrives here as position 0 and gives an invalid value, as does reading at EOF. A
// record marked deleted can still be read until it is purged.
QVariant RecordStore::readField(int position) const
{
    if (isEOF() || position < 1 || position > int(fields_.size()))
        return {};
    return records_[size_t(current_)].values.at(position - 1);
}

// One entry for each loaded record, including those marked deleted; an unknown field gives an
// empty list.
QStringList RecordStore::texts(const QString& field) const
{
    QStringList values;
    const int position = fieldPosition(field);
    if (position == 0)
        return values;
    values.reserve(int(records_.size()));
    for (const Record& record : records_)
        values << record.values.at(position - 1).toString();
    return values;
}

// Searches from the current record on, that record included. To find the next match, skip one
// record first; to search the whole store, call firstRecord() first. Without a match the position
// stays.
bool RecordStore::findRecord(const QString& field, const QString& value)
{
    const int position = fieldPosition(field);
    if (position == 0 || fields_[size_t(position) - 1].type != FieldType::Text)
        return false;
    for (int i = current_; i < int(records_.size()); ++i) {
        if (records_[size_t(i)].values.at(position - 1).toString() == value) {
            current_ = i;
            return true;
        }
    }
    return false;
}

// Needs one value for each field, in field order. All of them are normalised before the database
// is touched, so one bad value writes nothing.
bool RecordStore::addRecord(const QVariantList& values)
{
    if (!isOpen() || values.size() != int(fields_.size()))
        return false;
    QVariantList stored;
    for (size_t i = 0; i < fields_.size(); ++i) {
        QVariant v;
        if (!normalise(fields_[i], values[int(i)], &v))
            return false;
        stored << v;
    }
    QStringList marks;
    for (size_t i = 0; i < fields_.size(); ++i)
        marks << QStringLiteral("?");
    qint64 rowId = 0;
    const bool ok = inTransaction(*connection_, &writeFailure_, [&] {
        if (!connection_->write(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoted(table_), columnList(fields_), marks.join(", ")),
                                stored, Rows::ExactlyOne))
            return false;
        // Asked for inside the transaction, before another insert on this connection can replace
        // it.
        rowId = connection_->lastInsertKey();
        return true;
    });
    if (!ok)
        return false;
    // The position does not move. At EOF, though, the index that was past the end now names the
    // new record, so that one becomes current.
    records_.push_back(Record{rowId, stored, false});
    return true;
}

bool RecordStore::modifyRecord(const QVariantList& values) { return modifyRecord(values, QString(), QString()); }

// Replaces all the fields of the current record and, if noteName is not empty, sets a note in the
// same transaction: either both are stored or neither is.
bool RecordStore::modifyRecord(const QVariantList& values, const QString& noteName, const QString& noteValue)
{
    if (!isOpen() || isEOF() || values.size() != int(fields_.size()))
        return false;
    QVariantList stored;
    QStringList sets;
    for (size_t i = 0; i < fields_.size(); ++i) {
        QVariant v;
        if (!normalise(fields_[i], values[int(i)], &v))
            return false;
        stored << v;
        sets << quoted(fields_[i].name) + QStringLiteral(" = ?");
    }
    Record& record = records_[size_t(current_)];
    const bool ok = inTransaction(*connection_, &writeFailure_, [&] {
        // A record that is gone from the file must not be reported as changed.
        if (!connection_->write(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(table_), sets.join(", ")),
                                stored + QVariantList{record.rowId}, Rows::ExactlyOne))
            return false;
        return noteName.isEmpty() || writeNote(noteName, noteValue);
    });
    if (!ok)
        return false;
    // Reached only after the commit, so a refused update leaves the old values readable.
    record.values = stored;
    return true;
}

// Only marks the loaded record; the database keeps the row until purgeDeleted().
bool RecordStore::deleteRecord()
{
    if (!isOpen() || isEOF())
        return false;
    records_[size_t(current_)].deleted = true;
    return true;
}

// Marks every record with this exact text in the field, wherever the position stands. No match at
// all is still a success.
bool RecordStore::deleteRecords(const QString& field, const QString& value)
{
    const int position = fieldPosition(field);
    if (!isOpen() || position == 0 || fields_[size_t(position) - 1].type != FieldType::Text)
        return false;
    for (auto& record : records_)
        if (record.values.at(position - 1).toString() == value)
            record.deleted = true;
    return true;
}

// Removes all marked records in one transaction: a failed delete rolls the others back, and the
// marks stay for another try.
bool RecordStore::purgeDeleted()
{
    if (!isOpen())
        return false;
    std::vector<qint64> doomed;
    for (const auto& record : records_)
        if (record.deleted)
            doomed.push_back(record.rowId);
    // With nothing marked, no transaction is started.
    if (doomed.empty())
        return true;
    const bool ok = inTransaction(*connection_, &writeFailure_, [&] {
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_));
        // all_of stops at the first failure, which makes inTransaction() roll back.
        return std::all_of(doomed.begin(), doomed.end(),
                           [&](qint64 rowId) { return connection_->write(remove, {rowId}).ok(); });
    });
    if (!ok)
        return false;
    // The current record stays where it was, or moves to the first survivor after it.
    int current = 0;
    std::vector<Record> kept;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].deleted)
            continue;
        // Counts the survivors before the old position. With records 0 to 4, 1 and 3 marked and 3
        // current, records 0 and 2 count, so the new index is 2, which is the old record 4.
        if (int(i) < current_)
            ++current;
        kept.push_back(std::move(records_[i]));
    }
    records_ = std::move(kept);
    current_ = current;
    return true;
}

qint64 RecordStore::recordKey() const { return isEOF() ? 0 : records_[size_t(current_)].rowId; }

// Looks through all records from the first, unlike findRecord(). The position changes only when
// the key is found.
bool RecordStore::goToKey(qint64 key)
{
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].rowId == key) {
            current_ = int(i);
            return true;
        }
    }
    return false;
}

// Changes the text in the database with one statement and then repeats the change on the loaded
// records, so no reload is needed and the position stays.
bool RecordStore::replaceAll(const QString& field, const QString& from, const QString& to)
{
    const int position = fieldPosition(field);
    if (!isOpen() || position == 0 || fields_[size_t(position) - 1].type != FieldType::Text)
        return false;
    const bool ok = inTransaction(*connection_, &writeFailure_, [&] {
        // %2 appears twice and both places get the field's name. The values follow the question
        // marks: the new text first, then the one looked for.
        return connection_
            ->write(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoted(table_), quoted(field)), {to, from})
            .ok();
    });
    if (!ok)
        return false;
    for (auto& record : records_)
        if (record.values.at(position - 1).toString() == from)
            record.values[position - 1] = QVariant(to);
    return true;
}

// An empty result may mean no such note, a failed query or a closed store; the caller cannot tell
// them apart.
QString RecordStore::note(const QString& name) const
{
    if (!isOpen())
        return {};
    // The notes table exists only after a first writeNote(), and selecting from a missing table
    // would be an error, so its presence is checked first.
    const RecordCursor exists =
        connection_->engine() == Engine::File
            ? connection_->query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {notesTable_})
            : connection_->query(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                                "table_schema = current_schema() AND table_name = ?"),
                                 {notesTable_});
    if (exists.failed() || exists.value(0).toLongLong() == 0)
        return {};
    const RecordCursor select =
        connection_->query(QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(quoted(notesTable_)), {name});
    if (select.failed() || select.isEOF())
        return {};
    return storedValue(select, 0, FieldType::Text).toString();
}

bool RecordStore::setNote(const QString& name, const QString& value)
{
    // isOpen() must come first, since the call after it dereferences connection_.
    return isOpen() && inTransaction(*connection_, &writeFailure_, [&] { return writeNote(name, value); });
}

// Starts no transaction itself; modifyRecord() and setNote() call it from within theirs. The old
// note is deleted and the new one inserted, which works the same on both engines.
bool RecordStore::writeNote(const QString& name, const QString& value)
{
    const QString notes = quoted(notesTable_);
    if (!connection_->write(connection_->engine() == Engine::File
                                ? QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, value TEXT "
                                                 "NOT NULL)")
                                      .arg(notes)
                                : serverNotesStatement(table_)))
        return false;
    // Always inside a transaction, so the note is never gone between the two.
    if (!connection_->write(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(notes), {name}))
        return false;
    // An empty value therefore removes the note, which note() then reads as empty text.
    return value.isEmpty() ||
           connection_->write(QStringLiteral("INSERT INTO %1 (name, value) VALUES (?, ?)").arg(notes), {name, value})
               .ok();
}

// ---------------------------------------------------------------------------------------------------------------

StoreRegistry::StoreRegistry() = default;
// A store closes when its last owner lets go of it, which is how closing works throughout the
// registry.
StoreRegistry::~StoreRegistry() { closeAllStores(); }

// The alias decides which fields the file must have; an alias other than these two is refused.
bool StoreRegistry::openStore(const QString& path, const QString& alias, const QString& password)
{
    if (alias == UserStore::kAlias)
        return openStore(path, alias, password, UserStore::fields());
    if (alias == PermissionStore::kAlias)
        return openStore(path, alias, password, PermissionStore::fields());
    return false;
}

bool StoreRegistry::openStore(const QString& path, const QString& alias, const QString& password,
                              std::vector<RecordStore::Field> fields)
{
    auto store = std::make_shared<RecordStore>(std::move(fields));
    const bool opened = store->open(path, password);
    return keep(alias, std::move(store), opened);
}

bool StoreRegistry::openStore(const ServerAddress& server, const QString& alias)
{
    const QString table = serverTable(alias);
    if (table.isEmpty())
        return false;
    // serverTable() has already turned away other aliases, so whatever is not the users' store is
    // the permission store.
    auto store =
        std::make_shared<RecordStore>(alias == UserStore::kAlias ? UserStore::fields() : PermissionStore::fields());
    const bool opened = store->open(server, table);
    return keep(alias, std::move(store), opened);
}

// Stores on a server are looked up under these names, so a changed name would no longer find an
// existing table.
QString StoreRegistry::serverTable(const QString& alias)
{
    if (alias == UserStore::kAlias)
        return QStringLiteral("qinghe_user");
    if (alias == PermissionStore::kAlias)
        return QStringLiteral("qinghe_qx");
    return {};
}

// The last step of each opening. A store that failed to open is dropped here, and an earlier one
// under the same alias stays in use.
bool StoreRegistry::keep(const QString& alias, std::shared_ptr<RecordStore> store, bool opened)
{
    openFailure_ = opened ? DataFailure::None : store->openFailure();
    if (opened)
        stores_.insert(alias, std::move(store)); // replaces (and so closes) an earlier store of this alias
    return opened;
}

void StoreRegistry::closeStore(const QString& alias) { stores_.remove(alias); }

void StoreRegistry::closeAllStores() { stores_.clear(); }

// Only stores that opened are ever inserted, so being listed is enough.
bool StoreRegistry::isOpen(const QString& alias) const { return stores_.contains(alias); }

RecordStore* StoreRegistry::users() const { return store(UserStore::kAlias); }

RecordStore* StoreRegistry::schemes() const { return store(PermissionStore::kAlias); }

// Null when no store has this alias. The registry remains the owner: the pointer must not be used
// after the alias is closed or opened again.
RecordStore* StoreRegistry::store(const QString& alias) const
{
    const auto it = stores_.constFind(alias);
    return it == stores_.constEnd() ? nullptr : it->get();
}

} // namespace qinghe
