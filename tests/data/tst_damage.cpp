// A damaged, cut or unkeyed shop: every way it shows itself is a message that says what happened,
// never an empty list, and nothing looking at it writes to it.
#include "admin/AdminTool.h"
#include "admin/Installation.h"
#include "data/DataFailure.h"
#include "data/InstallationKeys.h"
#include "data/ShopDatabase.h"
#include "finance/LedgerWindow.h"
#include "jobs/FollowUpWindow.h"
#include "jobs/IntakeWindow.h"
#include "jobs/JobRules.h"
#include "jobs/RepairStatements.h"
#include "jobs/RepairWindow.h"
#include "kit/Files.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "masterdata/PartStockWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "reminders/ReminderCounts.h"
#include "ui/DataGrid.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QString kDamaged = QStringLiteral("数据库文件已损坏，请从备份恢复！");
const QString kDiskFull = QStringLiteral("磁盘空间不足，请清理磁盘后重试！");
const QString kKeysMissing = QStringLiteral("密钥文件 keys.ini 丢失或无法读取！");
constexpr int kPage = 4096;

QString dbPath(const QString& dir) { return dir + QStringLiteral("/data/db.cdb"); }

QByteArray flipped(QByteArray bytes, qsizetype at, int bit)
{
    bytes[at] = char(bytes[at] ^ (1 << bit));
    return bytes;
}

// The board as it first shows (the unfinished jobs' page) and today's reminder counts: what the
// shop sees first, as text, or nothing when any of it could not be read.
std::optional<QStringList> firstSight(ShopDatabase& db)
{
    PageLoad page = RepairStatements(db).boardPage(statusFilterCondition({true, true, true, false, false}));
    if (page.failed())
        return std::nullopt;
    QStringList seen{page.countLabel()};
    seen << page.rows.columnTexts(QStringLiteral("业务编号"));
    const ReminderCounts counts = countReminders(db, QDate(2024, 6, 1));
    for (const QString& count : {counts.lowStock, counts.waiting, counts.overdue, counts.due, counts.forCollection}) {
        if (count.isEmpty())
            return std::nullopt;
        seen << count;
    }
    return seen;
}

// Mounts a small tmpfs of its own for the life of the object; isMounted() is false where that is
// not permitted.
class SmallDisk {
public:
    explicit SmallDisk(const char* size)
        : point_(QFile::encodeName(dir_.path())),
          mounted_(::mount("tmpfs", point_.constData(), "tmpfs", 0, (QByteArray("size=") + size).constData()) == 0)
    {
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(point_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool isMounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    // Writes a file until the disk has no room left.
    void fill() const
    {
        QFile filler(dir_.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(kPage, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir dir_;
    QByteArray point_;
    bool mounted_;
};

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class DamageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedBoardSaysSoInsteadOfAnEmptyList();
    void singleBitFlipsNeverPassForData();
    void checkLeavesADamagedFileAsFound();
    void unreadFiguresAndRecordsAreNotShownAsEmpty();
    void keysFileMissingIsSaidAtLogin_data();
    void keysFileMissingIsSaidAtLogin();
    void fullDiskIsSaidAtLogin();
};

// A flip in a page of the job table (the file still opens): the board says it could not read its
// list, the count label says so too, and one message names what to do.
void DamageTest::damagedBoardSaysSoInsteadOfAnEmptyList()
{
    TestInstallation inst;
    QVERIFY(inst.isValid());
    {
        ShopDatabase db;
        QVERIFY(db.open(dbPath(inst.dir()), InstallationKeys::load(inst.dir())->database));
        TransactionGuard transaction(db);
        for (int job = 1; job <= 300; ++job)
            QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,报修故障,维修状态) "
                                            "values (?,?,?,0)"),
                             {job, QStringLiteral("客户%1").arg(job), QString(200, u'修')}));
        QVERIFY(transaction.commit());
    }
    const QByteArray sound = fileBytes(dbPath(inst.dir()));
    const QString key = InstallationKeys::load(inst.dir())->database;

    // The first page (past the first) whose damage lets the file open but fails the board's page.
    QTemporaryDir scratch;
    const QString probe = scratch.filePath(QStringLiteral("probe.cdb"));
    QByteArray damaged;
    for (qsizetype page = 1; page < sound.size() / kPage && damaged.isEmpty(); ++page) {
        const QByteArray candidate = flipped(sound, page * kPage + 700, 3);
        writeFile(probe, candidate);
        ShopDatabase db;
        if (db.open(probe, key) && RepairStatements(db).boardPage(statusFilterCondition({true, true, true})).failed())
            damaged = candidate;
    }
    QVERIFY2(!damaged.isEmpty(), "no page of the job table found");
    writeFile(dbPath(inst.dir()), damaged);

    auto* prompts = new ScriptedPrompts;
    const std::unique_ptr<Program> program = openTestProgram(inst, prompts);
    QVERIFY(program);
    RepairWindow window(*program, ListRequest{}, nullptr);
    window.show();
    DataGrid* board = child<DataGrid>(&window, QStringLiteral("检修表格"));
    QCOMPARE(board->failureNote(), DataGrid::listFailedNote());
    QCOMPARE(board->rowCount(), 1); // the header alone
    QCOMPARE(child<QLabel>(&window, QStringLiteral("业务_页数"))->text(), QStringLiteral("数据读取失败"));
    QTRY_VERIFY(!prompts->records().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(prompts->texts(), QStringList{kDamaged});
    QCOMPARE(prompts->last().icon, Prompts::Icon::Error);
}

// Single bits flipped across a demo shop: each one either leaves what the shop first sees exactly
// as it was, or is refused at opening or reported by the read it spoils. Never other data silently.
void DamageTest::singleBitFlipsNeverPassForData()
{
    TestInstallation inst(true);
    QVERIFY(inst.isValid());
    const QString key = InstallationKeys::load(inst.dir())->database;
    const QByteArray sound = fileBytes(dbPath(inst.dir()));
    std::optional<QStringList> expected;
    {
        ShopDatabase db;
        QVERIFY(db.open(dbPath(inst.dir()), key));
        expected = firstSight(db);
        QVERIFY(expected);
    }
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("db.cdb"));
    constexpr int kFlips = 30;
    int refused = 0, reported = 0, unchanged = 0;
    for (int i = 0; i < kFlips; ++i) {
        const qsizetype at = qsizetype(sound.size()) * i / kFlips + (i * 613) % kPage / 2;
        writeFile(copy, flipped(sound, at, i % 8));
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        ShopDatabase db;
        QList<DataFailure> heard;
        db.setFailureHandler([&heard](DataFailure failure) { heard << failure; });
        if (!db.open(copy, key)) {
            QVERIFY2(!failureMessage(db.failure()).isEmpty(), qPrintable(QString::number(at)));
            ++refused;
            continue;
        }
        const std::optional<QStringList> seen = firstSight(db);
        if (!seen) {
            QVERIFY2(!heard.isEmpty() && !failureMessage(heard.first()).isEmpty(), qPrintable(QString::number(at)));
            ++reported;
            continue;
        }
        QVERIFY2(*seen == *expected,
                 qPrintable(QStringLiteral("byte %1 bit %2 changed the data silently").arg(at).arg(i % 8)));
        ++unchanged;
    }
    qInfo("%d flips: %d refused at opening, %d reported by a read, %d in pages not read", kFlips, refused, reported,
          unchanged);
}

// A check only looks: a one-byte database stays one byte, and the report calls it damaged.
void DamageTest::checkLeavesADamagedFileAsFound()
{
    TestInstallation inst;
    QVERIFY(inst.isValid());
    writeFile(dbPath(inst.dir()), "x");
    const QMap<QString, QByteArray> before = folderSnapshot(inst.path(QStringLiteral("data")));
    QCOMPARE(runAdminTool({QStringLiteral("qinghe-admin"), QStringLiteral("check"), inst.dir()}), 1);
    QCOMPARE(fileBytes(dbPath(inst.dir())), QByteArray("x"));
    QString report;
    QVERIFY(!checkInstallation(inst.dir(), &report));
    QVERIFY2(report.contains(kDamaged), qPrintable(report));
    QCOMPARE(folderSnapshot(inst.path(QStringLiteral("data"))), before);
}

// A table that cannot be read (here: gone from the file) gives no figure and no record to edit:
// the ledger's totals and the stock value say they could not be read instead of 0, and a job or
// follow-up that could not be loaded cannot be saved over with the empty form.
void DamageTest::unreadFiguresAndRecordsAreNotShownAsEmpty()
{
    TestInstallation inst;
    QVERIFY(inst.isValid());
    auto* prompts = new ScriptedPrompts;
    const std::unique_ptr<Program> program = openTestProgram(inst, prompts);
    QVERIFY(program);
    ShopDatabase& db = program->database();
    QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修状态,回访人,回访结果,回访形式) "
                                    "values (1,'王五',0,'李四','满意','电话')")));
    for (const char* table : {"维修业务", "日常收支", "配件管理"})
        QVERIFY(db.write(QStringLiteral("alter table %1 rename to %1_不见").arg(QString::fromUtf8(table))));

    {
        LedgerWindow ledger(*program, ListRequest{}, nullptr);
        QCOMPARE(ledger.windowTitle(), QStringLiteral("日常收支  合计数据读取失败"));
    }
    {
        PartStockWindow stock(*program, ListRequest{}, nullptr, nullptr);
        QCOMPARE(child<QLineEdit>(&stock, QStringLiteral("合计"))->text(), QStringLiteral("数据读取失败"));
    }
    {
        IntakeWindow intake(*program, IntakeRequest::changeJob(1), nullptr);
        QVERIFY(!child<QPushButton>(&intake, QStringLiteral("按钮_登记"))->isEnabled());
    }
    {
        FollowUpWindow followUp(*program, 1, nullptr);
        QVERIFY(!child<QPushButton>(&followUp, QStringLiteral("按钮1"))->isEnabled());
    }
    {
        MainWindow main(*program);
        main.countReminders();
        for (const char* count : {"标_警戒线", "标_未完成", "标_超出", "标_到达", "标_等待"})
            QCOMPARE(child<QLabel>(&main, QString::fromUtf8(count))->text(), QStringLiteral("数据读取失败"));
    }
    // Every failure was said, and what was stored is untouched.
    QTRY_VERIFY(!prompts->records().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(!prompts->texts().isEmpty());
    QCOMPARE(db.query(QStringLiteral("select 回访人 from 维修业务_不见")).readFirstColumn(), QStringLiteral("李四"));
}

void DamageTest::keysFileMissingIsSaidAtLogin_data()
{
    QTest::addColumn<QByteArray>("keysFile"); // written in place of keys.ini; "-" removes it, "/" makes a folder
    QTest::newRow("missing") << QByteArray("-");
    QTest::newRow("a folder") << QByteArray("/");
    QTest::newRow("without the store key") << QByteArray("[keys]\ndatabase=\"abc\"\n");
}

// Never the built-in keys in its place: the login says the keys file is the trouble, and so do the
// admin commands.
void DamageTest::keysFileMissingIsSaidAtLogin()
{
    QFETCH(QByteArray, keysFile);
    TestInstallation inst;
    QVERIFY(inst.isValid());
    const QString keys = inst.path(ShopFolder::keysName());
    QVERIFY(QFile::remove(keys));
    if (keysFile == "/")
        QVERIFY(QDir().mkdir(keys));
    else if (keysFile != "-")
        writeFile(keys, keysFile);

    Program program(inst.dir());
    auto* prompts = new ScriptedPrompts;
    program.setPrompts(std::unique_ptr<Prompts>(prompts));
    QVERIFY(program.start());
    QTRY_VERIFY(!prompts->records().isEmpty());
    QVERIFY2(prompts->texts().first().startsWith(kKeysMissing), qPrintable(prompts->texts().join(u'|')));
    QCOMPARE(prompts->last().title, QStringLiteral("错误信息"));

    QString report;
    QVERIFY(!checkInstallation(inst.dir(), &report));
    QVERIFY2(report.startsWith(kKeysMissing), qPrintable(report));
}

// The shop's disk is full: the login says so, not that a file is lost or keyed otherwise.
void DamageTest::fullDiskIsSaidAtLogin()
{
    TestInstallation inst;
    QVERIFY(inst.isValid());
    SmallDisk disk("1m");
    if (!disk.isMounted())
        QSKIP("no right to mount a small tmpfs here");
    const QString dir = disk.path() + QStringLiteral("/shop");
    QVERIFY(copyFolder(inst.dir(), dir));
    disk.fill();

    Program program(dir);
    QVERIFY(!program.shop().openStores());
    QCOMPARE(program.openFailureMessage(QStringLiteral("数据库文件丢失！")), kDiskFull);
    QVERIFY(!program.shop().openDatabase());
    QCOMPARE(program.openFailureMessage(QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！")), kDiskFull);
}

QTEST_MAIN(DamageTest)
#include "tst_damage.moc"
