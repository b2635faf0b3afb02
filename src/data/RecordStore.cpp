/*
 * Keeps one table of an encrypted SQLite file in memory as a list of records with a current
 * position. Opening checks the table's columns and loads its rows; moving, searching and reading
 * fields then work on memory alone. Adding, modifying and replacing write to the file in a
 * transaction first and change memory after the commit, so a failed write leaves both as they
 * were. Deleting merely marks records until purgeDeleted() removes them from both. Notes are small
 * named texts in a second table, read from the file each time. The registry at the end holds the
 * open stores by alias.
 */
#include "data/RecordStore.h"

#include "data/DataLog.h"
#include "data/SqlCipherFile.h"
#include "data/UserStore.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace qinghe {

namespace {

const QString kTable = QStringLiteral("records");

// Field names are ours, but quoting them keeps any name a valid identifier.
QString quoted(const QString& name)
{
    QString q = name;
    // A quote inside the name is doubled, so a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// create() writes these names and reload() compares them, so a changed name here would make
// existing files fail to open.
QString declaredType(RecordStore::FieldType type)
{
    return type == RecordStore::FieldType::Text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

// The order of the fields matters: the values bound on insert and the columns read by reload() are
// matched to it by position.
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
    // The columns are NOT NULL, so a missing value is turned down before any statement runs.
    if (!value.isValid())
        return false;
    if (field.type == RecordStore::FieldType::Logical) {
        // Whole numbers collapse to true or false, so 5 is stored as 1 and meets the column's
        // CHECK. Text is refused, as toBool() would take a stray word for true.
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
    if (!value.canConvert<QString>())
        return false;
    *out = QVariant(value.toString());
    return true;
}

// One prepared statement, finalised however we leave.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
    {
        // After a failed prepare the statement stays null, so callers ask ok() before they bind or
        // step.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt_, nullptr) != SQLITE_OK) {
            logStatementFailure("prepare", sql, QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    bool ok() const { return stmt_ != nullptr; }

    // Placeholders count from 1. Apart from Bool and LongLong, values are bound as text, so a row
    // id must arrive as a 64-bit integer.
    bool bind(int at, const QVariant& v)
    {
        if (v.typeId() == QMetaType::Bool)
            return sqlite3_bind_int64(stmt_, at, v.toBool() ? 1 : 0) == SQLITE_OK;
        if (v.typeId() == QMetaType::LongLong)
            return sqlite3_bind_int64(stmt_, at, v.toLongLong()) == SQLITE_OK;
        const QByteArray text = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, because the byte array is gone once
        // this returns.
        return sqlite3_bind_text(stmt_, at, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindAll(const QVariantList& values, int from = 1)
    {
        for (int i = 0; i < values.size(); ++i)
            if (!bind(from + i, values[i]))
                return false;
        return true;
    }
    // Runs a statement that gives no rows.
    bool run() { return ok() && finished(sqlite3_step(stmt_)); }
    // Whether a step's answer ends the rows as it should; anything but the end of the rows is logged.
    bool finished(int rc) const
    {
        // A row counts as a failure too, which is why run() suits just those statements that
        // return none.
        if (rc == SQLITE_DONE)
            return true;
        logStatementFailure("step", sql_, QString::fromUtf8(sqlite3_errmsg(db_)));
        return false;
    }

private:
    sqlite3* db_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Reads one stored value in the field's type. A logical field holding anything but the integer 0 or
// NULL reads as true: in the permission schemes true forbids, so a damaged flag never grants a right.
QVariant storedValue(sqlite3_stmt* stmt, int column, RecordStore::FieldType type)
{
    // The type is asked for first, since reading the column as text may convert it and leave its
    // type undefined.
    const int kind = sqlite3_column_type(stmt, column);
    if (type == RecordStore::FieldType::Logical) {
        if (kind == SQLITE_NULL)
            return QVariant(false);
        return QVariant(!(kind == SQLITE_INTEGER && sqlite3_column_int64(stmt, column) == 0));
    }
    if (kind == SQLITE_NULL)
        return QVariant(QString());
    // The length comes from SQLite, so text holding a zero character is not cut there.
    return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                      sqlite3_column_bytes(stmt, column)));
}

// Runs body inside one transaction; rolls back unless body and the commit both succeed. *failure gets
// why it failed, taken before the rollback answers for the engine's last error.
template <typename Body> bool inTransaction(SqlCipherFile& file, DataFailure* failure, Body body)
{
    *failure = DataFailure::None;
    // IMMEDIATE takes the write lock at once, so a file locked by another writer is noticed before
    // the body has run.
    if (!file.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *failure = file.failure();
        return false;
    }
    if (!body())
        *failure = file.engineFailure();
    else if (file.exec(QStringLiteral("COMMIT")))
        return true;
    else
        *failure = file.failure();
    // A body can fail without an engine error, as when an update matches no row; the caller must
    // still find a reason.
    if (*failure == DataFailure::None)
        *failure = DataFailure::Other;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then be refused.
    file.exec(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace

RecordStore::RecordStore(std::vector<Field> fields) : fields_(std::move(fields)) {}

RecordStore::~RecordStore() { close(); }

// Whatever was open before is closed first, so a failed open leaves the store closed, with the
// reason in openFailure_.
bool RecordStore::open(const QString& path, const QString& password, bool readOnly)
{
    close();
    openFailure_ = DataFailure::None;
    // An empty file would read as an empty database, and opening it would write a first page into it.
    if (QFileInfo(path).size() == 0) {
        // A missing file also has size 0 and ends here.
        openFailure_ = DataFailure::Io;
        return false;
    }
    auto file = std::make_unique<SqlCipherFile>();
    if (!file->open(path, password,
                    readOnly ? SqlCipherFile::OpenMode::ReadOnly : SqlCipherFile::OpenMode::ExistingOnly)) {
        openFailure_ = file->failure();
        return false;
    }
    // The file is handed over before the load because reload() reads through file_; close() takes
    // it back if the load fails.
    file_ = std::move(file);
    if (!reload()) {
        // When the engine reports no failure, the contents did not fit the expected table, which
        // is reported as Damaged.
        openFailure_ = file_->engineFailure() != DataFailure::None ? file_->engineFailure() : DataFailure::Damaged;
        close();
        return false;
    }
    return true;
}

bool RecordStore::reload()
{
    sqlite3* db = file_->handle();
    // The file must hold our table with exactly our fields, in order and of our types.
    {
        // In each row of table_info, column 1 is the name and column 2 the declared type. A
        // missing table gives no rows and is caught by the count after the loop.
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(kTable)));
        if (!info.ok())
            return false;
        size_t column = 0;
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            // Checked before fields_ is indexed, so a table with more columns than expected cannot
            // read past its end.
            if (column >= fields_.size())
                return false;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2)));
            // Names must match exactly, while the case of a type does not matter; compare() gives
            // nonzero for a difference.
            if (name != fields_[column].name || type.compare(declaredType(fields_[column].type), Qt::CaseInsensitive))
                return false;
            ++column;
        }
        if (column != fields_.size())
            return false;
    }
    // The row id is result column 0, so field i is read from column i + 1. Ordering by it fixes
    // the order of the records from one load to the next.
    Statement select(
        db, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columnList(fields_), quoted(kTable)));
    if (!select.ok())
        return false;
    std::vector<Record> records;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        Record record;
        record.rowId = sqlite3_column_int64(select.get(), 0);
        for (size_t i = 0; i < fields_.size(); ++i)
            record.values << storedValue(select.get(), int(i) + 1, fields_[i].type);
        records.push_back(std::move(record));
    }
    // The loop also ends on an error; the rows read so far are then dropped and records_ stays
    // untouched.
    if (!select.finished(rc))
        return false;
    records_ = std::move(records);
    current_ = 0;
    return true;
}

// Deletion marks not yet purged are lost here, and their rows stay in the file.
void RecordStore::close()
{
    file_.reset();
    records_.clear();
    current_ = 0;
}

bool RecordStore::isOpen() const { return file_ && file_->isOpen(); }

bool RecordStore::create(const QString& path, const QString& password, const std::vector<Field>& fields, QString* error)
{
    if (fields.empty()) {
        if (error)
            *error = QStringLiteral("a store needs at least one field");
        return false;
    }
    QStringList columns;
    for (const auto& f : fields) {
        // A text field named a becomes "a" TEXT NOT NULL DEFAULT ''. For a logical field the CHECK
        // makes the engine itself refuse anything but 0 and 1.
        QString column = quoted(f.name) + QLatin1Char(' ') + declaredType(f.type) + QStringLiteral(" NOT NULL");
        column += f.type == FieldType::Text ? QStringLiteral(" DEFAULT ''")
                                            : QStringLiteral(" DEFAULT 0 CHECK (%1 IN (0, 1))").arg(quoted(f.name));
        columns << column;
    }
    return SqlCipherFile::create(path, password,
                                 QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(kTable), columns.join(", ")), error);
}

// Positions count from 1 so that 0 can mean an unknown name, hence the - 1 wherever values or
// fields are indexed.
int RecordStore::fieldPosition(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return int(i) + 1;
    return 0;
}

void RecordStore::firstRecord() { current_ = 0; }

void RecordStore::skipRecords(int count)
{
    // Added in 64 bits so that a large count cannot overflow. With 3 records and the current one
    // at 1, skipping 5 stops at 3, which is the end; skipping -5 stops at 0.
    const qint64 target = qint64(current_) + count;
    current_ = int(qBound<qint64>(0, target, qint64(records_.size())));
}

bool RecordStore::isEOF() const { return current_ >= int(records_.size()); }

int RecordStore::recordCount() const { return int(records_.size()); }

QVariant RecordStore::readField(const QString& name) const { return readField(fieldPosition(name)); }

// An unknown name arrives as position 0 and gives an invalid value, as does reading at the end.
// Records marked for deletion can still be read.
QVariant RecordStore::readField(int position) const
{
    if (isEOF() || position < 1 || position > int(fields_.size()))
        return {};
    return records_[size_t(current_)].values.at(position - 1);
}

// Covers the whole list, including records marked for deletion, and leaves the current position
// alone.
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

// The search starts at the current record and includes it: call firstRecord() to search the whole
// list, or skip one record to go on from a match. Without a match the position stays where it was.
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

// Values come in field order, one for each field, and are all checked before the transaction
// begins. The position does not change, so if it stood at the end, the new record becomes the
// current one.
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
    const bool ok = inTransaction(*file_, &writeFailure_, [&] {
        Statement insert(file_->handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(quoted(kTable), columnList(fields_), marks.join(", ")));
        if (!insert.ok() || !insert.bindAll(stored) || !insert.run())
            return false;
        // Read before the COMMIT while the insert is still the connection's latest; it goes into
        // memory just when the commit succeeds.
        rowId = sqlite3_last_insert_rowid(file_->handle());
        return true;
    });
    if (!ok)
        return false;
    records_.push_back(Record{rowId, stored, false});
    return true;
}

bool RecordStore::modifyRecord(const QVariantList& values) { return modifyRecord(values, QString(), QString()); }

// The note is written in the same transaction as the record, so either both change or neither
// does. An empty note name means no note.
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
    const bool ok = inTransaction(*file_, &writeFailure_, [&] {
        Statement update(file_->handle(),
                         QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(kTable), sets.join(", ")));
        // The row id takes the placeholder after the fields: with 3 fields it is number 4.
        if (!update.ok() || !update.bindAll(stored) || !update.bind(int(stored.size()) + 1, QVariant(record.rowId)) ||
            !update.run())
            return false;
        // A record that is gone from the file must not be reported as changed.
        return sqlite3_changes(file_->handle()) == 1 && (noteName.isEmpty() || writeNote(noteName, noteValue));
    });
    if (!ok)
        return false;
    record.values = stored;
    return true;
}

// The file is not touched and the position does not move; the record stays readable until
// purgeDeleted().
bool RecordStore::deleteRecord()
{
    if (!isOpen() || isEOF())
        return false;
    records_[size_t(current_)].deleted = true;
    return true;
}

// Succeeds even when no record matches, and marks matches before the current position as well.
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

bool RecordStore::purgeDeleted()
{
    if (!isOpen())
        return false;
    std::vector<qint64> doomed;
    for (const auto& record : records_)
        if (record.deleted)
            doomed.push_back(record.rowId);
    // With nothing marked there is no transaction, and writeFailure_ keeps its earlier value.
    if (doomed.empty())
        return true;
    const bool ok = inTransaction(*file_, &writeFailure_, [&] {
        Statement remove(file_->handle(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(kTable)));
        if (!remove.ok())
            return false;
        for (qint64 rowId : doomed) {
            // A statement that has been stepped must be reset before it takes a new value; on the
            // first turn this has no effect.
            sqlite3_reset(remove.get());
            if (!remove.bind(1, QVariant(rowId)) || !remove.run())
                return false;
        }
        return true;
    });
    if (!ok)
        return false;
    // The current record stays where it was, or moves to the first survivor after it.
    int current = 0;
    // The new position is the number of survivors before the old one. With records 0 to 4, the
    // current one at 3, and 1 and 3 deleted, 0 and 2 come before it, so it becomes 2, which is the
    // old record 4.
    std::vector<Record> kept;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].deleted)
            continue;
        if (int(i) < current_)
            ++current;
        kept.push_back(std::move(records_[i]));
    }
    records_ = std::move(kept);
    current_ = current;
    return true;
}

qint64 RecordStore::recordKey() const { return isEOF() ? 0 : records_[size_t(current_)].rowId; }

// Row ids stay the same when a purge shifts the positions, so a key from recordKey() finds its
// record again. An unknown key leaves the position unchanged.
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

// The file is changed by one UPDATE and the list by the same exact comparison, which saves a
// reload. Finding nothing to replace is a success.
bool RecordStore::replaceAll(const QString& field, const QString& from, const QString& to)
{
    const int position = fieldPosition(field);
    if (!isOpen() || position == 0 || fields_[size_t(position) - 1].type != FieldType::Text)
        return false;
    const bool ok = inTransaction(*file_, &writeFailure_, [&] {
        Statement update(file_->handle(),
                         QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoted(kTable), quoted(field)));
        return update.ok() && update.bind(1, QVariant(to)) && update.bind(2, QVariant(from)) && update.run();
    });
    if (!ok)
        return false;
    for (auto& record : records_)
        if (record.values.at(position - 1).toString() == from)
            record.values[position - 1] = QVariant(to);
    return true;
}

// A closed store, a failed statement and an unknown name all give an empty text.
QString RecordStore::note(const QString& name) const
{
    if (!isOpen())
        return {};
    // The table exists only once a note has been written; preparing the select without it would
    // log a failure.
    Statement exists(file_->handle(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'notes'"));
    if (!exists.ok() || sqlite3_step(exists.get()) != SQLITE_ROW || sqlite3_column_int(exists.get(), 0) == 0)
        return {};
    Statement select(file_->handle(), QStringLiteral("SELECT value FROM notes WHERE name = ?"));
    if (!select.ok() || !select.bind(1, QVariant(name)) || sqlite3_step(select.get()) != SQLITE_ROW)
        return {};
    return storedValue(select.get(), 0, FieldType::Text).toString();
}

bool RecordStore::setNote(const QString& name, const QString& value)
{
    return isOpen() && inTransaction(*file_, &writeFailure_, [&] { return writeNote(name, value); });
}

// Opens no transaction of its own; setNote() and modifyRecord() call it inside theirs. The table
// is made on first use, and an empty value removes the note, which note() then reads as empty
// again.
bool RecordStore::writeNote(const QString& name, const QString& value)
{
    if (!file_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS notes (name TEXT PRIMARY KEY, value TEXT NOT NULL)")))
        return false;
    if (value.isEmpty()) {
        Statement remove(file_->handle(), QStringLiteral("DELETE FROM notes WHERE name = ?"));
        return remove.ok() && remove.bind(1, QVariant(name)) && remove.run();
    }
    Statement write(file_->handle(), QStringLiteral("INSERT OR REPLACE INTO notes (name, value) VALUES (?, ?)"));
    return write.ok() && write.bind(1, QVariant(name)) && write.bind(2, QVariant(value)) && write.run();
}

// ---------------------------------------------------------------------------------------------------------------

StoreRegistry::StoreRegistry() = default;
StoreRegistry::~StoreRegistry() { closeAllStores(); }

// The alias decides which fields the file must have; any other alias is refused without touching
// the file.
bool StoreRegistry::openStore(const QString& path, const QString& alias, const QString& password)
{
    if (alias == UserStore::kAlias)
        return openStore(path, alias, password, UserStore::fields());
    if (alias == PermissionStore::kAlias)
        return openStore(path, alias, password, PermissionStore::fields());
    return false;
}

// The new store is opened before it is registered, so a failed open leaves an earlier store of
// this alias in place.
bool StoreRegistry::openStore(const QString& path, const QString& alias, const QString& password,
                              std::vector<RecordStore::Field> fields)
{
    auto store = std::make_shared<RecordStore>(std::move(fields));
    openFailure_ = DataFailure::None;
    if (!store->open(path, password)) {
        openFailure_ = store->openFailure();
        return false;
    }
    stores_.insert(alias, store); // replaces (and so closes) an earlier store of this alias
    return true;
}

// The selected alias is kept, so after its store is closed current() gives null until one is
// opened under it again.
void StoreRegistry::closeStore(const QString& alias) { stores_.remove(alias); }

void StoreRegistry::closeAllStores() { stores_.clear(); }

// The selection is held as a name, not a pointer, so it follows a store that is later replaced
// under the same alias.
bool StoreRegistry::selectStore(const QString& alias)
{
    if (!stores_.contains(alias))
        return false;
    current_ = alias;
    return true;
}

bool StoreRegistry::isOpen(const QString& alias) const { return stores_.contains(alias); }

RecordStore* StoreRegistry::current() const { return store(current_); }

// The registry keeps ownership; do not hold the pointer across closing or reopening the alias.
RecordStore* StoreRegistry::store(const QString& alias) const
{
    const auto it = stores_.constFind(alias);
    return it == stores_.constEnd() ? nullptr : it->get();
}

} // namespace qinghe
