// The administration tool as a shop's administrator uses it: init, check, backup, restore, rekey.
#include "admin/AdminTool.h"
#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/InstallationLock.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/UserStore.h"
#include "kit/Files.h"
#include "kit/PdfText.h"

#include <minizip/zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Puts a program name in front of the arguments, since runAdminTool takes the whole command line,
// and runs the command inside the test process. That is why the umask set by a test and a lock
// held by a test affect the command; tests that need separate output streams or environment start
// the real program with QProcess instead.
int admin(const QStringList& args) { return runAdminTool(QStringList{QStringLiteral("qinghe-admin")} + args); }

// An archive whose entries try to land outside the data folder.
void writeHostileArchive(const QString& path)
{
    // The first entry has an ordinary name, so a refusal has to come from the other two. Seen from
    // the data folder, "../x" would land at shop/x and the third entry is an absolute path;
    // backupAndRestoreKeepDataWhole looks in both places afterwards.
    writeZip(path, {{"db.cdb", "junk"}, {"../x", "junk"}, {"/tmp/qinghe-abs", "junk"}});
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share the one shop under root_.
// Later slots rely on earlier ones: backupAndRestoreKeepDataWhole leaves shop.bfd for
// restoreOfAnotherShopTakesItsKeysFile, which uses it to bring back the demo data whose 30 jobs
// rekeyReencryptsEveryFile counts. A slot that changes the shop therefore has to put it back, and
// moving a slot can break those after it.
class AdminTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    // Only builds the path. The folder itself comes into being when initTestCase runs init, and
    // everything goes away with root_.
    QString shop() const { return root_.filePath(QStringLiteral("shop")); }

private Q_SLOTS:
    // Creates the demo shop that the other slots work on. If it fails, Qt Test runs none of them.
    void initTestCase()
    {
        // This file stays in root_ and is used again by the command line tests. It ends in a
        // newline, while initCreatesAnEncryptedInstallation verifies the password without one, so
        // init has to drop the line end.
        const QString passwordFile = root_.filePath(QStringLiteral("pw.txt"));
        writeFile(passwordFile, "s3cret pass\n");
        // The modes are set explicitly, whatever the umask.
        const mode_t umaskBefore = ::umask(0);
        // With a umask of 0 nothing is masked away, so the modes found by the next slot are those
        // the tool asked for. The umask belongs to the whole process, and it is put back before
        // the comparison because a failing QCOMPARE returns from the function at once.
        const int made = admin({"init", shop(), "--demo", "--admin-password-file", passwordFile});
        ::umask(umaskBefore);
        QCOMPARE(made, 0);
    }

    void newInstallationIsPrivateWithItsOwnKeys()
    {
        // Gives the permission bits, including setuid, setgid and sticky, or -1 when stat fails.
        // As -1 equals no expected mode, a missing file fails the comparison instead of passing
        // unnoticed.
        const auto mode = [this](const char* path) {
            struct stat st {};
            return ::stat(QFile::encodeName(QDir(shop()).filePath(QString::fromUtf8(path))).constData(), &st) == 0
                       ? int(st.st_mode & 07777)
                       : -1;
        };
        for (const char* folder : {"data", "beifen"})
            QVERIFY2(mode(folder) == 0700, folder);
        for (const char* file : {"keys.ini", "data/db.cdb", "data/user.cdb", "data/QX.cdb"})
            QVERIFY2(mode(file) == 0600, file);
        const InstallationKeys keys = InstallationKeys::load(shop()).value();
        QVERIFY(!keys.isDefault());
        // Each key is compared with its default separately, so replacing just one of them is not
        // enough, and the two must also differ from each other.
        QVERIFY(keys.database != InstallationKeys().database && keys.store != InstallationKeys().store);
        QVERIFY(keys.database != keys.store);

        const QString archive = QDir(shop()).filePath(QStringLiteral("beifen/first.bfd"));
        // Backup creates files of its own, the archive and the log, so it gets the same treatment
        // as init: umask 0 during the command, restored before anything can return.
        const mode_t umaskBefore = ::umask(0);
        const int backedUp = admin({"backup", shop(), archive});
        ::umask(umaskBefore);
        QCOMPARE(backedUp, 0);
        QCOMPARE(mode("beifen/first.bfd"), 0600);
        QCOMPARE(mode("备份日志.TXT"), 0600);
        QStringList warnings;
        QString report;
        QVERIFY(checkInstallation(shop(), &report, &warnings));
        // Comparing with an empty list, not just testing for emptiness, makes a failure print what
        // differed.
        QCOMPARE(warnings, QStringList());
        QVERIFY(QFile::remove(archive));
    }

    void checkWarnsOfSharedKeysAndOpenFiles()
    {
        // A shop of its own, because the default keys and the loosened mode must not reach the
        // shared one.
        QTemporaryDir other;
        const QString dir = other.filePath(QStringLiteral("shop"));
        QCOMPARE(admin({"init", dir, "--default-keys"}), 0);
        QVERIFY(InstallationKeys::load(dir)->isDefault());
        // 0644 adds read access for group and others to the 0600 that init gives, which is the one
        // thing wrong with the files here.
        QVERIFY(::chmod(QFile::encodeName(dir + QStringLiteral("/data/db.cdb")).constData(), 0644) == 0);
        QStringList warnings;
        QString report;
        QVERIFY(checkInstallation(dir, &report, &warnings));
        // The count comes first because the lines below index the list; with fewer than two
        // warnings the test stops here. The order is fixed as well: the keys warning, then the
        // file with its octal mode.
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings[0].contains(QStringLiteral("默认密钥")));
        QVERIFY2(warnings[1].contains(QStringLiteral("data/db.cdb")) && warnings[1].contains(QStringLiteral("644")),
                 qPrintable(warnings[1]));
        // Warnings alone leave the exit status at 0; checkFindsDamage shows the nonzero case.
        QCOMPARE(admin({"check", dir}), 0);
    }

    void initCreatesAnEncryptedInstallation()
    {
        // An unencrypted SQLite database begins with this text, so its absence shows that the
        // header is encrypted too.
        for (const char* file : {"data/db.cdb", "data/user.cdb", "data/QX.cdb"})
            QVERIFY(!fileBytes(QDir(shop()).filePath(QString::fromUtf8(file))).startsWith("SQLite format 3"));
        const QFile::Permissions keysMode = QFile::permissions(QDir(shop()).filePath(QStringLiteral("keys.ini")));
        QVERIFY(keysMode.testFlag(QFile::ReadOwner));
        // Tests only group and others. Qt may also report the separate "User" flags for whoever
        // runs the test, and these are left out of the mask on purpose.
        QVERIFY(!(keysMode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));

        RecordStore users(UserStore::fields());
        const InstallationKeys keys = InstallationKeys::load(shop()).value();
        // The accounts file opens with the store key, while db.cdb below needs the database key.
        // Mixing up the two makes open fail.
        QVERIFY(users.open(ShopFolder(shop()).accountsFile(), keys.store));
        // findRecord has to succeed before the reads below, since readField names only a field and
        // takes it from the record found.
        QVERIFY(users.findRecord(UserStore::kName, QStringLiteral("admin")));
        const QString stored = users.readField(UserStore::kPassword).toString();
        // The stored value names its algorithm in its prefix and is not the password itself, so it
        // can only be tested through PasswordHash::verify, not by comparing strings.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(PasswordHash::verify(QStringLiteral("s3cret pass"), stored));
        QCOMPARE(users.readField(UserStore::kScheme).toString(), PermissionStore::kSuperScheme);

        ShopDatabase db;
        QVERIFY(db.open(QDir(shop()).filePath(QStringLiteral("data/db.cdb")), keys.database));
        QCOMPARE(db.query(QStringLiteral("select count(*) from 维修业务")).readFirstColumn(), QStringLiteral("30"));
        // The 30 demo jobs must cover each status from 0 to 4 with at least one job; how many fall
        // to each is left open.
        for (int status = 0; status <= 4; ++status)
            QVERIFY(
                db.query(QStringLiteral("select count(*) from 维修业务 where 维修状态=?"), {status}).value(0).toInt() >
                0);
        // At least one demo part has to be below its warning level, that is with 警戒线 greater than
        // 数量.
        QVERIFY(db.query(QStringLiteral("select count(*) from 配件管理 where 警戒线>数量")).value(0).toInt() > 0);
    }

    void initInstallsThePrintTemplates()
    {
        for (const QString& name : {QStringLiteral("qj.grd"), QStringLiteral("yh.grd"), QStringLiteral("pg.grd")}) {
            const QString installed = QDir(shop()).filePath(name);
            // Compares byte for byte with the source templates, whose folder is compiled in as
            // QINGHE_TEMPLATES.
            QCOMPARE(fileBytes(installed), fileBytes(QStringLiteral(QINGHE_TEMPLATES "/") + name));
            // On Unix Qt reports the current user's rights a second time as ReadUser and
            // WriteUser. For a 0600 file owned by the tester that gives 0x6600; masking those two
            // flags leaves 0x6000, which is ReadOwner with WriteOwner.
            QCOMPARE(QFile::permissions(installed) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    // The document command as a script runs it: the tool's own program, without a display.
    void documentWritesAPdfOrNothing()
    {
        // Returns the exit code, or -1 if the tool did not start, crashed or ran for more than a
        // minute, so none of these can pass for the expected 0 or 1. Both display variables are
        // removed because the tester's desktop session would otherwise supply what a script does
        // not have.
        const auto run = [this](const QStringList& args) {
            QProcess tool;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), QStringList{QStringLiteral("document"), shop()} + args);
            if (!tool.waitForFinished(60000))
                return -1;
            return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        };
        const QString voucher = root_.filePath(QStringLiteral("voucher.pdf"));
        // The job is given by its bare number, 3, and the page must show it as YW-3. The printed
        // form is not accepted as an argument, as the refusals below show.
        QCOMPARE(run({QStringLiteral("qj"), QStringLiteral("3"), voucher}), 0);
        QVERIFY(fileBytes(voucher).startsWith("%PDF"));
        bool found = false;
        for (const testkit::PdfWord& word : testkit::pdfWords(fileBytes(voucher)))
            found = found || word.text == QStringLiteral("YW-3");
        QVERIFY(found);

        // Refused with exit 1, and no file: an unknown job, a number that is not one, an unknown
        // document, a missing template.
        const QString yh = QDir(shop()).filePath(QStringLiteral("yh.grd"));
        // Moved aside only for the last case in the list, "yh 3", which is otherwise valid. The
        // other cases fail for reasons of their own.
        QVERIFY(QFile::rename(yh, yh + QStringLiteral(".away")));
        const QString refused = root_.filePath(QStringLiteral("refused.pdf"));
        for (const QStringList& args : {QStringList{"qj", "999"}, QStringList{"qj", "3 or 1=1"},
                                        QStringList{"qj", "YW-3"}, QStringList{"zz", "3"}, QStringList{"yh", "3"}}) {
            // Expects exactly 1, which sets a refused request apart from wrong usage, answered
            // with 2. All cases share one output path, so its absence is tested after each run,
            // and a file left by one case is reported under that case.
            QCOMPARE(run(args + QStringList{refused}), 1);
            QVERIFY2(!QFile::exists(refused), qPrintable(args.join(u' ')));
        }
        QVERIFY(QFile::rename(yh + QStringLiteral(".away"), yh));
        // The same arguments now succeed, which proves that the missing template was the only
        // reason for the refusal.
        QCOMPARE(run({QStringLiteral("yh"), QStringLiteral("3"), refused}), 0);
    }

    void theSqlcipherShellOpensTheFilesWithTheKey()
    {
        // The shell is a separate program that many machines lack, so the test is skipped without
        // it. Where it exists, it shows that the files are ordinary SQLCipher databases and not
        // tied to this program.
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (shell.isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        QProcess process;
        process.start(shell, {QDir(shop()).filePath(QStringLiteral("data/db.cdb"))});
        process.write("PRAGMA key='" + InstallationKeys::load(shop())->database.toUtf8() +
                      "';\nPRAGMA cipher_page_size=4096;\n"
                      "select count(*) from sqlite_master where type='table' and name not like 'sqlite%';\n");
        // End of input is what makes the shell quit; without it waitForFinished would run into its
        // timeout.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QVERIFY(process.readAllStandardOutput().contains("19"));
    }

    void initRefusesAnExistingInstallation()
    {
        // A refusal by exit status alone would not be enough: the database must keep its exact
        // bytes, and no .data-new may remain beside it.
        const QByteArray before = fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb")));
        QVERIFY(admin({"init", shop()}) != 0);
        QCOMPARE(fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb"))), before);
        QVERIFY(!QDir(shop()).exists(QStringLiteral(".data-new")));
    }

    void checkFindsDamage()
    {
        // The shared shop must pass first, so that the failure below can be put down to the copy.
        QCOMPARE(admin({"check", shop()}), 0);
        QTemporaryDir copy;
        // "data" stands first in the list because QFile::copy does not create folders; the three
        // files under it could not be copied before it exists.
        for (const char* file : {"data", "data/db.cdb", "data/user.cdb", "data/QX.cdb", "keys.ini"}) {
            const QString name = QString::fromUtf8(file);
            if (name == QLatin1String("data"))
                QDir(copy.path()).mkdir(name);
            else
                QVERIFY(QFile::copy(QDir(shop()).filePath(name), copy.filePath(name)));
        }
        // The file is removed from the copy only, leaving the shared shop whole for the following
        // slots.
        QFile::remove(copy.filePath(QStringLiteral("data/QX.cdb")));
        QVERIFY(admin({"check", copy.path()}) != 0);
    }

    void backupAndRestoreKeepDataWhole()
    {
        // This archive is kept in root_ on purpose: restoreOfAnotherShopTakesItsKeysFile returns
        // the shop to its demo data with it.
        const QString archive = root_.filePath(QStringLiteral("shop.bfd"));
        QCOMPARE(admin({"backup", shop(), archive}), 0);
        QVERIFY(QFile::exists(QDir(shop()).filePath(QStringLiteral("备份日志.TXT"))));
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        // The archive has to be a valid zip file to a foreign program too; "-tq" tests the entries
        // without unpacking them. This step is left out where unzip is not installed.
        if (!unzip.isEmpty())
            QCOMPARE(QProcess::execute(unzip, {QStringLiteral("-tq"), archive}), 0);

        const QByteArray db = fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb")));
        const QString hostile = root_.filePath(QStringLiteral("hostile.bfd"));
        writeHostileArchive(hostile);
        // The archive is refused as a whole: its harmlessly named db.cdb entry must not replace
        // the database either, so the bytes are compared as well as the two outside paths.
        QVERIFY(admin({"restore", shop(), hostile}) != 0);
        QCOMPARE(fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb"))), db);
        QVERIFY(!QFile::exists(QDir(shop()).filePath(QStringLiteral("x"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/qinghe-abs")));

        QCOMPARE(admin({"restore", shop(), archive}), 0);
        QCOMPARE(admin({"check", shop()}), 0);
        // An archive that does not exist is reported as a failure too, after the good restore has
        // been verified.
        QVERIFY(admin({"restore", shop(), root_.filePath(QStringLiteral("missing.bfd"))}) != 0);
    }

    // From a script, a pipe or cron the long commands print what they always printed and nothing
    // more; on a terminal they keep one line on stderr up to date, ending at 100 %.
    void progressOnlyOnATerminal()
    {
        const QString archive = root_.filePath(QStringLiteral("progress.bfd"));
        // Each command is paired with the start of its only output line. Backup has to come first,
        // as restore reads the archive it writes.
        const QList<QPair<QStringList, QByteArray>> commands{{{"backup", shop(), archive}, "备份成功: "},
                                                             {{"restore", shop(), archive}, "恢复成功: "},
                                                             {{"compact", shop()}, "压缩成功: "}};
        for (const auto& [arguments, said] : commands) {
            QProcess tool;
            tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), arguments);
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 0);
            // QProcess connects the tool to pipes, so it sees no terminal and stderr must stay
            // empty. On stdout exactly one newline and no carriage return are allowed, which rules
            // out progress text there as well.
            QCOMPARE(tool.readAllStandardError(), QByteArray());
            const QByteArray output = tool.readAllStandardOutput();
            QVERIFY2(output.startsWith(said) && output.count('\n') == 1 && !output.contains('\r'), output.constData());
        }

        // `script` gives the tool a terminal and copies what it wrote there.
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        // The skip ends the slot here, but the part about pipes has already run and would have
        // reported its failure.
        if (script.isEmpty())
            QSKIP("script is not installed");
        QProcess terminal;
        // "-q" drops the messages of script itself, "-e" passes on the tool's exit status and "-c"
        // gives the command; the recording goes to /dev/null. The command is one shell string,
        // hence the quotes around the three paths.
        terminal.start(script,
                       {QStringLiteral("-qec"),
                        QStringLiteral("'%1' backup '%2' '%3'").arg(QStringLiteral(QINGHE_ADMIN_TOOL), shop(), archive),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        const QByteArray screen = terminal.readAllStandardOutput();
        // Skips only when the status is nonzero and the success message is missing, taken as a
        // sign that no terminal could be set up. Any other outcome goes on to the real test below.
        if (terminal.exitCode() != 0 && !screen.contains("备份成功"))
            QSKIP("no terminal to be had here");
        // The carriage return before the text is what lets each update overwrite the last on the
        // same line.
        QVERIFY2(screen.contains("\r正在备份 ") && screen.contains("100% 已完成 ") && screen.contains("备份成功: "),
                 screen.constData());
    }

    // Another shop's backup opens only with that shop's keys.ini; restored with it, the data is
    // re-encrypted to this installation's keys.
    void restoreOfAnotherShopTakesItsKeysFile()
    {
        QTemporaryDir otherRoot;
        const QString other = otherRoot.filePath(QStringLiteral("other"));
        // Created without --demo, so this shop has no jobs. The counts 0 and 30 then tell whose
        // data the shared shop holds.
        QCOMPARE(admin({"init", other}), 0);
        const QString archive = otherRoot.filePath(QStringLiteral("other.bfd"));
        QCOMPARE(admin({"backup", other, archive}), 0);
        const QByteArray db = fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb")));
        // Without the other shop's keys the restore must fail and leave the present database byte
        // for byte as it was.
        QCOMPARE(admin({"restore", shop(), archive}), 1);
        QCOMPARE(fileBytes(QDir(shop()).filePath(QStringLiteral("data/db.cdb"))), db);
        QCOMPARE(admin({"restore", shop(), archive, "--keys-file", other + QStringLiteral("/keys.ini")}), 0);
        ShopDatabase restored;
        // Opens with the keys loaded from the shared shop, not from the other one, so success
        // means that the restored data was encrypted again under this shop's key.
        QVERIFY(restored.open(QDir(shop()).filePath(QStringLiteral("data/db.cdb")),
                              InstallationKeys::load(shop())->database));
        QCOMPARE(restored.query(QStringLiteral("select count(*) from 维修业务")).readFirstColumn(),
                 QStringLiteral("0"));
        // Closed before check and restore work on the same file.
        restored.close();
        QCOMPARE(admin({"check", shop()}), 0);
        // The demo shop comes back from its own backup.
        QCOMPARE(admin({"restore", shop(), root_.filePath(QStringLiteral("shop.bfd"))}), 0);
    }

    void rekeyRefusesAReadOnlyKeysFileBeforeAnyChange()
    {
        const QString keysFile = QDir(shop()).filePath(QStringLiteral("keys.ini"));
        // Owner read only: rekey can still load the present keys but has no write permission for
        // their file.
        QVERIFY(::chmod(QFile::encodeName(keysFile).constData(), 0400) == 0);
        // Maps each file's path to its content, hidden files and subfolders included. Comparing
        // two such maps also reveals a file that was added or removed, such as a half-finished
        // copy.
        QMap<QString, QByteArray> before;
        QDirIterator it(shop(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            before[path] = fileBytes(path);
        }
        QCOMPARE(admin({"rekey", shop()}), 1);
        QMap<QString, QByteArray> after;
        QDirIterator again(shop(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (again.hasNext()) {
            const QString path = again.next();
            after[path] = fileBytes(path);
        }
        QCOMPARE(after, before);
        // Writable again for the next slot, where rekey has to succeed.
        QVERIFY(::chmod(QFile::encodeName(keysFile).constData(), 0600) == 0);
    }

    void rekeyReencryptsEveryFile()
    {
        const QString databaseKey = root_.filePath(QStringLiteral("db.key"));
        const QString storeKey = root_.filePath(QStringLiteral("store.key"));
        // The quotes in this key are deliberate: it must survive being stored in keys.ini, read
        // back and used to open the database. As with the password file, the newline at the end is
        // not part of the key.
        writeFile(databaseKey, "new 'db' key\n");
        writeFile(storeKey, "new-store-key\n");
        QCOMPARE(admin({"rekey", shop(), "--database-key-file", databaseKey, "--store-key-file", storeKey}), 0);
        const InstallationKeys keys = InstallationKeys::load(shop()).value();
        QCOMPARE(keys.database, QStringLiteral("new 'db' key"));
        QCOMPARE(keys.store, QStringLiteral("new-store-key"));
        ShopDatabase db;
        // Opening with the default key must fail; then the same object is used for a second
        // attempt with the new key, so a failed open must not prevent a later one.
        QVERIFY(!db.open(QDir(shop()).filePath(QStringLiteral("data/db.cdb")), InstallationKeys().database));
        QVERIFY(db.open(QDir(shop()).filePath(QStringLiteral("data/db.cdb")), keys.database));
        QCOMPARE(db.query(QStringLiteral("select count(*) from 维修业务")).readFirstColumn(), QStringLiteral("30"));
        db.close();
        QCOMPARE(admin({"check", shop()}), 0);
        // No copy of the data under either key is left behind.
        QCOMPARE(QDir(QDir(shop()).filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"db.cdb", "QX.cdb", "user.cdb"}));
        // These patterns cover files set aside or staged beside the data folder; the Hidden flag
        // is needed for names that start with a dot.
        QCOMPARE(QDir(shop()).entryList(
                     {QStringLiteral("*.before-*"), QStringLiteral(".swap*"), QStringLiteral("swap.plan")},
                     QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void commandsRefuseAShopInUse()
    {
        const QString archive = root_.filePath(QStringLiteral("before.bfd"));
        // Made before the lock is taken, so that the restore below has a valid archive and can be
        // refused only because of the lock.
        QCOMPARE(admin({"backup", shop(), archive}), 0);
        const QString keyFile = root_.filePath(QStringLiteral("k.key"));
        writeFile(keyFile, "another key\n");
        QDir data(QDir(shop()).filePath(QStringLiteral("data")));
        QMap<QString, QByteArray> before;
        for (const QString& name : data.entryList(QDir::Files))
            before[name] = fileBytes(data.filePath(name));

        // The program holds the shop while it runs.
        InstallationLock running;
        // The lock is held by this same process, and the commands run in it too, so the lock has
        // to keep out a second holder even within one process.
        QCOMPARE(running.acquire(shop()), InstallationLock::Outcome::Acquired);
        const QString second = root_.filePath(QStringLiteral("second.bfd"));
        // Every command here is complete and correct in its usage, so status 1 points to the lock.
        // Even check is refused, although it only examines the shop.
        for (const QStringList& command :
             {QStringList{"restore", shop(), archive}, QStringList{"backup", shop(), second},
              QStringList{"rekey", shop(), "--database-key-file", keyFile, "--store-key-file", keyFile},
              QStringList{"check", shop()}})
            QVERIFY2(admin(command) == 1, qPrintable(command.first()));
        QVERIFY(!QFile::exists(second));
        QMap<QString, QByteArray> after;
        for (const QString& name : data.entryList(QDir::Files))
            after[name] = fileBytes(data.filePath(name));
        QCOMPARE(after, before);

        // After the release the same backup command goes through, which shows that nothing but the
        // lock stood in its way.
        running.release();
        QCOMPARE(admin({"backup", shop(), second}), 0);
    }

    // The command line as the usage writes it, read by the parser: options anywhere after the command,
    // "--option=value" as well as "--option value"; anything else (an unknown option, an option twice,
    // a missing or extra argument, one of rekey's two files alone, passwd without its file, --help) is
    // answered with the usage on stderr and status 2, the document command with its own line.
    void commandLineAsTheUsageWritesIt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage"); // the start of stderr
        const QString all = QStringLiteral("用法:\n  qinghe-admin init DIR ");
        const QString pw = root_.filePath(QStringLiteral("pw.txt"));
        QTest::newRow("nothing") << QStringList{} << all;
        QTest::newRow("--help") << QStringList{"--help"} << all;
        QTest::newRow("a command's -h") << QStringList{"backup", shop(), "x.bfd", "-h"} << all;
        QTest::newRow("unknown command") << QStringList{"frobnicate", shop()} << all;
        QTest::newRow("unknown option") << QStringList{"check", shop(), "--bogus"} << all;
        QTest::newRow("extra argument") << QStringList{"compact", shop(), "more"} << all;
        QTest::newRow("missing argument") << QStringList{"backup", shop()} << all;
        QTest::newRow("option twice") << QStringList{"restore", shop(), "a.bfd", "--keys-file", "a", "--keys-file", "b"}
                                      << all;
        QTest::newRow("option without its value") << QStringList{"restore", shop(), "a.bfd", "--keys-file"} << all;
        QTest::newRow("rekey with one file") << QStringList{"rekey", shop(), "--database-key-file", pw} << all;
        QTest::newRow("passwd without its file") << QStringList{"passwd", shop(), "admin"} << all;
        // Lacks the job number and the output file. Only this command answers with its own single
        // line, so the row expects a different text.
        QTest::newRow("document") << QStringList{"document", shop(), "qj"}
                                  << QStringLiteral("用法: qinghe-admin document DIR qj|yh|pg JOB_NUMBER OUT.pdf\n");
    }

    void commandLineAsTheUsageWritesIt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        QProcess tool;
        tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), arguments);
        QVERIFY(tool.waitForFinished(60000));
        // Status 2 is kept for wrong usage, as opposed to 1 for a correct command that could not
        // be carried out. Stdout stays empty, so a script that collects it never takes the usage
        // for a result.
        QCOMPARE(tool.exitCode(), 2);
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(said.contains(usage), qPrintable(said));
        // True only for the full usage, where a line break follows the colon. The document
        // command's line goes on with a space and is not expected to list the rest.
        if (usage.startsWith(QStringLiteral("用法:\n"))) {
            // Every command and every option, from the same table the parser reads.
            for (const char* line :
                 {"qinghe-admin check DIR", "qinghe-admin backup DIR ARCHIVE",
                  "qinghe-admin restore DIR ARCHIVE [--keys-file OTHER/keys.ini]", "qinghe-admin compact DIR",
                  "压缩 DIR/data/db.cdb", "qinghe-admin rekey DIR [--database-key-file F1 --store-key-file F2]",
                  "qinghe-admin document DIR qj|yh|pg JOB_NUMBER OUT.pdf",
                  "qinghe-admin passwd DIR USER --password-file FILE", "选项:", "  --admin-password-file FILE   ",
                  "  -h, --help   "})
                QVERIFY2(said.contains(QString::fromUtf8(line)), line);
        }
    }

    // Options may come before the command's arguments and take their value after "=".
    void optionsAnywhereAfterTheCommand()
    {
        const QString other = root_.filePath(QStringLiteral("options-first"));
        const QString passwordFile = root_.filePath(QStringLiteral("pw.txt"));
        // Here the folder comes last, and --demo stands before another option, so the parser must
        // know that --demo takes no value and must not swallow what follows.
        QCOMPARE(admin({"init", "--demo", "--admin-password-file=" + passwordFile, other}), 0);
        QVERIFY(QFileInfo::exists(other + QStringLiteral("/data/db.cdb")));
        const QString archive = root_.filePath(QStringLiteral("options-first.bfd"));
        QCOMPARE(admin({"backup", other, archive}), 0);
        // Gives the shop its own keys file, so the restore is valid and only the position and form
        // of the option are under test.
        QCOMPARE(admin({"restore", "--keys-file=" + other + QStringLiteral("/keys.ini"), other, archive}), 0);
        // The option and its value stand between the two arguments, and "admin" must still be read
        // as the user name.
        QCOMPARE(admin({"passwd", other, "--password-file", passwordFile, "admin"}), 0);
    }

    void badUsageIsRefused()
    {
        QVERIFY(admin({}) != 0);
        QVERIFY(admin({"frobnicate", shop()}) != 0);
        // The command is well formed, but the password file does not exist. Init must notice this
        // without leaving a data folder behind.
        QVERIFY(admin({"init", root_.filePath(QStringLiteral("other")), "--admin-password-file",
                       root_.filePath(QStringLiteral("none.txt"))}) != 0);
        QVERIFY(!QDir(root_.filePath(QStringLiteral("other"))).exists(QStringLiteral("data")));
    }
};

// Supplies main with a QCoreApplication, so the tests need no display. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AdminTest)
#include "tst_admin.moc"
