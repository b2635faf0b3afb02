// The shop's files as the owner leaves them to the admin tool: backups that hold every committed
// write, that never land on a file the shop uses, and files and folders that are the owner's alone;
// a swap plan followed only when the owner wrote it; messages that name a full disk.
#include "admin/AdminTool.h"
#include "admin/Installation.h"
#include "archive/InstallationBackup.h"
#include "data/IniFile.h"
#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/SwapJournal.h"
#include "data/UserStore.h"
#include "kit/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Puts copies of one demo shop into awkward states and checks what the admin tool makes of them.
// initTestCase builds that shop first, and freshShop copies it, so a test may damage its copy
// freely. Commands run in this process where the exit code is enough, and as a separate process
// where the umask, the printed text, an environment variable or two runs at once matter. Refusals
// are mostly proved by comparing the shop's bytes before and after, and several tests end with
// check, which must still find the shop whole.
int admin(const QStringList& args) { return runAdminTool(QStringList{QStringLiteral("qinghe-admin")} + args); }

// The code stays -1 when the tool times out or crashes, so such a run can't pass for an expected 0
// or 1.
struct ToolRun {
    int code = -1;
    QString said; // stdout and stderr
};

// The admin tool as its own process, with an umask of its own.
ToolRun runTool(const QStringList& args, mode_t umaskValue = 022)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child between fork and exec, so the umask holds for the tool alone
    // and the test process keeps its own.
    tool.setChildProcessModifier([umaskValue] { ::umask(umaskValue); });
    tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), args);
    ToolRun run;
    if (tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit)
        run.code = tool.exitCode();
    run.said = QString::fromUtf8(tool.readAll());
    return run;
}

// Gives the permission bits with setuid, setgid and sticky, so 0700 matches only when none of
// those is set. A link is looked at itself, not followed, and a path that can't be read gives -1,
// which equals no mode.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Copies hidden entries too, which takes in dot folders and logs beside the data. Modes are set
// explicitly because check judges them. The target should be new: QFile::copy doesn't overwrite,
// so an existing file makes the whole copy fail. A source of from/data/db.cdb has the relative
// path data/db.cdb and lands at to/data/db.cdb.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to) || !QFile::setPermissions(to, QFileInfo(from).permissions()))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString target = to + u'/' + QDir(from).relativeFilePath(source.filePath());
        if (!(source.isDir() ? QDir().mkpath(target) : QFile::copy(source.filePath(), target)) ||
            !QFile::setPermissions(target, source.permissions()))
            return false;
    }
    return true;
}

// Hidden names are listed as well, so a temporary file starting with a dot can't escape a
// comparison with an exact list.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns the first field of every record. A store that doesn't open gives one text that matches
// no expected name, so the caller's contains() fails instead of the test stopping here.
QStringList storeNames(const QString& shop, const QString& file, const std::vector<RecordStore::Field>& fields)
{
    RecordStore store(fields);
    if (!store.open(QDir(shop).filePath(file), InstallationKeys::load(shop)->store, true))
        return {QStringLiteral("(does not open)")};
    return store.texts(fields.front().name);
}

} // namespace

// All shops, archives and password files lie under root_, except the shop on the small mount, and
// go when the object is destroyed.
class ShopFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    // Kept outside every shop, so it is in no snapshot or backup. Its text is the admin password
    // of each copy, which the full disk test relies on at its end.
    QString passwordFile_;
    QString base_; // a demo shop each test copies

    // Removes what an earlier data row left under the same name before copying. An empty string
    // means the copy failed.
    QString freshShop(const QString& name)
    {
        const QString dir = root_.filePath(name);
        QDir(dir).removeRecursively();
        return copyTree(base_, dir) ? dir : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        passwordFile_ = root_.filePath(QStringLiteral("pw.txt"));
        writeFile(passwordFile_, "s3cret pass\n");
        base_ = root_.filePath(QStringLiteral("base"));
        QCOMPARE(admin({"init", base_, "--demo", "--admin-password-file", passwordFile_}), 0);
    }

    // What a killed program leaves: committed writes in the write-ahead logs of all three files, not
    // yet in the files. The backup after it holds them, and so does a restore of it into a fresh copy.
    void backupAfterAKilledWriterHoldsEveryCommittedWrite()
    {
        // Copied before anything is written, so the three new records can reach it only through
        // the archive. Every copy carries the same keys.ini, so the keys fit the restored files.
        const QString fresh = freshShop(QStringLiteral("fresh"));
        const QString written = freshShop(QStringLiteral("written"));
        const QString killed = root_.filePath(QStringLiteral("killed"));
        {
            // The connections live to the end of this block, past the copy. Closing the last one
            // would fold the log into its file, and the copy would no longer look like a killed
            // program's.
            ShopDatabase db;
            QVERIFY(db.open(QDir(written).filePath(QStringLiteral("data/db.cdb")),
                            InstallationKeys::load(written)->database));
            QVERIFY(db.write(QStringLiteral("insert into 品牌 values ('杀前品牌')")));
            RecordStore users(UserStore::fields());
            RecordStore schemes(PermissionStore::fields());
            const QString storeKey = InstallationKeys::load(written)->store;
            QVERIFY(users.open(ShopFolder(written).accountsFile(), storeKey));
            QVERIFY(schemes.open(ShopFolder(written).schemesFile(), storeKey));
            QVERIFY(users.addRecord({QStringLiteral("杀前账户"), QStringLiteral("x"), PermissionStore::kSuperScheme}));
            // A scheme record is its name followed by one value for each flag, kFlagCount + 1
            // values in all.
            QVariantList scheme{QStringLiteral("杀前方案")};
            for (int i = 0; i < PermissionStore::kFlagCount; ++i)
                scheme << true;
            QVERIFY(schemes.addRecord(scheme));
            // The files on disk as the kill leaves them, every connection still open.
            QVERIFY(copyTree(written, killed));
        }
        // Without this check the test could pass with empty logs and prove nothing about reading
        // them.
        for (const char* file : {"db.cdb", "user.cdb", "QX.cdb"})
            QVERIFY2(
                QFileInfo(killed + QStringLiteral("/data/") + QLatin1String(file) + QStringLiteral("-wal")).size() > 0,
                file);

        const QString archive = root_.filePath(QStringLiteral("after-kill.bfd"));
        QCOMPARE(admin({"backup", killed, archive}), 0);
        QCOMPARE(admin({"restore", fresh, archive}), 0);
        ShopDatabase db;
        QVERIFY(db.open(QDir(fresh).filePath(QStringLiteral("data/db.cdb")), InstallationKeys::load(fresh)->database));
        QCOMPARE(db.query(QStringLiteral("select count(*) from 品牌 where 品牌='杀前品牌'")).readFirstColumn(),
                 QStringLiteral("1"));
        db.close();
        QVERIFY(storeNames(fresh, QStringLiteral("data/user.cdb"), UserStore::fields())
                    .contains(QStringLiteral("杀前账户")));
        QVERIFY(storeNames(fresh, QStringLiteral("data/QX.cdb"), PermissionStore::fields())
                    .contains(QStringLiteral("杀前方案")));
        // The exact list shows that no log or shared-memory file stays beside the data once the
        // backup has run.
        QCOMPARE(namesIn(killed + QStringLiteral("/data")), (QStringList{"QX.cdb", "db.cdb", "user.cdb"}));
    }

    void noBackupOverAFileTheShopUses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        for (const char* own : {"keys.ini", "soft.ini", "SOFT.INI", "beifen.ini", "qj.grd", "备份日志.TXT", "swap.plan",
                                "data/db.cdb", "data/db.cdb-wal", "data/note.bfd", "data.before-restore/db.cdb",
                                ".swap-new/db.cdb", ".", "data", "beifen", "sub/../keys.ini"})
            QTest::newRow(own) << QString::fromUtf8(own) << true;
        // The place counts, not the name alone: keys.ini is refused in the shop folder but allowed
        // inside beifen.
        for (const char* other : {"beifen/BACK.bfd", "beifen/keys.ini", "BACK.bfd"})
            QTest::newRow(other) << QString::fromUtf8(other) << false;
    }

    void noBackupOverAFileTheShopUses()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        const QString shop = freshShop(QStringLiteral("targets"));
        // With these folders present, a refusal can't be put down to a missing parent folder, and
        // sub/.. can be resolved.
        QVERIFY(QDir(shop).mkpath(QStringLiteral("sub")) && QDir(shop).mkpath(QStringLiteral("data.before-restore")) &&
                QDir(shop).mkpath(QStringLiteral(".swap-new")));
        for (const char* file : {"beifen.ini", "备份日志.TXT", "data/note.bfd"})
            writeFile(QDir(shop).filePath(QString::fromUtf8(file)), "the shop's own\r\n");
        const QString path = QDir(shop).filePath(target);
        // Taken after all the preparation and before the first attempt, so any difference comes
        // from the backup.
        const QMap<QString, QByteArray> before = folderSnapshot(shop);
        QString error;
        const bool made = archiveAndLog(shop, path, &error);
        QCOMPARE(made, !refused);
        if (refused) {
            // Two wordings are accepted, since a target may be refused as a file of the shop or as
            // a folder.
            QVERIFY2(error.contains(QStringLiteral("本店自己使用的文件")) || error.contains(QStringLiteral("文件夹")),
                     qPrintable(error));
            QCOMPARE(folderSnapshot(shop), before); // nothing written, not even a log line
            // The same target again through the command line, which must refuse it as the direct
            // call did.
            QVERIFY(admin({"backup", shop, path}) != 0);
            QCOMPARE(admin({"check", shop}), 0);
        } else {
            // An archive is a ZIP file, which begins with the letters PK.
            QVERIFY2(fileBytes(path).startsWith("PK"), qPrintable(error));
        }
    }

    // Whatever the umask, the shop's folder and every file the program writes with its data is the
    // owner's alone: init, backups, the log, settings, documents.
    void everythingWrittenIsTheOwnersAlone()
    {
        // The tool runs with umask 0, which masks nothing: a file created with the usual 0666
        // would keep it. Only a mode the program asks for itself can give 0600 and 0700 here.
        const QString shop = root_.filePath(QStringLiteral("open-umask"));
        QCOMPARE(runTool({"init", shop, "--demo", "--admin-password-file", passwordFile_}, 0).code, 0);
        const QString archive = root_.filePath(QStringLiteral("outside/open.bfd"));
        QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
        QCOMPARE(runTool({"backup", shop, archive}, 0).code, 0);
        const QString pdf = root_.filePath(QStringLiteral("outside/voucher.pdf"));
        QCOMPARE(runTool({"document", shop, "qj", "3", pdf}, 0).code, 0);
        QCOMPARE(modeOf(shop), 0700);
        for (const char* folder : {"data", "beifen"})
            QCOMPARE(modeOf(QDir(shop).filePath(QString::fromUtf8(folder))), 0700);
        for (const char* file : {"keys.ini", "soft.ini", "qj.grd", "yh.grd", "pg.grd", "备份日志.TXT", "data/db.cdb"})
            QVERIFY2(modeOf(QDir(shop).filePath(QString::fromUtf8(file))) == 0600, file);
        QCOMPARE(modeOf(archive), 0600);
        QCOMPARE(modeOf(pdf), 0600);
        // A settings file someone left open is closed by the next write.
        const QString soft = QDir(shop).filePath(QStringLiteral("soft.ini"));
        // Starting from 0666 shows that a write doesn't carry the old mode over.
        QVERIFY(::chmod(QFile::encodeName(soft).constData(), 0666) == 0);
        // The umask belongs to the whole process, so it is put back right after the two writes and
        // later tests don't inherit it.
        const mode_t saved = ::umask(0);
        IniFile(soft).write(QStringLiteral("信息"), QStringLiteral("电话"), QStringLiteral("1"));
        IniFile(QDir(shop).filePath(QStringLiteral("beifen.ini"))).write("dizhi", "mulu", archive);
        ::umask(saved);
        QCOMPARE(modeOf(soft), 0600);
        QCOMPARE(modeOf(QDir(shop).filePath(QStringLiteral("beifen.ini"))), 0600);
        QStringList warnings;
        QString report;
        QVERIFY(checkInstallation(shop, &report, &warnings));
        QCOMPARE(warnings, QStringList());
    }

    void checkWarnsOfTheFolderSettingsAndTemplates()
    {
        const QString shop = freshShop(QStringLiteral("warned"));
        using Mode = std::pair<const char*, int>;
        // Each mode gives others at least read access. The path "." stands for the shop folder
        // itself.
        for (const auto& [path, mode] : {Mode{".", 0755}, Mode{"soft.ini", 0644}, Mode{"qj.grd", 0666}}) {
            QVERIFY(::chmod(QFile::encodeName(QDir(shop).filePath(QString::fromUtf8(path))).constData(),
                            mode_t(mode)) == 0);
        }
        QStringList warnings;
        QString report;
        // Loose modes are warnings only: check still succeeds, and the findings arrive in the
        // list.
        QVERIFY(checkInstallation(shop, &report, &warnings));
        const QString all = warnings.join(u'\n');
        // Exactly three, so the untouched files of the copy add no warning of their own.
        QCOMPARE(warnings.size(), 3);
        QVERIFY2(all.contains(QStringLiteral("店铺文件夹")) && all.contains(QStringLiteral("755")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("soft.ini（权限 644）")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("qj.grd（权限 666）")), qPrintable(all));
    }

    // A plan another user planted (or one naming what no swap touches) is refused, and nothing it
    // names is deleted: the data, the backups and the shop folder stay as they are.
    void aPlantedSwapPlanIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("foreignOwner");
        // Plans are lines of tab-separated fields, from the qinghe-swap header to end. This one
        // would delete both the data and the backups if followed.
        const QByteArray discard = "qinghe-swap\t1\nkind\trestore\ndirection\tfinish\ndiscard\tdata\n"
                                   "discard\tbeifen\nend\n";
        // Moves the present database aside and then the new one into its place. The rows below
        // spoil one thing each, or leave the text as it is and change only the mode or the owner.
        const QByteArray sound = "qinghe-swap\t1\nkind\trestore\ndirection\tforward\n"
                                 "rename\tdata/db.cdb\t.swap-old/db.cdb\nrename\t.swap-new/db.cdb\tdata/db.cdb\nend\n";
        QTest::newRow("discard data and beifen") << discard << 0600 << false;
        QTest::newRow("keep into beifen")
            << QByteArray(sound).replace("direction", "keep\tbeifen\ndirection") << 0600 << false;
        // Only the first rename matches, because in the second data/db.cdb is followed by a line
        // end and not by a tab.
        QTest::newRow("rename the shop's folder")
            << QByteArray(sound).replace("data/db.cdb\t.swap-old/db.cdb", "data\t.swap-old/db.cdb") << 0600 << false;
        QTest::newRow("rekey discarding data") << QByteArray(discard).replace("restore", "rekey") << 0600 << false;
        QTest::newRow("a sound plan others may write") << sound << 0666 << false;
        QTest::newRow("a sound plan of another user") << sound << 0600 << true;
    }

    void aPlantedSwapPlanIsNotFollowed()
    {
        QFETCH(QByteArray, plan);
        QFETCH(int, mode);
        QFETCH(bool, foreignOwner);
        // Only root can give a file away, so the row is skipped before any shop is copied.
        if (foreignOwner && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        const QString shop = freshShop(QStringLiteral("planted"));
        // Puts an archive into beifen, so that following a discard of that folder would show in
        // the snapshot.
        QCOMPARE(admin({"backup", shop, QDir(shop).filePath(QStringLiteral("beifen/BACK.bfd"))}), 0);
        QVERIFY(QDir(shop).mkpath(QStringLiteral(".swap-new")));
        // The new file is there, so the sound plan could really be carried out and would put this
        // text in place of the database.
        writeFile(QDir(shop).filePath(QStringLiteral(".swap-new/db.cdb")), "not a database");
        const QString planPath = QDir(shop).filePath(ShopFolder::swapPlanName());
        writeFile(planPath, plan);
        QVERIFY(::chmod(QFile::encodeName(planPath).constData(), mode_t(mode)) == 0);
        if (foreignOwner)
            QVERIFY(::chown(QFile::encodeName(planPath).constData(), 65534, 65534) == 0);
        const QMap<QString, QByteArray> before = folderSnapshot(shop);

        const ToolRun check = runTool({"check", shop});
        QCOMPARE(check.code, 1);
        QVERIFY2(check.said.contains(QStringLiteral("不可信")) &&
                     check.said.contains(QStringLiteral("没有照它做任何改动")),
                 qPrintable(check.said));
        QCOMPARE(folderSnapshot(shop), before);
        QString error;
        // The journal is also asked directly, since check might refuse for a reason of its own.
        // The snapshot is compared again because recovery has now been tried twice.
        QCOMPARE(SwapJournal::recover(shop, &error), SwapJournal::Recovery::Failed);
        QCOMPARE(folderSnapshot(shop), before);

        // Once the owner has taken it away, the shop is whole.
        QVERIFY(QFile::remove(planPath));
        // The .swap-new folder is still there; without a plan it doesn't stop check from passing.
        QCOMPARE(admin({"check", shop}), 0);
    }

    // Two inits of one new folder at once: one makes the shop, the other says it is there.
    void twoInitsAtOnceMakeOneShop()
    {
        // How far the two runs overlap depends on timing, so it is tried three times, each with a
        // folder that doesn't exist yet.
        for (int round = 0; round < 3; ++round) {
            const QString shop = root_.filePath(QStringLiteral("twice-%1").arg(round));
            QProcess first, second;
            // Both are started before either is waited for; waiting inside the loop would run them
            // one after the other.
            for (QProcess* tool : {&first, &second}) {
                tool->setProcessChannelMode(QProcess::MergedChannels);
                tool->start(QStringLiteral(QINGHE_ADMIN_TOOL),
                            {QStringLiteral("init"), shop, QStringLiteral("--admin-password-file"), passwordFile_});
            }
            QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
            const QList<int> codes{first.exitCode(), second.exitCode()};
            // Neither two successes nor two failures will do. With codes 0 and 1 the first run
            // made the shop, and the second one's output is read below.
            QCOMPARE(codes.count(0), 1);
            const QString refused = QString::fromUtf8((codes[0] == 0 ? second : first).readAll());
            QVERIFY2(refused.contains(QStringLiteral("已经有店铺的数据")), qPrintable(refused));
            QCOMPARE(admin({"check", shop}), 0);
        }
    }

    // A backup killed before it is in place, to a folder the shop never tidies: the next backup
    // there leaves nothing but its archive.
    void aKilledBackupLeavesNoTemporaryFile()
    {
        const QString shop = freshShop(QStringLiteral("killed-backup"));
        const QString outside = root_.filePath(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(outside));
        const QString archive = outside + QStringLiteral("/BACK.bfd");
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes the tool stop with exit code 86 before the archive gets its final name. That code
        // proves the run ended there and not through an ordinary error.
        environment.insert(QStringLiteral("QINGHE_EXIT_BEFORE_RENAME"), QStringLiteral("1"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), {QStringLiteral("backup"), shop, archive});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 86);
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(admin({"backup", shop, archive}), 0);
        // Whatever the first run left in the folder must be gone, hidden names included.
        QCOMPARE(namesIn(outside), QStringList{"BACK.bfd"});
    }

    // On a disk with no room, rekey and passwd say so, and change nothing.
    void aFullDiskIsSaidAsSuch()
    {
        QTemporaryDir mountDir;
        const QByteArray mountPoint = QFile::encodeName(mountDir.path());
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=8m") != 0)
            QSKIP("no right to mount a small tmpfs here");
        // Declared after mountDir, so it runs first and the mount is gone before the temporary
        // folder is removed. It also runs when a failed check leaves the test early. MNT_DETACH
        // lets the unmount succeed even if a file there is still open.
        const auto unmount = qScopeGuard([&mountPoint] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        const QString shop = mountDir.filePath(QStringLiteral("shop"));
        QVERIFY(copyTree(base_, shop));
        QFile filler(mountDir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // Flushing each block sends it past Qt's buffer, so a full disk shows at once. Eight
        // megabytes hold at most 2048 blocks of 4096 bytes, and the shop takes part of them, so
        // the loop ends.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // The keys and the three files; a failed open may leave an empty log beside a file.
        const auto dataOf = [&shop] {
            QMap<QString, QByteArray> files;
            for (const char* file : {"keys.ini", "data/db.cdb", "data/user.cdb", "data/QX.cdb"})
                files.insert(QString::fromUtf8(file), fileBytes(QDir(shop).filePath(QString::fromUtf8(file))));
            return files;
        };
        const QMap<QString, QByteArray> before = dataOf();

        const ToolRun rekey = runTool({"rekey", shop});
        QCOMPARE(rekey.code, 1);
        QVERIFY2(rekey.said.contains(QStringLiteral("磁盘空间不足")), qPrintable(rekey.said));
        // The message may name the keys or speak of damage, but not both, so a full disk isn't
        // reported as a broken key.
        QVERIFY2(!rekey.said.contains(QStringLiteral("密钥")) || !rekey.said.contains(QStringLiteral("损坏")),
                 qPrintable(rekey.said));
        QCOMPARE(dataOf(), before);
        // The half-made files of the swap must not stay behind, as they would go on taking up
        // room.
        QVERIFY(!QFileInfo::exists(QDir(shop).filePath(ShopFolder::swapNewFolderName())));

        // Written under root_, because the small disk has no room left for it.
        const QString newPassword = root_.filePath(QStringLiteral("new-pw.txt"));
        writeFile(newPassword, "another pass\n");
        const ToolRun passwd = runTool({"passwd", shop, "admin", "--password-file", newPassword});
        QCOMPARE(passwd.code, 1);
        QVERIFY2(passwd.said.contains(QStringLiteral("磁盘空间不足")), qPrintable(passwd.said));
        // Gives the room back before the store is opened, since opening it may need to write
        // beside the file.
        QVERIFY(filler.remove());
        RecordStore users(UserStore::fields());
        QVERIFY(users.open(ShopFolder(shop).accountsFile(), InstallationKeys::load(shop)->store, true));
        QVERIFY(users.findRecord(UserStore::kName, QStringLiteral("admin")));
        // The old password still has to match, which shows that the failed passwd didn't replace
        // the hash.
        QVERIFY(PasswordHash::verify(QStringLiteral("s3cret pass"), users.readField(UserStore::kPassword).toString()));
        users.close();
        QCOMPARE(admin({"check", shop}), 0);
    }
};

QTEST_GUILESS_MAIN(ShopFilesTest)
#include "tst_shopfiles.moc"
