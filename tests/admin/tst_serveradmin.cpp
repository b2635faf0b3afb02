// The admin tool's everyday commands on a shop of the PostgreSQL test server: check naming numbers
// held twice, passwd on the accounts table, document from the server's jobs.
#include "data/PgSchema.h"
#include "data/SchemaKeys.h"
#include "data/SchemaSteps.h"
#include "kit/PdfText.h"
#include "kit/ScriptedPrompts.h"
#include "kit/ServerShopKit.h"
#include "kit/TestDatabase.h"
#include "kit/Widgets.h"
#include "shell/Program.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Every shop made by demoShop starts with this password, and passwdAndDocument then sets a
// different one, so a sign-in there proves the change.
const QString kAdminPassword = QStringLiteral("Admin-pass-9");

ToolRun runAdmin(const QStringList& arguments) { return runTool(QStringLiteral(QINGHE_ADMIN_TOOL), arguments); }

} // namespace

// Each test makes a shop of its own on a fresh database, so one can drop indexes and another
// change a password without disturbing each other.
class ServerAdminTest : public QObject {
    Q_OBJECT

    ServerDatabases databases_;
    QTemporaryDir dir_;
    // Held by the class because a failing QVERIFY returns from the test at once; cleanup still
    // runs then and ends the programs in order.
    std::vector<std::unique_ptr<Program>> programs_;

    // Writes the secret as one UTF-8 line readable by its owner only. A second call with the same
    // name overwrites the file, and closing it on return flushes the line before the tool starts.
    QString secretFile(const QString& name, const QString& secret)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(secret.toUtf8() + '\n');
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A new demo shop on a database of its own; the folder, or empty when server-init failed.
    QString demoShop(const QString& folder, QString* database)
    {
        *database = databases_.fresh();
        const QString dir = dir_.filePath(folder);
        return makeServerShop(QStringLiteral(QINGHE_ADMIN_TOOL), dir, *database, kAdminPassword, true) ? dir
                                                                                                       : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A skip in initTestCase leaves out all the tests, so it comes before databases_.open(),
        // whose failure would count as a failed run.
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(databases_.open());
    }

    void cleanup()
    {
        // Windows go before the programs they were opened by.
        deleteTopLevelWindows();
        programs_.clear();
    }

    // A shop from before the unique keys, with a job number held twice: check names it as it does on
    // the file, and the shop stays sound.
    void checkNamesNumbersHeldTwice()
    {
        QString database;
        const QString dir = demoShop(QStringLiteral("keys"), &database);
        QVERIFY(!dir.isEmpty());
        // The untouched shop must give no warning, so that the one expected later can only come
        // from the duplicate.
        ToolRun check = runAdmin({QStringLiteral("check"), dir});
        QCOMPARE(check.code, 0);
        QVERIFY2(!check.output.contains(QStringLiteral("警告")), qPrintable(check.output));

        const auto keys = std::find_if(schemaSteps().begin(), schemaSteps().end(),
                                       [](const SchemaStep& step) { return step.addsUniqueKeys; });
        QVERIFY(keys != schemaSteps().end());
        PgConnection pg;
        QVERIFY(pg.open(serverDatabase(database)));
        // The version is the index of the step plus one: a step at index 4 gives version 5. With
        // the indexes dropped as well, the shop stands as it did before that step.
        QString undo = QStringLiteral("UPDATE %1 SET version = %2")
                           .arg(PgSchema::versionTable)
                           .arg(int(keys - schemaSteps().begin()) + 1);
        for (const UniqueKey& key : uniqueKeys())
            undo += QStringLiteral(";DROP INDEX IF EXISTS %1").arg(key.index);
        QVERIFY2(pg.executeScript(undo), qPrintable(pg.errorText()));
        // Copies the lowest number, which the server accepts only because the unique index is
        // gone. ExactlyOne makes an empty table fail here instead of leaving nothing duplicated.
        QVERIFY(
            pg.write(QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) select 业务编号, '重复', 1 "
                                    "from 维修业务 order by 业务编号 limit 1"),
                     {}, Rows::ExactlyOne));
        const QString number = pg.query(QStringLiteral("select min(业务编号) from 维修业务")).readFirstColumn();

        check = runAdmin({QStringLiteral("check"), dir});
        // Duplicates are a warning and not an error, so the exit code stays 0.
        QCOMPARE(check.code, 0);
        QVERIFY2(check.output.contains(QStringLiteral("中有重复的编号")), qPrintable(check.output));
        QVERIFY2(check.output.contains(QStringLiteral("维修业务 的 业务编号 %1 有 2 条").arg(number)),
                 qPrintable(check.output));
    }

    // passwd writes the account's row on the server, and the program signs in with the new password;
    // document writes a job's paper from the server's rows.
    void passwdAndDocument()
    {
        QString database;
        const QString dir = demoShop(QStringLiteral("passwd"), &database);
        QVERIFY(!dir.isEmpty());
        const QString newPassword = QStringLiteral("Changed-pass-4");
        ToolRun run = runAdmin({QStringLiteral("passwd"), dir, QStringLiteral("admin"),
                                QStringLiteral("--password-file"), secretFile(QStringLiteral("new.pw"), newPassword)});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        // Only the user name differs from the run that succeeded, so the refusal is about the
        // account.
        run = runAdmin({QStringLiteral("passwd"), dir, QStringLiteral("nobody"), QStringLiteral("--password-file"),
                        secretFile(QStringLiteral("new.pw"), newPassword)});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("没有这个用户")), qPrintable(run.output));

        programs_.push_back(std::make_unique<Program>(dir));
        programs_.back()->setPrompts(std::make_unique<ScriptedPrompts>());
        QVERIFY(signIn(*programs_.back(), newPassword));

        PgConnection pg;
        QVERIFY(pg.open(serverDatabase(database)));
        const RecordCursor job =
            pg.query(QStringLiteral("select 业务编号, 客户名称 from 维修业务 order by 业务编号 limit 1"));
        QVERIFY(!job.isEOF());
        const QString pdf = dir_.filePath(QStringLiteral("yh.pdf"));
        run = runAdmin({QStringLiteral("document"), dir, QStringLiteral("yh"), job.readText(0), pdf});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList words;
        for (const PdfWord& word : pdfWords(file.readAll()))
            words << word.text;
        // Joined without spaces because a PDF may hold a name in several pieces; the spaced form
        // is for the failure message.
        QVERIFY2(words.join(QString()).contains(job.readText(1)), qPrintable(words.join(u' ')));
        QVERIFY(!run.output.contains(kRolePassword));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(ServerAdminTest)
#include "tst_serveradmin.moc"
