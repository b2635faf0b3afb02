// The shop's session: the database and the stores closed around work that needs the files to itself,
// and opened again after it, with what kept them closed reported the way the windows word it.

#include "data/DataFailure.h"
#include "data/ShopSession.h"
#include "data/UserStore.h"
#include "kit/Files.h"
#include "kit/TestInstallation.h"

#include <QFile>
#include <QTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Fallback wording handed to openFailureMessage. The missing-database row expects it back, while
// the keys and damaged rows pass the same fallback and still expect the text of failureMessage.
const QString kOtherwise = QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！");

// Bundles the three open flags into one value, so a single QCOMPARE checks them together and a
// mismatch prints them side by side.
struct OpenState {
    bool database = false;
    bool accounts = false;
    bool schemes = false;
    // QCOMPARE needs an equality operator. A defaulted one leaves the struct an aggregate, so the
    // tests can still write OpenState{false, true, true}.
    bool operator==(const OpenState&) const = default;
};

// Asks the session anew on each call, so the same helper serves inside the work, while things are
// closed, and after it.
OpenState openState(ShopSession& session)
{
    return {session.database().isOpen(), session.stores().isOpen(UserStore::kAlias),
            session.stores().isOpen(PermissionStore::kAlias)};
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialization when it has to print a mismatch. It must be in namespace
// QTest and visible before the first comparison of an OpenState.
template <> char* toString(const OpenState& state)
{
    // QtTest frees the returned text with delete[], so it has to be a heap copy; a pointer into
    // the temporary QByteArray would dangle.
    return qstrdup(QByteArray("database ") + (state.database ? "open" : "closed") + ", accounts " +
                   (state.accounts ? "open" : "closed") + ", schemes " + (state.schemes ? "open" : "closed"));
}
} // namespace QTest

class SessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closesAroundWorkAndOpensAgain_data()
    {
        // The enum travels as an int column and is cast back at the call of whileClosed, which
        // spares it a metatype registration.
        QTest::addColumn<int>("closing");
        QTest::addColumn<bool>("storesClosed");
        QTest::newRow("backup, restore") << int(ShopSession::Closing::Everything) << true;
        QTest::newRow("compaction") << int(ShopSession::Closing::DatabaseOnly) << false;
    }
    void closesAroundWorkAndOpensAgain()
    {
        QFETCH(int, closing);
        QFETCH(bool, storesClosed);
        TestInstallation inst;
        QVERIFY(inst.isValid());
        ShopSession session(inst.dir());
        int storesOpened = 0;
        // Set before openStores, so the first opening is counted too and the count stands at 1
        // before anything is closed.
        session.setStoresOpenedHook([&](StoreRegistry&) { ++storesOpened; });
        QVERIFY(session.openStores() && session.openDatabase());
        QCOMPARE(storesOpened, 1);

        OpenState during;
        const bool reopened = session.whileClosed(ShopSession::Closing(closing), [&] { during = openState(session); });
        QVERIFY(reopened);
        // With storesClosed true this expects {false, false, false}, with false {false, true,
        // true}: compaction closes the database but leaves both stores open. The outer parentheses
        // keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(during, (OpenState{false, !storesClosed, !storesClosed}));
        QCOMPARE(openState(session), (OpenState{true, true, true}));
        // Stores that were opened again get the same first work as at a start.
        QCOMPARE(storesOpened, storesClosed ? 2 : 1);
        // Running a query shows that the reopened database really answers, beyond what isOpen
        // reports.
        QCOMPARE(session.database().query(QStringLiteral("select count(*) from 维修业务")).readFirstColumn(),
                 QStringLiteral("0"));
        QCOMPARE(session.openFailure(), DataFailure::None);
    }

    void reportsWhatKeptTheDatabaseClosed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("keys file gone") << QStringLiteral("keys") << int(DataFailure::KeysMissing)
                                        << failureMessage(DataFailure::KeysMissing);
        QTest::newRow("database damaged")
            << QStringLiteral("damaged") << int(DataFailure::Damaged) << failureMessage(DataFailure::Damaged);
        QTest::newRow("database gone") << QStringLiteral("gone") << int(DataFailure::Io) << kOtherwise;
    }
    // The work left the files so that the database does not open again: the session says so and why,
    // in the words the windows show.
    void reportsWhatKeptTheDatabaseClosed()
    {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        QFETCH(QString, message);
        TestInstallation inst;
        QVERIFY(inst.isValid());
        ShopSession session(inst.dir());
        QVERIFY(session.openStores() && session.openDatabase());
        const ShopFolder& shop = session.folder();

        // Closing everything first means the work changes files the session no longer holds open.
        const bool reopened = session.whileClosed(ShopSession::Closing::Everything, [&] {
            if (fault == QLatin1String("keys"))
                QFile::remove(shop.keysFile());
            else if (fault == QLatin1String("damaged"))
                writeFile(shop.databaseFile(), "x");
            else
                QFile::remove(shop.databaseFile());
        });
        QVERIFY(!reopened);
        QVERIFY(!session.database().isOpen());
        QCOMPARE(int(session.openFailure()), failure);
        // Only the beginning is compared, so the message may carry further detail after the
        // expected words.
        QVERIFY2(session.openFailureMessage(kOtherwise).startsWith(message),
                 qPrintable(session.openFailureMessage(kOtherwise)));
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
