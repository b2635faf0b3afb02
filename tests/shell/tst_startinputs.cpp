// What lies around an installation cannot stop the program: pictures that are no picture files, a
// huge value in soft.ini, files left by an interrupted write, a file-size limit during a backup.
#include "data/Gb18030.h"
#include "data/SoftSettings.h"
#include "kit/Files.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "shell/BuiltInPictures.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Encodes a 4 by 3 red image in memory. The buffer has to be open for writing before save() can
// use it. The bytes are a genuine PNG, so they serve both as the picture that must load and as the
// start of the one that is too big.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// mkfifo() gives 0 on success and fails when the path already exists, so a test needs a fresh
// name. Opening such a FIFO for reading normally blocks until some writer opens it, which is how a
// careless reader would hang.
bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Hidden is needed because the temporary names start with a dot, and System because entries such
// as FIFOs are otherwise left out. A folder that does not exist gives an empty list too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class StartInputsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Works on the folder that inst_ provides, so it must be gone before inst_ is.
    std::unique_ptr<Program> program_;
    // Borrowed: startAndSignIn() hands the object itself to program_, so this pointer is for use
    // between that call and cleanup().
    ScriptedPrompts* prompts_ = nullptr;

    // Starts the program on whatever the test has put into the installation and signs in as the
    // administrator. Files and settings must therefore be written before the call. The checks on
    // the way demand the built-in login picture, a main window and not a single message.
    void startAndSignIn()
    {
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        // The raw pointer is kept first, since the unique_ptr in the next line gives the ownership
        // away.
        prompts_ = new ScriptedPrompts;
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));
        QVERIFY(program_->start());
        QWidget* login = nullptr;
        // The condition stores the window it finds in login, so once the wait succeeds the pointer
        // is set for the lines below.
        QVERIFY(waitFor([&login] { return (login = visibleTopLevel(QStringLiteral("LoginWindow"))) != nullptr; }));
        // The picture that could not be read leaves the shop's own.
        QCOMPARE(child<QLabel>(login, QStringLiteral("图片框2"))->pixmap().toImage(), builtInLoginPicture().toImage());
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), TestInstallation::kAdminPassword);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("MainWindow")) != nullptr; }));
        // A start that got through but complained on the way fails here, with the messages as the
        // reason.
        QVERIFY2(prompts_->records().isEmpty(), qPrintable(prompts_->texts().join(u'\n')));
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so no row sees files that another one left.
    void init()
    {
        inst_ = std::make_unique<TestInstallation>();
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
    }

    // Runs after a failed test too. The order matters: windows first, then the program they belong
    // to, and last the folder the program works on.
    void cleanup()
    {
        deleteTopLevelWindows();
        program_.reset();
        inst_.reset();
    }

    void onlyRegularFilesOfAPicturesSize_data()
    {
        // The kind doubles as the file's name inside the installation; one that starts with a
        // slash is taken as an absolute path and nothing is created for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture file") << "png" << true;
        QTest::newRow("endless device") << "/dev/zero" << false;
        QTest::newRow("FIFO without a writer") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("over 20 MB") << "big" << false;
    }

    void onlyRegularFilesOfAPicturesSize()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loads);
        const QString path = kind.startsWith(u'/') ? kind : inst_->path(kind);
        if (kind == QLatin1String("png")) {
            writeFile(path, pngBytes());
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(makeFifo(path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("big")) {
            // A real picture followed by padding: only its size keeps it out.
            QByteArray bytes = pngBytes();
            // Pads to exactly one byte over the limit: a picture of 100 bytes would get
            // kMaxPictureBytes - 99 zeros. The PNG stays intact at the front.
            bytes.append(QByteArray(kMaxPictureBytes + 1 - bytes.size(), '\0'));
            writeFile(path, bytes);
        }
        // For the device and the FIFO it counts as much that the call returns at all as that the
        // picture is null.
        QCOMPARE(!pictureFromFile(path).isNull(), loads);
    }

    void hostileSettingsStillStart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("pictures from a device") << "device";
        QTest::newRow("pictures from a FIFO") << "fifo";
        QTest::newRow("100 MB value") << "huge";
    }

    void hostileSettingsStillStart()
    {
        QFETCH(QString, setting);
        const QString fifo = inst_->path(QStringLiteral("picture.fifo"));
        QVERIFY(makeFifo(fifo));
        const QString picture = setting == QLatin1String("fifo") ? fifo : QStringLiteral("/dev/zero");
        // The file is GB18030 with CR LF line ends. The line is left open after the equals sign so
        // that either branch below supplies the shop name.
        QByteArray ini = toGb18030(QStringLiteral("[信息]\r\n使用者="));
        // The huge value is 104857600 times a plain ASCII letter, which is the same byte in
        // GB18030 and needs no conversion. In the other branch a single arg() fills all three
        // places marked %1, so the three pictures share one path.
        if (setting == QLatin1String("huge"))
            ini += QByteArray(100 * 1024 * 1024, 'x');
        else
            ini += toGb18030(QStringLiteral("本店\r\n登录图片=%1\r\n窗口图片=%1\r\n背景图片=%1").arg(picture));
        ini += "\r\n";
        writeFile(inst_->path(ShopFolder::softSettingsName()), ini);

        startAndSignIn();
        const QString shopName = program_->shopInfo.shopName;
        // A huge value is cut, not dropped: the first 10239 letters remain as the name.
        QCOMPARE(shopName, setting == QLatin1String("huge") ? QString(10239, u'x') : QStringLiteral("本店"));
    }

    void leftoversAreRemovedAtStart()
    {
        const QString beifen = inst_->path(QStringLiteral("beifen"));
        QVERIFY(QDir().mkpath(beifen));
        const QString hex = QStringLiteral("0123456789abcdef");
        // A leftover's name has a leading dot, the target's name, .tmp- and sixteen hex digits,
        // with -wal allowed behind a database. The last two carry the six random letters of
        // QSaveFile instead.
        const QStringList leftovers{QStringLiteral(".soft.ini.tmp-") + hex, QStringLiteral("data/.db.cdb.tmp-") + hex,
                                    QStringLiteral("data/.db.cdb.tmp-") + hex + QStringLiteral("-wal"),
                                    QStringLiteral("beifen/.BACK.bfd.tmp-") + hex, QStringLiteral(".swap-new/db.cdb"),
                                    // QSaveFile's copy of a rewrite of the log or a plan, cut off before its rename.
                                    QStringLiteral("备份日志.TXT.AbCdEf"), QStringLiteral("swap.plan.QwErTy")};
        // Names like them that no interrupted write gives: the shop's own files.
        const QStringList kept{QStringLiteral("soft.ini.tmp-") + hex, QStringLiteral("data/.db.cdb.tmp-12"),
                               QStringLiteral("beifen/.BACK.bfd.tmp-") + hex + QStringLiteral(".zip"),
                               QStringLiteral("beifen/BACK.bfd.tmp-") + hex, QStringLiteral("beifen/笔记.tmp"),
                               // QSaveFile writes neither the settings nor an archive; nor are these its names.
                               QStringLiteral("soft.ini.AbCdEf"), QStringLiteral("beifen/BACK.bfd.AbCdEf"),
                               QStringLiteral("备份日志.TXT.Ab1dEf"), QStringLiteral("备份日志.TXT.AbCdEfG")};
        // The folder has to exist before db.cdb can be written into it; after the start it must be
        // gone together with its content.
        QVERIFY(QDir().mkpath(inst_->path(QStringLiteral(".swap-new"))));
        for (const QString& name : leftovers + kept)
            writeFile(inst_->path(name), "x");

        startAndSignIn();
        for (const QString& name : leftovers)
            QVERIFY2(!QFileInfo::exists(inst_->path(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(inst_->path(QStringLiteral(".swap-new"))));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(inst_->path(name)), qPrintable(name));
    }

    void adminCommandsRemoveLeftoversToo()
    {
        const QString leftover = inst_->path(QStringLiteral("data/.db.cdb.tmp-00000000000000ff"));
        const QString kept = inst_->path(QStringLiteral("data/db.cdb.tmp-00000000000000ff"));
        writeFile(leftover, "x");
        writeFile(kept, "x");
        // Gives the tool's exit code, or -1 when it could not be started or ran longer than a
        // minute, so that neither is mistaken for success.
        const auto run = [this](const QString& command) {
            QProcess tool;
            tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), {command, inst_->dir()});
            return tool.waitForFinished(60000) ? tool.exitCode() : -1;
        };
        // check only looks; a command that works on the shop clears them.
        QCOMPARE(run(QStringLiteral("check")), 0);
        QVERIFY(QFileInfo::exists(leftover));
        QCOMPARE(run(QStringLiteral("compact")), 0);
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(kept));
    }

    void backupUnderAFileSizeLimit()
    {
        // The archive passes the limit, the small log does not: the write error is said and logged.
        const QString archive = inst_->path(QStringLiteral("beifen/BACK.bfd"));
        QProcess tool;
        // Qt runs the modifier in the child before the tool is executed, so the limit of 16384
        // bytes binds the tool and not this test.
        tool.setChildProcessModifier([] {
            const rlimit limit{16 * 1024, 16 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        tool.start(QStringLiteral(QINGHE_ADMIN_TOOL), {QStringLiteral("backup"), inst_->dir(), archive});
        QVERIFY(tool.waitForFinished(60000));
        // Writing past the limit raises SIGXFSZ, which ends a process by default. A normal exit
        // shows that the tool outlived it and went on to report the error.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        // The two places differ in encoding: standard error is read as UTF-8, the log as GB18030.
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(said.startsWith(QStringLiteral("备份失败")), qPrintable(said));
        QVERIFY(
            fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT")))).contains(QStringLiteral("备份失败")));
        QCOMPARE(namesIn(inst_->path(QStringLiteral("beifen"))), QStringList()); // no archive, no temporary file
    }
};

QTEST_MAIN(StartInputsTest)
#include "tst_startinputs.moc"
