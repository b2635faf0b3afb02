// Secret files given to the admin tool (passwd, rekey, init): one line of UTF-8, read bounded, or
// refused with a message and exit code 1, leaving the shop as it was.
#include "admin/AdminTool.h"
#include "admin/SecretFile.h"
#include "data/Gb18030.h"
#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"
#include "kit/Files.h"
#include "kit/TestInstallation.h"

#include <QDir>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Runs admin commands in the test's own process, then judges them by exit code and by what is left
// in the shop's files. Each row of passwordFiles_data goes through passwordFiles with a
// TestInstallation of its own, so no row meets a password set by another. The stored hash, read
// from the account store and not from the command's output, shows whether passwd wrote.
// endlessDeviceIsRefused gives a source without an end to three commands and then to
// SecretFile::read itself. The program name goes in front of the arguments, as in argv.
int admin(const QStringList& args) { return runAdminTool(QStringList{QStringLiteral("qinghe-admin")} + args); }

QByteArray gb18030(const QString& text) { return toGb18030(text); }

} // namespace

class SecretFileTest : public QObject {
    Q_OBJECT

    QString storedHash(const TestInstallation& shop)
    {
        // Opens the store anew on each call, so a hash read after passwd comes from the file and
        // not from an earlier connection.
        RecordStore users(UserStore::fields());
        if (!users.open(shop.folder().accountsFile(), InstallationKeys::load(shop.dir())->store) ||
            !users.findRecord(UserStore::kName, QStringLiteral("admin")))
            return QStringLiteral("(admin not found)");
        return users.readField(UserStore::kPassword).toString();
    }

private Q_SLOTS:
    void passwordFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("password"); // empty: refused
        QTest::newRow("UTF-8 line") << QByteArray("密码123\n") << QStringLiteral("密码123");
        QTest::newRow("no line end") << QByteArray("pass word") << QStringLiteral("pass word");
        QTest::newRow("CR LF and a byte-order mark") << QByteArray("\xEF\xBB\xBFpw9\r\n") << QStringLiteral("pw9");
        // This row and the one with 65 letters stand on both sides of the limit: 64 pass, 65 are
        // refused.
        QTest::newRow("64 characters") << QByteArray(64, 'k') << QString(64, QLatin1Char('k'));
        // The text of the first row in other bytes: it is refused, not converted.
        QTest::newRow("GB18030") << gb18030(QStringLiteral("密码123\n")) << QString();
        QTest::newRow("random bytes") << QByteArray::fromHex("9f3c00e1ff7a80c3") << QString();
        QTest::newRow("two lines") << QByteArray("first\nsecond\n") << QString();
        QTest::newRow("empty") << QByteArray("\n") << QString();
        QTest::newRow("65 characters") << QByteArray(65, 'k') << QString();
        QTest::newRow("larger than a secret") << QByteArray(4096, 'k') << QString();
    }
    void passwordFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        TestInstallation shop;
        const QString file = shop.path(QStringLiteral("secret.txt"));
        writeFile(file, content);
        const QString before = storedHash(shop);
        const int code = admin({"passwd", shop.dir(), "admin", "--password-file", file});
        if (password.isEmpty()) {
            QCOMPARE(code, 1);
            QCOMPARE(storedHash(shop), before);
        } else {
            QCOMPARE(code, 0);
            QVERIFY(PasswordHash::verify(password, storedHash(shop)));
        }
    }

    // A device that never ends is cut off at the limit, for every command that reads a secret.
    void endlessDeviceIsRefused()
    {
        TestInstallation shop;
        const QString zero = QStringLiteral("/dev/zero");
        const QByteArray keys = fileBytes(shop.path(QStringLiteral("keys.ini")));
        QCOMPARE(admin({"passwd", shop.dir(), "admin", "--password-file", zero}), 1);
        // Both key options name the device, and keys.ini must keep its bytes, since new keys
        // without re-encrypted data would lock the shop.
        QCOMPARE(admin({"rekey", shop.dir(), "--database-key-file", zero, "--store-key-file", zero}), 1);
        QCOMPARE(fileBytes(shop.path(QStringLiteral("keys.ini"))), keys);
        const QString fresh = QDir(shop.dir()).filePath(QStringLiteral("fresh"));
        QCOMPARE(admin({"init", fresh, "--admin-password-file", zero}), 1);
        // The refusal has to come before init makes the data folder.
        QVERIFY(!QDir(fresh).exists(QStringLiteral("data")));
        // Exit code 1 fits other failures too; the outcome shows that length was the reason.
        QCOMPARE(SecretFile::read(zero).outcome, SecretFile::Outcome::TooLong);
    }
};

QTEST_MAIN(SecretFileTest)
#include "tst_secretfile.moc"
