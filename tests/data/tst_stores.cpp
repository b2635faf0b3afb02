/*
 * Exercises the record stores, the registry that opens them by alias, and password hashing, with
 * QtTest. Each test runs once per engine row: on the server row a store is a table in a fresh shop
 * database, otherwise it is an encrypted file in one temporary directory. Tests go through
 * createStore, openStore, makeStore and reopen, which choose the engine, so one test body covers
 * both. Stores keep a current record that reads, finds and edits act on, so the order of
 * firstRecord, skipRecords and findRecord calls matters throughout. Many tests end by reopening
 * the store to prove that the change was really written.
 */
#include "data/PasswordHash.h"
#include "data/PgConnection.h"
#include "data/RecordStore.h"
#include "data/SqlCipherFile.h"
#include "data/UserStore.h"
#include "kit/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;

namespace {

// Key of the file stores; server stores are opened without it. The wrong-password row of
// badFilesDoNotOpen differs from it only in the case of the first letter.
const QString kPassword = QStringLiteral("tusek");

// Builds a full permission record: the scheme name, then one bool per flag, taken from the mask
// with the lowest bit first. A mask of 3 sets flags 1 and 2 and leaves the others false.
QVariantList scheme(const QString& name, quint32 forbiddenMask)
{
    QVariantList values{name};
    // n counts flags from 1, so flag n is bit n - 1 of the mask and lands at index n of the list,
    // just after the name at index 0.
    for (int n = 1; n <= PermissionStore::kFlagCount; ++n)
        values << bool(forbiddenMask & (1u << (n - 1)));
    return values;
}

// The values must stand in the field order of UserStore: name, password, scheme. The tests read
// them back as fields 1, 2 and 3.
QVariantList account(const QString& name, const QString& password, const QString& schemeName)
{
    return {name, password, schemeName};
}

// Sorted by name, so that two listings of an unchanged directory compare equal.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

} // namespace

class StoresTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and engine rows of the run, so each test uses its own file name here;
    // makeStore also removes a file left under that name. The directory goes away with the test
    // object.
    QTemporaryDir dir_;
    // On the server row each test gets a fresh shop database, and its stores are tables there.
    testkit::TestDatabase shop_;
    // Opened anew by init for each test. badTablesDoNotOpen queries it directly to see which
    // tables exist, independently of RecordStore.
    ShopDatabase db_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool onServer() const { return shop_.engine() == Engine::Server; }
    // The server's table of a store the file row keeps in the file `name`.
    static QString table(const QString& name) { return QString(name).replace(u'.', u'_').replace(u'-', u'_'); }

    // Creates the store `name` on this row's engine; fails if it exists.
    bool createStore(const QString& name, const std::vector<RecordStore::Field>& fields, QString* error = nullptr)
    {
        // The server has no file path or password: the store is found by address and table name.
        // table() turns dots and dashes into underscores, so "find.cdb" becomes find_cdb, a name
        // usable in SQL without quotes.
        return onServer() ? RecordStore::create(shop_.server(), table(name), fields, error)
                          : RecordStore::create(path(name), kPassword, fields, error);
    }
    bool openStore(RecordStore& store, const QString& name)
    {
        return onServer() ? store.open(shop_.server(), table(name)) : store.open(path(name), kPassword);
    }

    // A fresh, open store of the given fields at name.
    std::unique_ptr<RecordStore> makeStore(const QString& name, const std::vector<RecordStore::Field>& fields)
    {
        // Creating fails on an existing store, so a leftover file has to go first. On the server
        // there is no such file and the failed removal is ignored; the fresh database of init does
        // that job.
        QFile::remove(path(name));
        QString error;
        // QVERIFY cannot be used here, since it returns without a value and this method returns a
        // pointer. The failure is only logged, and the caller is expected to check the result of
        // makeStore.
        if (!createStore(name, fields, &error))
            qWarning() << "create failed:" << error;
        return reopen(name, fields);
    }

    // Opens an existing store through a new RecordStore object, so what is read comes from storage
    // and not from the memory of an earlier object. Gives null when the open fails, so check the
    // result before using it.
    std::unique_ptr<RecordStore> reopen(const QString& name, const std::vector<RecordStore::Field>& fields)
    {
        auto store = std::make_unique<RecordStore>(fields);
        // The move is required: with nullptr as the other branch the conditional builds a new
        // unique_ptr, and from a plain `store` that would be a copy, which does not compile.
        return openStore(*store, name) ? std::move(store) : nullptr;
    }

    // Joins one field of all records in store order, as in "admin,李四". It walks the store with the
    // current record and leaves it at the end, so call firstRecord before reading or finding
    // anything afterwards.
    QString names(RecordStore& store, const QString& field)
    {
        QStringList list;
        for (store.firstRecord(); !store.isEOF(); store.skipRecords(1))
            list << store.readField(field).toString();
        return list.join(QLatin1Char(','));
    }

    // A server shop's store: a table that is missing or has other fields.
    void badTablesDoNotOpen(const QString& kind)
    {
        // QSKIP returns from this helper only; the calling test returns right after the call, so
        // nothing of the file part runs on the server row.
        if (kind != QLatin1String("missing") && kind != QLatin1String("fields"))
            QSKIP("a fault of a file: the server keeps the store in a table");
        // Leaves a table of the expected name but with the 16 permission fields, so that the open
        // below has to notice the difference in fields.
        if (kind == QLatin1String("fields"))
            QVERIFY(createStore(QStringLiteral("user.cdb"), PermissionStore::fields()));
        RecordStore store(UserStore::fields());
        QVERIFY(!openStore(store, QStringLiteral("user.cdb")));
        QVERIFY(!store.isOpen());
        QVERIFY(!store.addRecord(account(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))));
        // A failed open must neither create nor drop a table: one remains for "fields", none for
        // "missing". The % also counts tables whose names merely begin with user_cdb, so an extra
        // table left by the attempt would show up.
        QCOMPARE(db_.query(QStringLiteral("select count(*) from information_schema.tables where table_name like ?"),
                           {QStringLiteral("user_cdb%")})
                     .readFirstColumn(),
                 kind == QLatin1String("fields") ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A server shop keeps both stores as tables of its database, each by its alias.
    void serverRegistry()
    {
        const ServerAddress server = shop_.server();
        StoreRegistry stores;
        // Both fail for different reasons: the first alias is known but its table does not exist,
        // the second is not an alias the registry has a store for.
        QVERIFY(!stores.openStore(server, UserStore::kAlias)); // no table yet
        QVERIFY(!stores.openStore(server, QStringLiteral("other")));
        // The table name has to come from serverTable, because openStore is given only the alias
        // and must arrive at the same table.
        QVERIFY(RecordStore::create(server, StoreRegistry::serverTable(UserStore::kAlias), UserStore::fields()));
        QVERIFY(RecordStore::create(server, StoreRegistry::serverTable(PermissionStore::kAlias),
                                    PermissionStore::fields()));
        QVERIFY(stores.openStore(server, UserStore::kAlias));
        QVERIFY(stores.openStore(server, PermissionStore::kAlias));
        QVERIFY(stores.users()->addRecord(account("admin", "x", "超级用户")));
        QVERIFY(stores.schemes()->addRecord(scheme(QStringLiteral("超级用户"), 0)));
        QVERIFY(stores.users()->setNote(QStringLiteral("rename"), QStringLiteral("a→b")));

        // Opened again, each reads its own table and notes, and a failed reopen keeps the open store.
        RecordStore* before = stores.users();
        // A copy of the address naming a database that does not exist, so the open fails while
        // `server` stays usable for the reopen below.
        ServerAddress elsewhere = server;
        elsewhere.database += QStringLiteral("_missing");
        QVERIFY(!stores.openStore(elsewhere, UserStore::kAlias));
        // Compares the pointer, not the contents: the very same store object must still be
        // registered.
        QCOMPARE(stores.users(), before);
        stores.closeAllStores();
        QVERIFY(stores.openStore(server, UserStore::kAlias));
        QVERIFY(stores.openStore(server, PermissionStore::kAlias));
        QCOMPARE(stores.users()->texts(UserStore::kName), QStringList{QStringLiteral("admin")});
        QCOMPARE(stores.users()->note(QStringLiteral("rename")), QStringLiteral("a→b"));
        // The note was set on the users store only. Reading it from the schemes store gives an
        // empty string, which shows that notes are kept per store even within one database.
        QCOMPARE(stores.schemes()->note(QStringLiteral("rename")), QString());
        QCOMPARE(stores.schemes()->texts(PermissionStore::kScheme), QStringList{QStringLiteral("超级用户")});
    }

private Q_SLOTS:
    // Data rows of initTestCase are global in QtTest: every test function runs once for each of
    // them, and init picks the row up with QFETCH_GLOBAL.
    void initTestCase_data() { testkit::addEngineRows(); }
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init()
    {
        // QtTest calls init before each data row of each test function, so no test sees tables
        // made by an earlier one.
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        QVERIFY(shop_.openFresh(db_, engine));
    }

    void createdFileIsEncrypted()
    {
        {
            // The inner scope destroys the store, and so closes it, before the raw bytes are read
            // below.
            auto store = makeStore(QStringLiteral("enc.cdb"), UserStore::fields());
            QVERIFY(store);
            QVERIFY(store->addRecord(account(QStringLiteral("PLAINMARKER"), QStringLiteral("x"), QStringLiteral("y"))));
        }
        // The list is empty on the server, which skips the loop. Matching by prefix also takes in
        // files SQLite may keep beside the database, such as a journal, where the record could
        // otherwise appear in clear text.
        for (const QString& name : onServer() ? QStringList() : filesIn(dir_.path())) {
            if (!name.startsWith(QLatin1String("enc.cdb")))
                continue;
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // An unencrypted SQLite database begins with this text, so its absence shows that the
            // header is encrypted too, not just the records.
            QVERIFY2(!bytes.startsWith("SQLite format 3"), qPrintable(name));
            QVERIFY2(!bytes.contains("PLAINMARKER"), qPrintable(name));
        }
        // A second create must fail and leave the store as it was; the record read below proves
        // that it was not overwritten.
        QVERIFY(!createStore(QStringLiteral("enc.cdb"), UserStore::fields()));
        auto again = reopen(QStringLiteral("enc.cdb"), UserStore::fields());
        QVERIFY(again);
        // Read without firstRecord: a store that has just been opened already has its first record
        // current.
        QCOMPARE(again->readField(UserStore::kName).toString(), QStringLiteral("PLAINMARKER"));
    }

    // Each kind is one reason for an open to fail. On the server only "missing" and "fields"
    // apply, and the other rows are skipped there.
    void badFilesDoNotOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("wrong password") << "wrong";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("garbage file") << "garbage";
        QTest::newRow("other fields") << "fields";
        QTest::newRow("empty file") << "empty";
    }
    void badFilesDoNotOpen()
    {
        QFETCH(QString, kind);
        if (onServer()) {
            badTablesDoNotOpen(kind);
            return;
        }
        // A directory of its own, so that the listings taken before and after the open contain
        // nothing from other tests.
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("user.cdb"));
        QString password = kPassword;
        auto fields = UserStore::fields();
        // Both kinds start from a valid permission file and change one thing only. "wrong" asks
        // for the matching fields with another password; "fields" keeps the right password but
        // expects the user fields.
        if (kind == QLatin1String("wrong") || kind == QLatin1String("fields")) {
            QVERIFY(RecordStore::create(file, kPassword, PermissionStore::fields()));
            if (kind == QLatin1String("wrong")) {
                fields = PermissionStore::fields();
                password = QStringLiteral("Tusek");
            }
        } else if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
            // Opening for writing is enough to create the zero-length file of "empty". The file
            // object is closed at the end of this block, so the 8192 garbage bytes are on disk
            // before the size is taken.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("garbage"))
                f.write(QByteArray(8192, '\x5a'));
        }
        // SQLite by default creates a database file that is missing, so a refused open is checked
        // for side effects. For "missing" the listing must stay empty and the size 0, which is
        // what QFileInfo reports for a file that does not exist.
        const QStringList before = filesIn(here.path());
        const qint64 sizeBefore = QFileInfo(file).size();
        RecordStore store(fields);
        QVERIFY(!store.open(file, password));
        QVERIFY(!store.isOpen());
        QCOMPARE(filesIn(here.path()), before);
        QCOMPARE(QFileInfo(file).size(), sizeBefore);
        QVERIFY(!store.addRecord(account(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))));
    }

    void fieldsAndFlags()
    {
        QCOMPARE(int(UserStore::fields().size()), 3);
        const auto fields = PermissionStore::fields();
        QCOMPARE(int(fields.size()), 16);
        QCOMPARE(fields[0].name, PermissionStore::kScheme);
        // Flag index 13 is field index 14, because the scheme name takes index 0. It is the one
        // flag whose label differs from its field name, so the loop below leaves it out of the
        // label comparison.
        QCOMPARE(fields[14].name, QStringLiteral("配件信息"));
        QCOMPARE(PermissionStore::flagLabels()[13], QStringLiteral("配件资料"));
        for (int i = 0; i < PermissionStore::kFlagCount; ++i) {
            QCOMPARE(fields[size_t(i) + 1].name, PermissionStore::flagNames()[size_t(i)]);
            QCOMPARE(fields[size_t(i) + 1].type, RecordStore::FieldType::Logical);
            if (i != 13)
                QCOMPARE(PermissionStore::flagLabels()[size_t(i)], PermissionStore::flagNames()[size_t(i)]);
        }
    }

    void flagsByNameAndPositionAgree()
    {
        const QString file = QStringLiteral("qx.cdb");
        {
            auto store = makeStore(file, PermissionStore::fields());
            QVERIFY(store);
            QVERIFY(store->addRecord(scheme(QStringLiteral("超级用户"), 0)));
            // Sets flags 1, 3, 5, 6, 9, 10, 13 and 15. The pattern reads differently from the
            // other end, so flags stored in reverse order would be caught; the all-clear and
            // all-set records could not show that.
            QVERIFY(store->addRecord(scheme(QStringLiteral("前台"), 0b101001100110101)));
            QVERIFY(store->addRecord(scheme(QStringLiteral("全禁"), 0x7fff)));
        }
        auto store = reopen(file, PermissionStore::fields());
        QVERIFY(store);
        QCOMPARE(store->recordCount(), 3);
        const quint32 masks[] = {0, 0b101001100110101, 0x7fff};
        int r = 0;
        // r follows the current record and picks its mask, so the masks must stand in the order in
        // which the records were added.
        for (store->firstRecord(); !store->isEOF(); store->skipRecords(1), ++r) {
            QCOMPARE(store->readField(1).typeId(), QMetaType::QString);
            for (int n = 1; n <= PermissionStore::kFlagCount; ++n) {
                // Fields are read by position from 1, with the scheme name first, so flag n is
                // field n + 1. For n = 3 that is readField(4), flagNames()[2] and mask bit 2,
                // which is set in the second record.
                const QVariant byPosition = store->readField(n + 1);
                const QVariant byName = store->readField(PermissionStore::flagNames()[size_t(n) - 1]);
                QCOMPARE(byPosition.typeId(), QMetaType::Bool);
                QCOMPARE(byName, byPosition);
                QCOMPARE(byPosition.toBool(), bool(masks[r] & (1u << (n - 1))));
            }
        }
        QCOMPARE(r, 3);
        // The loop ended past the last record, where every read is invalid. Going back to a real
        // record makes the checks below depend on the field alone: positions run from 1 to 16, so
        // 0 and 17 are outside.
        store->firstRecord();
        QVERIFY(!store->readField(0).isValid());
        QVERIFY(!store->readField(17).isValid());
        QVERIFY(!store->readField(QStringLiteral("配件资料")).isValid()); // the label is not a field name
    }

    void badValuesChangeNothing()
    {
        auto store = makeStore(QStringLiteral("bad.cdb"), PermissionStore::fields());
        QVERIFY(store);
        // Mask 1 sets the first flag. The bad records are built from mask 0, so a modify that
        // wrote even part of one could clear this flag, and the read of field 2 below would show
        // it.
        QVERIFY(store->addRecord(scheme(QStringLiteral("A"), 1)));
        QVariantList tooShort = scheme(QStringLiteral("B"), 0);
        // One value short: 15 for 16 fields.
        tooShort.removeLast();
        QVariantList textInFlag = scheme(QStringLiteral("B"), 0);
        // Index 3 is the third flag, a logical field, which must refuse text and not convert it to
        // a bool.
        textInFlag[3] = QStringLiteral("禁止");
        QVariantList missingName = scheme(QStringLiteral("B"), 0);
        // An invalid QVariant, which is not the same as an empty name.
        missingName[0] = QVariant();
        for (const QVariantList& values : {tooShort, textInFlag, missingName}) {
            QVERIFY(!store->addRecord(values));
            QVERIFY(!store->modifyRecord(values));
        }
        QCOMPARE(store->recordCount(), 1);
        store->firstRecord();
        QCOMPARE(store->readField(2).toBool(), true);
        // Opened beside the store that is still open, to check that the stored records are
        // unchanged as well as the ones in memory.
        auto again = reopen(QStringLiteral("bad.cdb"), PermissionStore::fields());
        QCOMPARE(names(*again, PermissionStore::kScheme), QStringLiteral("A"));
    }

    void findRecordScansFromCurrent()
    {
        auto store = makeStore(QStringLiteral("find.cdb"), UserStore::fields());
        QVERIFY(store);
        // The passwords 1 to 4 number the records in store order. Below, reading the password
        // tells which record is current, which the name cannot do with two admins.
        for (const auto& values : {account("admin", "1", "超级用户"), account("王明", "2", "前台"),
                                   account("admin", "3", "前台"), account("Li Hua", "4", "前台")})
            QVERIFY(store->addRecord(values));

        // Two accounts of one name: the first in store order wins.
        store->firstRecord();
        QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("admin")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("1"));

        // Exact comparison: case and blanks count; a failed find after firstRecord leaves the first current.
        for (const QString& value : {QStringLiteral("Admin"), QStringLiteral("admin "), QStringLiteral(" admin"),
                                     QStringLiteral("LiHua"), QStringLiteral("nobody"), QString()}) {
            // Needed in each round, because a find starts at the current record and not at the
            // top.
            store->firstRecord();
            QVERIFY2(!store->findRecord(UserStore::kName, value), qPrintable(value));
            QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("1"));
        }

        // The scan starts at the current record inclusive.
        store->firstRecord();
        store->skipRecords(1);
        // 王明 is the current record and is found without moving. The next find for admin goes on
        // from there and reaches record 3, not the earlier record 1.
        QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("王明")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("2"));
        QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("admin")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("3"));
        // Reading a whole field gives store order and leaves the current record alone.
        QCOMPARE(store->texts(UserStore::kName).join(QLatin1Char(',')), names(*store, UserStore::kName));
        // names() left the store at its end, so start again: admin is record 1, and skipping 2
        // makes record 3 current. texts() must not move it, as the password "3" read below
        // confirms.
        store->firstRecord();
        QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("admin")));
        store->skipRecords(2);
        QCOMPARE(store->texts(UserStore::kScheme), QStringList({QStringLiteral("超级用户"), QStringLiteral("前台"),
                                                                QStringLiteral("前台"), QStringLiteral("前台")}));
        // An unknown field name gives an empty list, and in findRecord below it is a failed find
        // that leaves the current record alone.
        QVERIFY(store->texts(QStringLiteral("账号")).isEmpty());
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("3"));
        // Failing from a later record leaves that record current, even though an earlier one matches.
        QVERIFY(!store->findRecord(UserStore::kName, QStringLiteral("王明")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("3"));
        QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("Li Hua")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("4"));
        QVERIFY(!store->findRecord(QStringLiteral("账号"), QStringLiteral("admin")));
        QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("4"));

        // Record 4 is the last, so one step goes past the end. There, reads are invalid, find,
        // modify and delete fail, and skipping further stays at the end.
        store->skipRecords(1);
        QVERIFY(store->isEOF());
        QVERIFY(!store->readField(1).isValid());
        QVERIFY(!store->findRecord(UserStore::kName, QStringLiteral("admin")));
        QVERIFY(!store->modifyRecord(account("x", "y", "z")));
        QVERIFY(!store->deleteRecord());
        store->skipRecords(5);
        QVERIFY(store->isEOF());
    }

    void emptyStore()
    {
        // Without records firstRecord has nowhere to go and the store is at its end at once.
        // Purging with nothing marked counts as success, so callers need not test for it first.
        auto store = makeStore(QStringLiteral("empty.cdb"), UserStore::fields());
        QVERIFY(store);
        QCOMPARE(store->recordCount(), 0);
        store->firstRecord();
        QVERIFY(store->isEOF());
        QVERIFY(!store->findRecord(UserStore::kName, QStringLiteral("admin")));
        QVERIFY(store->purgeDeleted());
    }

    void deleteAndPurgeSurviveReopen()
    {
        const QString file = QStringLiteral("del.cdb");
        {
            auto store = makeStore(file, PermissionStore::fields());
            QVERIFY(store);
            // 前台 occurs twice with another record between, so deleteRecords has to mark every
            // match and not stop at the first.
            for (const char* name : {"超级用户", "前台", "技师", "前台", "库管"})
                QVERIFY(store->addRecord(scheme(QString::fromUtf8(name), 3)));
            QVERIFY(store->deleteRecords(PermissionStore::kScheme, QStringLiteral("前台")));
            QCOMPARE(store->recordCount(), 5); // marks only, until purged
            QVERIFY(store->purgeDeleted());
            QCOMPARE(names(*store, PermissionStore::kScheme), QStringLiteral("超级用户,技师,库管"));

            // deleteRecord marks the current record; after the purge the next one is current.
            store->firstRecord();
            QVERIFY(store->findRecord(PermissionStore::kScheme, QStringLiteral("技师")));
            QVERIFY(store->deleteRecord());
            QVERIFY(store->purgeDeleted());
            QCOMPARE(store->readField(1).toString(), QStringLiteral("库管"));
            // Added after a purge, the new record goes to the end of the order and does not fill
            // the place of a deleted one; the names read after reopening rely on this.
            QVERIFY(store->addRecord(scheme(QStringLiteral("新方案"), 0)));
        }
        auto store = reopen(file, PermissionStore::fields());
        QVERIFY(store);
        QCOMPARE(names(*store, PermissionStore::kScheme), QStringLiteral("超级用户,库管,新方案"));
    }

    void modifyPersists()
    {
        const QString file = QStringLiteral("mod.cdb");
        {
            auto store = makeStore(file, UserStore::fields());
            QVERIFY(store);
            QVERIFY(store->addRecord(account("admin", "old", "超级用户")));
            QVERIFY(store->addRecord(account("张三", "pw", "前台")));
            store->firstRecord();
            QVERIFY(store->findRecord(UserStore::kName, QStringLiteral("张三")));
            // The blank at the end of the password is deliberate: text must be stored untrimmed,
            // both in memory and after reopening.
            QVERIFY(store->modifyRecord(account("张三", "new pw ", "技师")));
            QCOMPARE(store->readField(UserStore::kPassword).toString(), QStringLiteral("new pw "));
        }
        auto store = reopen(file, UserStore::fields());
        QVERIFY(store);
        // Opening made the first record current, so one step reaches 张三.
        store->skipRecords(1);
        QCOMPARE(store->readField(1).toString(), QStringLiteral("张三"));
        QCOMPARE(store->readField(2).toString(), QStringLiteral("new pw "));
        QCOMPARE(store->readField(3).toString(), QStringLiteral("技师"));
        // The record that was not modified must keep its old password.
        store->firstRecord();
        QCOMPARE(store->readField(2).toString(), QStringLiteral("old"));
    }

    void failedWriteChangesNothing()
    {
        const QString file = QStringLiteral("locked.cdb");
        auto store = makeStore(file, UserStore::fields());
        QVERIFY(store);
        QVERIFY(store->addRecord(account("admin", "1", "超级用户")));
        QVERIFY(store->addRecord(account("张三", "2", "前台")));

        // Another connection holding the write lock (on the server: a trigger refusing every change)
        // makes every write of ours fail.
        SqlCipherFile blocker;
        PgConnection refuser;
        // The trigger fires before each row is written, and its exception aborts the statement, so
        // the table stays readable while every change to it fails. %1 is replaced by the table
        // name of the store.
        const QString refusing = QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$;"
                                                "CREATE TRIGGER refuse BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                                                "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                     .arg(table(file));
        if (onServer()) {
            QVERIFY(refuser.open(shop_.server()));
            QVERIFY(refuser.executeScript(refusing));
        } else {
            QVERIFY(blocker.open(path(file), kPassword));
            // IMMEDIATE takes the write lock at once. A plain BEGIN would take it only at the
            // first write, and the store could still write.
            QVERIFY(blocker.exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        QVERIFY(!store->addRecord(account("李四", "3", "前台")));
        // The refused record must not appear in memory either, or the store would show something
        // that storage does not hold.
        QCOMPARE(store->recordCount(), 2);
        store->firstRecord();
        QVERIFY(!store->modifyRecord(account("root", "9", "前台")));
        QCOMPARE(store->readField(1).toString(), QStringLiteral("admin"));
        // Marking succeeds despite the block, because marks are kept in memory only. The purge is
        // what writes; it fails, and both records stay.
        QVERIFY(store->deleteRecords(UserStore::kName, QStringLiteral("张三")));
        QVERIFY(!store->purgeDeleted());
        QCOMPARE(store->recordCount(), 2);
        if (onServer()) {
            QVERIFY(refuser.executeScript(QStringLiteral("DROP TRIGGER refuse ON %1").arg(table(file))));
        } else {
            // Ends the transaction and with it the write lock, so the store can write again.
            QVERIFY(blocker.exec(QStringLiteral("ROLLBACK")));
            blocker.close();
        }

        // The marks kept in memory are purged once the file can be written again.
        QVERIFY(store->purgeDeleted());
        QVERIFY(store->addRecord(account("李四", "3", "前台")));
        QCOMPARE(names(*store, UserStore::kName), QStringLiteral("admin,李四"));
        // Closes the store first, so that the names below come from a new open of what was
        // written.
        store.reset();
        auto again = reopen(file, UserStore::fields());
        QCOMPARE(names(*again, UserStore::kName), QStringLiteral("admin,李四"));
    }

    void registry()
    {
        if (onServer()) {
            serverRegistry();
            return;
        }
        // Two files with different field lists, so opening one under the alias of the other has to
        // fail on the fields.
        const QString userFile = path(QStringLiteral("reg-user.cdb"));
        const QString qxFile = path(QStringLiteral("reg-qx.cdb"));
        QVERIFY(RecordStore::create(userFile, kPassword, UserStore::fields()));
        QVERIFY(RecordStore::create(qxFile, kPassword, PermissionStore::fields()));

        StoreRegistry stores;
        QVERIFY(!stores.users());
        QVERIFY(!stores.openStore(userFile, QStringLiteral("other"), kPassword)); // no field list for it
        QVERIFY(!stores.openStore(userFile, PermissionStore::kAlias, kPassword)); // fields do not match
        QVERIFY(stores.openStore(userFile, UserStore::kAlias, kPassword));
        QVERIFY(stores.openStore(qxFile, PermissionStore::kAlias, kPassword));
        QVERIFY(!stores.store(QStringLiteral("other")));

        QVERIFY(stores.users()->addRecord(account("admin", "x", "超级用户")));
        // The record just added belongs to the users store alone; the lookup by alias and the
        // users() shortcut must lead to the same store.
        QCOMPARE(stores.schemes()->recordCount(), 0);
        QCOMPARE(stores.store(UserStore::kAlias)->recordCount(), 1);

        // A failed reopen keeps the open store; a good one replaces it with the first record current.
        RecordStore* before = stores.store(UserStore::kAlias);
        QVERIFY(!stores.openStore(userFile, UserStore::kAlias, QStringLiteral("wrong")));
        QCOMPARE(stores.store(UserStore::kAlias), before);
        QVERIFY(stores.openStore(userFile, UserStore::kAlias, kPassword));
        QVERIFY(stores.isOpen(UserStore::kAlias));
        // Read without firstRecord on purpose, to check the position after the reopen.
        QCOMPARE(stores.store(UserStore::kAlias)->readField(UserStore::kName).toString(), QStringLiteral("admin"));

        // Closing around a restore, and opening again.
        stores.closeStore(PermissionStore::kAlias);
        // Closing one alias makes its accessor return null and leaves the other store open.
        QVERIFY(!stores.isOpen(PermissionStore::kAlias));
        QVERIFY(!stores.schemes());
        QVERIFY(stores.isOpen(UserStore::kAlias));
        stores.closeAllStores();
        QVERIFY(!stores.isOpen(UserStore::kAlias));
        QVERIFY(stores.openStore(qxFile, PermissionStore::kAlias, kPassword));
        QVERIFY(stores.schemes());
        QCOMPARE(int(stores.schemes()->fields().size()), 16);
    }

    void passwordHash()
    {
        const QString hashed = PasswordHash::hash(QStringLiteral("修理 pass1"));
        // Fixes the Argon2 variant and version but stops before the memory cost, so the cost can
        // change without breaking this check.
        QVERIFY(hashed.startsWith(QLatin1String("$argon2id$v=19$m=")));
        QVERIFY(PasswordHash::isHash(hashed));
        QVERIFY(hashed != PasswordHash::hash(QStringLiteral("修理 pass1"))); // salted
        QVERIFY(PasswordHash::verify(QStringLiteral("修理 pass1"), hashed));
        // Near misses of the right password: a blank added after or before, other case, the inner
        // blank left out, and no password at all. Nothing may be trimmed or folded before hashing.
        for (const QString& wrong : {QStringLiteral("修理 pass1 "), QStringLiteral(" 修理 pass1"),
                                     QStringLiteral("修理 PASS1"), QStringLiteral("修理pass1"), QString()})
            QVERIFY2(!PasswordHash::verify(wrong, hashed), qPrintable(wrong));
        // Cutting 4 characters off the end damages the hash. Verification must then fail, also for
        // an empty password.
        QVERIFY(!PasswordHash::verify(QString(), hashed.left(hashed.size() - 4)));
    }

    // Stored passwords that are not hashes are compared as plain text, exactly: blanks, case and
    // length count. An empty stored password accepts only an empty one typed.
    void plainPasswords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "abc123"
                              << "abc123" << true;
        QTest::newRow("chinese") << "密码"
                                 << "密码" << true;
        QTest::newRow("empty stored, empty typed") << ""
                                                   << "" << true;
        QTest::newRow("trailing blank") << "abc123 "
                                        << "abc123" << false;
        QTest::newRow("stored blank") << "abc123"
                                      << "abc123 " << false;
        QTest::newRow("case") << "ABC123"
                              << "abc123" << false;
        QTest::newRow("prefix") << "abc"
                                << "abc123" << false;
        QTest::newRow("empty typed") << ""
                                     << "abc123" << false;
        // Only the argon2id form counts as a hash. This argon2i text is therefore an ordinary
        // password, accepted when the same text is typed.
        QTest::newRow("other argon2 form is plain") << "$argon2i$v=19$x"
                                                    << "$argon2i$v=19$x" << true;
    }
    void plainPasswords()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        // Checked first, so that each row is known to take the plain comparison and not the hash
        // path.
        QVERIFY(!PasswordHash::isHash(stored));
        QCOMPARE(PasswordHash::verify(typed, stored), accepted);
    }

    void generatedPasswords()
    {
        const QString first = PasswordHash::generate();
        QCOMPARE(first.size(), 12);
        // Letters and digits only, without 0, O, 1, l and I, which are easily confused when a
        // password is read out or copied by hand.
        for (const QChar c : first)
            QVERIFY2(c.isLetterOrNumber() && !QStringLiteral("0O1lI").contains(c), qPrintable(first));
        QVERIFY(first != PasswordHash::generate());
        QVERIFY(PasswordHash::verify(first, PasswordHash::hash(first)));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StoresTest)
#include "tst_stores.moc"
