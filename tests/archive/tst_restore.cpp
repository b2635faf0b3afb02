// Restoring a shop from a backup: refused archives change nothing, a restore keeps what it replaced,
// another installation's archive comes in under this one's keys, and a restore cut off half-way is
// finished at the next start or rolled back when it cannot be.
#include "admin/Installation.h"
#include "admin/Rekey.h"
#include "archive/BackupArchive.h"
#include "archive/InstallationRestore.h"
#include "data/InstallationKeys.h"
#include "data/ShopDatabase.h"
#include "data/SqlCipherFile.h"
#include "data/SwapJournal.h"
#include "kit/Files.h"
#include "kit/ProgressLog.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "shell/Program.h"

#include <minizip/zip.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

QString dbPath(const QString& dir) { return dir + QStringLiteral("/data/db.cdb"); }

// Adds a brand to the shop, or counts the brands of that name: a mark that tells the data apart.
bool addBrand(const QString& dir, const QString& name)
{
    ShopDatabase db;
    return db.open(dbPath(dir), InstallationKeys::load(dir)->database) &&
           db.write(QStringLiteral("insert into 品牌 values (?)"), {name});
}

int brands(const QString& dir, const QString& name)
{
    ShopDatabase db;
    if (!db.open(dbPath(dir), InstallationKeys::load(dir)->database))
        return -1;
    return db.query(QStringLiteral("select count(*) from 品牌 where 品牌=?"), {name}).value(0).toInt();
}

// The admin tool's restore, made to end just before its rename number `exitBefore`, as a crash would.
int restoreCutOff(const QString& dir, const QString& archive, int exitBefore)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QINGHE_EXIT_BEFORE_RENAME"), QString::number(exitBefore));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), {QStringLiteral("restore"), dir, archive});
    if (!tool.waitForFinished(60000))
        return -1;
    return tool.exitCode();
}

} // namespace

class RestoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir scratch_;

    // A shop with a brand marked "备份时" in its backup and "备份后" added after it.
    QString backedUpShop(testkit::TestInstallation& shop, QString* archive)
    {
        *archive = scratch_.filePath(QStringLiteral("%1.bfd").arg(QTest::currentTestFunction()));
        if (!addBrand(shop.dir(), QStringLiteral("备份时")) ||
            !backupTo(shop.dir() + QStringLiteral("/data"), *archive) ||
            !addBrand(shop.dir(), QStringLiteral("备份后")))
            return {};
        return shop.dir();
    }

private Q_SLOTS:
    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QString>("archiveKind");
        QTest::addColumn<bool>("wrongKeys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage db.cdb") << "garbage" << true << "无法用本安装的密钥打开";
        QTest::newRow("another installation's keys") << "foreign" << true << "另一个安装";
        QTest::newRow("no db.cdb") << "no database" << false << "没有数据库文件 db.cdb";
        QTest::newRow("empty db.cdb") << "empty" << false << "空文件";
        QTest::newRow("a damaged page in db.cdb") << "damaged" << false << "已损坏";
        QTest::newRow("a store as db.cdb") << "store as database" << false << "不是本系统的数据文件";
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QString, archiveKind);
        QFETCH(bool, wrongKeys);
        QFETCH(QString, reason);
        testkit::TestInstallation shop;
        QVERIFY(shop.isValid());
        const QString dir = shop.dir();
        const QByteArray user = fileBytes(dir + QStringLiteral("/data/user.cdb"));
        const QString archive = scratch_.filePath(archiveKind + QStringLiteral(".bfd"));
        if (archiveKind == QLatin1String("garbage")) {
            QByteArray noise(64 * 1024, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919) >> 3);
            writeZip(archive, {{"db.cdb", noise}, {"user.cdb", user}});
        } else if (archiveKind == QLatin1String("foreign")) {
            QTemporaryDir other;
            InstallationOptions options;
            options.adminPassword = QStringLiteral("other");
            QString error;
            QVERIFY2(createInstallation(other.path(), options, &error), qPrintable(error));
            QVERIFY(backupTo(other.filePath(QStringLiteral("data")), archive));
        } else if (archiveKind == QLatin1String("no database")) {
            writeZip(archive, {{"user.cdb", user}, {"notes.txt", "db.cdb"}});
        } else if (archiveKind == QLatin1String("damaged")) {
            // The first page opens under the key; a later one no longer decrypts.
            QByteArray db = fileBytes(dbPath(dir));
            QVERIFY(db.size() >= 3 * SqlCipherFile::kPageSize);
            for (qsizetype i = db.size() - SqlCipherFile::kPageSize + 100; i < db.size() - 100; i += 97)
                db[i] = char(~db[i]);
            writeZip(archive, {{"db.cdb", db}, {"user.cdb", user}});
        } else if (archiveKind == QLatin1String("empty")) {
            writeZip(archive, {{"db.cdb", ""}});
        } else {
            // Under the shop database's key, but not a shop database.
            const QString stray = scratch_.filePath(QStringLiteral("stray.cdb"));
            QFile::remove(stray);
            QString error;
            QVERIFY2(SqlCipherFile::create(stray, InstallationKeys::load(dir)->database,
                                           QStringLiteral("create table 笔记(内容 text)"), &error),
                     qPrintable(error));
            writeZip(archive, {{"db.cdb", fileBytes(stray)}});
        }

        const QMap<QString, QByteArray> before = folderSnapshot(dir);
        RestoreFailure failure;
        ProgressLog progress;
        QVERIFY(!restoreInstallation(dir, archive, nullptr, &failure, progress.sink()));
        QVERIFY2(failure.reason.contains(reason), qPrintable(failure.reason));
        // A refused restore never says it is done.
        QVERIFY(progress.reports.isEmpty() || progress.reports.last().first < progress.total());
        QCOMPARE(failure.wrongKeys, wrongKeys);
        QCOMPARE(folderSnapshot(dir), before);
    }

    // The archive lacks user.cdb and carries a file that is not the shop's; data/ holds a stale log.
    void restoreKeepsWhatItReplaced()
    {
        testkit::TestInstallation shop;
        QString archive;
        const QString dir = backedUpShop(shop, &archive);
        QVERIFY(!dir.isEmpty());
        const QString partial = scratch_.filePath(QStringLiteral("partial.bfd"));
        {
            // The archive's db.cdb, as a ZIP of one database and a stray file.
            QTemporaryDir stage;
            QStringList files;
            QString error;
            QVERIFY2(extractArchive(archive, stage.path(), &files, &error), qPrintable(error));
            writeZip(partial, {{"db.cdb", fileBytes(stage.filePath(QStringLiteral("db.cdb")))}, {"notes.txt", "x"}});
        }
        const QByteArray user = fileBytes(dir + QStringLiteral("/data/user.cdb"));
        const QByteArray oldDb = fileBytes(dbPath(dir));
        QFile wal(dbPath(dir) + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.write("a log of the replaced database");
        wal.close();

        RestoreFailure failure;
        QVERIFY2(restoreInstallation(dir, partial, nullptr, &failure), qPrintable(failure.reason));
        QCOMPARE(QDir(dir + QStringLiteral("/data")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"db.cdb", "QX.cdb", "user.cdb"}));
        QCOMPARE(fileBytes(dir + QStringLiteral("/data/user.cdb")), user);
        QCOMPARE(brands(dir, QStringLiteral("备份时")), 1);
        QCOMPARE(brands(dir, QStringLiteral("备份后")), 0);
        const QString kept = dir + u'/' + ShopFolder::keptCopyName();
        QCOMPARE(fileBytes(kept + QStringLiteral("/db.cdb")), oldDb);
        QCOMPARE(fileBytes(kept + QStringLiteral("/db.cdb-wal")), QByteArray("a log of the replaced database"));
        QCOMPARE(QFile::permissions(kept) & 0x0077, QFile::Permissions());
        for (const QString& left :
             {ShopFolder::swapPlanName(), ShopFolder::swapNewFolderName(), ShopFolder::swapOldFolderName()})
            QVERIFY2(!QFileInfo::exists(dir + u'/' + left), qPrintable(left));

        // Only the last restore's copy is kept. The restore tells of its extraction and checks against
        // what the archive holds, up to all of it.
        ProgressLog progress;
        QVERIFY(restoreInstallation(dir, archive, nullptr, &failure, progress.sink()));
        QVERIFY2(progress.problem().isEmpty(), qPrintable(progress.problem()));
        QHash<QString, qint64> sizes;
        QVERIFY(declaredEntrySizes(archive, &sizes));
        QCOMPARE(progress.total(), sizes.value("db.cdb") + sizes.value("user.cdb") + sizes.value("QX.cdb"));
        QCOMPARE(progress.reports.first().first, 0);
        QVERIFY(progress.reports.size() > 3);
        QCOMPARE(QDir(kept).entryList(QDir::Files | QDir::Hidden), (QStringList{"db.cdb", "QX.cdb", "user.cdb"}));
        QVERIFY(fileBytes(kept + QStringLiteral("/db.cdb")) != oldDb);
    }

    void foreignArchiveRestoredWithItsKeysFile()
    {
        QTemporaryDir other;
        InstallationOptions options;
        options.adminPassword = QStringLiteral("other");
        QString error;
        QVERIFY2(createInstallation(other.path(), options, &error), qPrintable(error));
        QVERIFY(addBrand(other.path(), QStringLiteral("别家")));
        const QString archive = scratch_.filePath(QStringLiteral("other.bfd"));
        QVERIFY(backupTo(other.filePath(QStringLiteral("data")), archive));
        const auto otherKeys = InstallationKeys::readFile(other.filePath(QStringLiteral("keys.ini")), &error);
        QVERIFY2(otherKeys, qPrintable(error));

        testkit::TestInstallation shop;
        const InstallationKeys ours = InstallationKeys::load(shop.dir()).value();
        QVERIFY(!(ours == *otherKeys));
        RestoreFailure failure;
        QVERIFY(!restoreInstallation(shop.dir(), archive, nullptr, &failure));
        QVERIFY(failure.wrongKeys);
        QVERIFY2(restoreInstallation(shop.dir(), archive, &*otherKeys, &failure), qPrintable(failure.reason));
        QCOMPARE(InstallationKeys::load(shop.dir()).value(), ours);
        QCOMPARE(brands(shop.dir(), QStringLiteral("别家")), 1);
        QString report;
        QVERIFY2(checkInstallation(shop.dir(), &report), qPrintable(report));
    }

    // Cut off before rename 4 of 8 (plan, db.cdb out, db.cdb in, user.cdb out, …): db.cdb is the
    // archive's, user.cdb and QX.cdb the shop's. The program finishes it before the login window.
    void interruptedRestoreIsFinishedAtTheNextStart()
    {
        testkit::TestInstallation shop;
        QString archive;
        const QString dir = backedUpShop(shop, &archive);
        QVERIFY(!dir.isEmpty());
        QCOMPARE(restoreCutOff(dir, archive, 4), 86);
        QVERIFY(QFileInfo::exists(dir + u'/' + ShopFolder::swapPlanName()));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/.swap-new/db.cdb")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/.swap-new/user.cdb")));

        auto* prompts = new testkit::ScriptedPrompts;
        auto program = std::make_unique<Program>(dir);
        program->setPrompts(std::unique_ptr<Prompts>(prompts));
        const bool started = program->start();
        const bool loginShown = testkit::waitFor([] { return testkit::topLevel(QStringLiteral("LoginWindow")); });
        const QStringList said = prompts->texts();
        testkit::deleteTopLevelWindows();
        program.reset();
        QVERIFY(started);
        QVERIFY(loginShown);
        QCOMPARE(said, QStringList());
        QVERIFY(!QFileInfo::exists(dir + u'/' + ShopFolder::swapPlanName()));
        QCOMPARE(brands(dir, QStringLiteral("备份时")), 1);
        QCOMPARE(brands(dir, QStringLiteral("备份后")), 0);
        QString report;
        QVERIFY2(checkInstallation(dir, &report), qPrintable(report));
        QCOMPARE(QDir(dir + u'/' + ShopFolder::keptCopyName()).entryList(QDir::Files),
                 (QStringList{"db.cdb", "QX.cdb", "user.cdb"}));
    }

    // Cut off at the same point, and then a file it was to bring in is gone: the swap cannot be
    // finished, so the next opener puts every file back as it was.
    void interruptedRestoreThatCannotBeFinishedIsRolledBack()
    {
        testkit::TestInstallation shop;
        QString archive;
        const QString dir = backedUpShop(shop, &archive);
        QVERIFY(!dir.isEmpty());
        const QMap<QString, QByteArray> before = folderSnapshot(dir + QStringLiteral("/data"));
        QCOMPARE(restoreCutOff(dir, archive, 4), 86);
        QVERIFY(QFile::remove(dir + u'/' + ShopFolder::swapNewFolderName() + QStringLiteral("/QX.cdb")));

        QString error;
        QCOMPARE(SwapJournal::recover(dir, &error), SwapJournal::Recovery::RolledBack);
        QCOMPARE(folderSnapshot(dir + QStringLiteral("/data")), before);
        for (const QString& left :
             {ShopFolder::swapPlanName(), ShopFolder::swapNewFolderName(), ShopFolder::swapOldFolderName()})
            QVERIFY2(!QFileInfo::exists(dir + u'/' + left), qPrintable(left));
        QCOMPARE(SwapJournal::recover(dir, &error), SwapJournal::Recovery::NothingPending);
        QCOMPARE(brands(dir, QStringLiteral("备份后")), 1);
    }
};

QTEST_MAIN(RestoreTest)
#include "tst_restore.moc"
