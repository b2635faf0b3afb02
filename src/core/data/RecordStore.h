#pragma once

#include "data/Connection.h"
#include "data/DataFailure.h"
#include "data/ServerAddress.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace qinghe {

// A small ordered file of records, all with the same fields (text or logical), kept encrypted under
// the installation's store password, or a table of its own in a server shop's database. Records are
// in store order (append order, kept by the rowid column on both); one of them is current. Deletion
// marks records; purgeDeleted removes the marked ones from the file.
class RecordStore {
public:
    enum class FieldType { Text, Logical };
    struct Field {
        QString name;
        FieldType type;
    };

    explicit RecordStore(std::vector<Field> fields);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Opens an existing file only; missing, damaged or wrongly keyed files fail. Current = first record.
    // A read-only open (for checking) writes nothing to the file or beside it.
    bool open(const QString& path, const QString& password, bool readOnly = false);
    // The store in `table` of a server shop's database; a missing table or other fields fail.
    bool open(const ServerAddress& server, const QString& table, bool readOnly = false);
    // Why the last open() failed.
    DataFailure openFailure() const { return openFailure_; }
    void close();
    bool isOpen() const;
    // Creates a new, empty store file (installation only); fails if the file exists.
    static bool create(const QString& path, const QString& password, const std::vector<Field>& fields,
                       QString* error = nullptr);
    // Creates the empty table of a store on a server (a new server shop only); fails if it exists.
    static bool create(const ServerAddress& server, const QString& table, const std::vector<Field>& fields,
                       QString* error = nullptr);
    // The statement that makes that table, and the one that makes the table of its notes.
    static QString serverTableStatement(const QString& table, const std::vector<Field>& fields);
    static QString serverNotesStatement(const QString& table);

    const std::vector<Field>& fields() const { return fields_; }
    int fieldPosition(const QString& name) const; // 1-based, 0 when unknown

    void firstRecord();
    void skipRecords(int count);
    bool isEOF() const; // past the last record (or an empty store)
    int recordCount() const;

    QVariant readField(const QString& name) const;
    QVariant readField(int position) const; // positions count from 1
    // One field of every record as text, in store order (list positions are record positions); the
    // current record stays where it is.
    QStringList texts(const QString& field) const;

    // Scans from the current record (inclusive) to the last for the first record whose text field equals
    // value exactly; makes it current and gives true, or gives false and leaves the current record alone.
    bool findRecord(const QString& field, const QString& value);

    // The current record's key: it names the record whatever its fields hold (0 past the last record).
    qint64 recordKey() const;
    // Makes the record of this key current; false, with the current record left alone, when none has it.
    bool goToKey(qint64 key);

    bool addRecord(const QVariantList& values);                     // appends; values in field order
    bool modifyRecord(const QVariantList& values);                  // replaces every field of the current record
    bool deleteRecord();                                            // marks the current record
    bool deleteRecords(const QString& field, const QString& value); // marks every equal record
    bool purgeDeleted();
    // Why the last write that reached the file failed (a full disk, damage, …).
    DataFailure writeFailure() const { return writeFailure_; }

    // Sets `field` to `to` in every record where it reads `from`, in one transaction.
    bool replaceAll(const QString& field, const QString& from, const QString& to);

    // Notes kept in the file beside the records, for a change that reaches beyond this file: the note
    // is written in the same transaction as the record, so after a crash it says what was under way.
    // An empty value means no note.
    QString note(const QString& name) const;
    bool setNote(const QString& name, const QString& value);
    // modifyRecord and setNote in one transaction.
    bool modifyRecord(const QVariantList& values, const QString& noteName, const QString& noteValue);

private:
    bool writeNote(const QString& name, const QString& value);
    struct Record {
        qint64 rowId;
        QVariantList values;
        bool deleted = false;
    };
    bool opened(std::unique_ptr<Connection> connection, const QString& table);
    bool reload();
    bool hasOurFields();
    std::vector<Field> fields_;
    std::unique_ptr<Connection> connection_;
    QString table_;               // the records
    QString notesTable_;          // the notes beside them
    std::vector<Record> records_; // store order
    int current_ = 0;
    DataFailure openFailure_ = DataFailure::None;
    DataFailure writeFailure_ = DataFailure::None;
};

// The open stores by alias.
class StoreRegistry {
public:
    StoreRegistry();
    ~StoreRegistry();

    // Opens the store under alias ("user" and "qx" know their fields), replacing a store already open under
    // it; on failure the store open under that alias, if any, stays as it was.
    bool openStore(const QString& path, const QString& alias, const QString& password);
    bool openStore(const QString& path, const QString& alias, const QString& password,
                   std::vector<RecordStore::Field> fields);
    // The same two stores as tables of a server shop's database.
    bool openStore(const ServerAddress& server, const QString& alias);
    // The table a server shop keeps the store of this alias in; empty for an alias it does not know.
    static QString serverTable(const QString& alias);
    // Why the last openStore() failed.
    DataFailure openFailure() const { return openFailure_; }
    void closeStore(const QString& alias);
    void closeAllStores();
    bool isOpen(const QString& alias) const;
    // The store open under alias; null when it is not open.
    RecordStore* store(const QString& alias) const;
    // The accounts and the permission schemes; null when not open.
    RecordStore* users() const;
    RecordStore* schemes() const;

private:
    bool keep(const QString& alias, std::shared_ptr<RecordStore> store, bool opened);
    QMap<QString, std::shared_ptr<RecordStore>> stores_;
    DataFailure openFailure_ = DataFailure::None;
    DataFailure writeFailure_ = DataFailure::None;
};

} // namespace qinghe
