// The software settings window: what it shows from soft.ini, what its two pages write there (in the
// file's own encoding, the other lines untouched), failed writes, and the purchase-price switch
// reaching the parts stock window through the main window.
#include "data/Gb18030.h"
#include "data/SoftSettings.h"
#include "kit/Files.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "settings/SettingsWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QString kDefaultName = QStringLiteral("青禾家电维修管理系统");
const char* const kInfoBoxes[] = {"编_软件名称", "编_使用者",   "编_联系电话", "编_地址",
                                  "编_登录图片", "编_窗口图片", "编_背景"};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file write of this process fails while it lives, as on a full disk. Unlike a read-only
// folder this also stops root, which the tests may run as.
class FailingWrites {
public:
    FailingWrites()
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FailingWrites()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    std::unique_ptr<Program> program_;
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<SettingsWindow> window_;

    QString softIni() const { return inst_->path(QStringLiteral("soft.ini")); }

    SettingsWindow* open()
    {
        window_ = std::make_unique<SettingsWindow>(*program_, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(window_.get(), QString::fromUtf8(name)); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(window_.get(), QString::fromUtf8(name)); }
    QStringList infoBoxTexts()
    {
        QStringList texts;
        for (const char* name : kInfoBoxes)
            texts << box(name)->text();
        return texts;
    }
    void showPage(int index)
    {
        child<QTabWidget>(window_.get(), QStringLiteral("高级选择夹1"))->setCurrentIndex(index);
    }

private Q_SLOTS:
    void init()
    {
        inst_ = std::make_unique<TestInstallation>();
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
        program_->showPurchasePrice = true;
    }

    void cleanup()
    {
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void opensWithTheFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // soft.ini; empty: none at all
        QTest::addColumn<bool>("showPrices");    // ShowPurchasePrice of this sign-in
        QTest::addColumn<QStringList>("boxes");

        const QString text =
            "[信息]\n软件名称=青禾修理\n使用者=青禾维修\n电话=0571-1234\n地址=东街 8号\n"
            "登录图片=/图/登录.png\n窗口图片=/图/窗口.png\n背景图片=/图/背景.jpg\n[设置]\n显示进货价=真\n";
        const QStringList values{"青禾修理",     "青禾维修",     "0571-1234",   "东街 8号",
                                 "/图/登录.png", "/图/窗口.png", "/图/背景.jpg"};
        QTest::newRow("no soft.ini") << QByteArray() << true << QStringList{kDefaultName, "", "", "", "", "", ""};
        QTest::newRow("GBK") << toGb18030(text) << false << values;
        QTest::newRow("UTF-8") << text.toUtf8() << true << values;
    }

    void opensWithTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, showPrices);
        QFETCH(QStringList, boxes);
        if (!content.isEmpty())
            writeBytes(softIni(), content);
        program_->showPurchasePrice = showPrices;
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("软件信息设置"));
        auto* tabs = child<QTabWidget>(window_.get(), QStringLiteral("高级选择夹1"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("软件信息"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("其他设置"));
        QCOMPARE(infoBoxTexts(), boxes);
        // The radio buttons follow this sign-in's switch, not the file.
        QCOMPARE(radio("进货价")->isChecked(), showPrices);
        QCOMPARE(radio("进货价1")->isChecked(), !showPrices);
    }

    void infoPageSavesAsTyped()
    {
        open();
        typeInto(box("编_软件名称"), QStringLiteral("  青禾 "));
        typeInto(box("编_使用者"), QStringLiteral("青禾维修"));
        typeInto(box("编_联系电话"), QStringLiteral("0571-1234"));
        typeInto(box("编_地址"), QStringLiteral("东街 8号"));
        typeInto(box("编_窗口图片"), QStringLiteral("/旧/窗口.png"));

        // 更换 takes the chosen file; a cancelled choice leaves the box as it was.
        prompts_->queueFile(QStringLiteral("/图/登录.png"));
        QVERIFY(click(button("按钮4")));
        QVERIFY(click(button("按钮6")));
        prompts_->queueFile(QStringLiteral("/图/背景.gif"));
        QVERIFY(click(button("按钮7")));
        QCOMPARE(prompts_->records().size(), 3);
        for (const PromptRecord& record : prompts_->records()) {
            QCOMPARE(record.kind, PromptRecord::Kind::OpenFile);
            QCOMPARE(record.filter, QStringLiteral("图片文件 (*.jpg *.bmp *.png *.gif)"));
        }
        QCOMPARE(prompts_->records().at(1).folder, QStringLiteral("/旧"));
        QCOMPARE(box("编_登录图片")->text(), QStringLiteral("/图/登录.png"));
        QCOMPARE(box("编_窗口图片")->text(), QStringLiteral("/旧/窗口.png"));
        QCOMPARE(box("编_背景")->text(), QStringLiteral("/图/背景.gif"));

        prompts_->clear();
        QVERIFY(click(button("按钮1")));
        QCOMPARE(prompts_->texts(), QStringList{"软件信息保存成功"});
        QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
        // A new file: GB18030, the seven keys in order, each value as typed (in quotes where a read
        // would otherwise trim it).
        QCOMPARE(fileBytes(softIni()),
                 toGb18030("[信息]\r\n软件名称=\"  青禾 \"\r\n使用者=青禾维修\r\n电话=0571-1234\r\n"
                           "地址=东街 8号\r\n登录图片=/图/登录.png\r\n窗口图片=/旧/窗口.png\r\n"
                           "背景图片=/图/背景.gif\r\n"));
        QVERIFY(program_->showPurchasePrice); // the other page's switch is not this page's business
        QCOMPARE(SoftSettings(inst_->dir()).softwareName(), QStringLiteral("  青禾 "));
    }

    // Blanks and quotes typed at a value's ends come back as typed, in the window and in the file.
    void blanksAndQuotesReadBackAsTyped()
    {
        open();
        typeInto(box("编_使用者"), QStringLiteral("  空格  "));
        typeInto(box("编_地址"), QStringLiteral("\"引号\""));
        QVERIFY(click(button("按钮1")));
        QCOMPARE(prompts_->texts(), QStringList{"软件信息保存成功"});
        const SoftSettings settings(inst_->dir());
        QCOMPARE(settings.shopName(), QStringLiteral("  空格  "));
        QCOMPARE(settings.address(), QStringLiteral("\"引号\""));
        window_.reset();
        open();
        QCOMPARE(box("编_使用者")->text(), QStringLiteral("  空格  "));
        QCOMPARE(box("编_地址")->text(), QStringLiteral("\"引号\""));
    }

    // A 使用者 longer than a read hands out (edited into the file by hand) does not stop a save of the
    // address: the address is saved, and the long line stays in the file as it was, uncut.
    void aLongShopNameLeftAloneDoesNotStopTheSave()
    {
        const QByteArray longLine = toGb18030(QStringLiteral("使用者=") + QString(QStringLiteral("长")).repeated(6000));
        writeBytes(softIni(), toGb18030("[信息]\r\n软件名称=青禾修理\r\n") + longLine + toGb18030("\r\n地址=旧址\r\n"));
        open();
        typeInto(box("编_地址"), QStringLiteral("新址"));
        QVERIFY(click(button("按钮1")));
        QCOMPARE(prompts_->texts(), QStringList{"软件信息保存成功"});
        QCOMPARE(SoftSettings(inst_->dir()).address(), QStringLiteral("新址"));
        QVERIFY(fileBytes(softIni()).contains("\r\n" + longLine + "\r\n"));

        // Typed by the owner, a name too long for the file is refused by name and nothing is saved.
        prompts_->clear();
        const QByteArray before = fileBytes(softIni());
        typeInto(box("编_使用者"), QString(QStringLiteral("新")).repeated(4000));
        typeInto(box("编_地址"), QStringLiteral("又一址"));
        QVERIFY(click(button("按钮1")));
        QCOMPARE(prompts_->texts(), QStringList{"软件信息保存失败！\n内容太长：使用者"});
        QCOMPARE(fileBytes(softIni()), before);
    }

    void refusedAndUnsavedLeaveTheFile()
    {
        const QByteArray content = toGb18030("[信息]\r\n软件名称=青禾修理\r\n电话=123\r\n[设置]\r\n显示进货价=假\r\n");
        writeBytes(softIni(), content);
        program_->showPurchasePrice = false;
        open();

        // A name of blanks only is no name.
        typeInto(box("编_软件名称"), QStringLiteral("   "));
        QVERIFY(click(button("按钮1")));
        QCOMPARE(prompts_->texts(), QStringList{"请输入软件名称！"});
        QCOMPARE(QApplication::focusWidget(), box("编_软件名称"));

        // 默认 fills the boxes only; Esc asks before dropping them, then closes and saves nothing.
        QVERIFY(click(button("按钮2")));
        QCOMPARE(infoBoxTexts(), (QStringList{kDefaultName, "", "", "", "", "", ""}));
        QVERIFY(radio("进货价1")->isChecked());
        QTest::keyClick(box("编_联系电话"), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Rejected));
        QCOMPARE(prompts_->texts(), (QStringList{"请输入软件名称！", "有修改还没有保存，确定放弃这些修改并关闭吗？"}));
        QCOMPARE(fileBytes(softIni()), content);
    }

    // Edits are never dropped without a question: leaving their page offers to save them, and
    // closing offers to stay; an answer of no leaves them in the boxes and the file as it was.
    void unsavedEditsAskBeforeTheyAreLeft()
    {
        const QByteArray content = toGb18030("[信息]\r\n软件名称=青禾修理\r\n电话=123\r\n");
        writeBytes(softIni(), content);
        open();
        QTest::keyClick(window_.get(), Qt::Key_Escape); // nothing edited: closes at once
        QVERIFY(!window_->isVisible());
        QVERIFY(prompts_->records().isEmpty());

        open();
        typeInto(box("编_联系电话"), QStringLiteral("456"));
        prompts_->queueAnswer(false);
        showPage(1);
        QCOMPARE(prompts_->texts(), QStringList{"软件信息的修改还没有保存，现在保存吗？"});
        QCOMPARE(fileBytes(softIni()), content);
        showPage(0); // the other page holds no edits: no question
        QCOMPARE(box("编_联系电话")->text(), QStringLiteral("456"));
        prompts_->queueAnswer(false);
        QTest::keyClick(box("编_联系电话"), Qt::Key_Escape);
        QVERIFY(window_->isVisible());
        QCOMPARE(prompts_->records().size(), 2);

        prompts_->queueAnswer(true);
        showPage(1);
        QCOMPARE(prompts_->texts().mid(2), (QStringList{"软件信息的修改还没有保存，现在保存吗？", "软件信息保存成功"}));
        QCOMPARE(SoftSettings(inst_->dir()).phone(), QStringLiteral("456"));
        QTest::keyClick(radio("进货价1"), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
        QCOMPARE(prompts_->records().size(), 4);
    }

    void utf8FileStaysUtf8()
    {
        // As a Linux editor saves it: UTF-8, LF breaks, a comment, a key the window does not show.
        const QString before = "# 本店设置\n[信息]\n软件名称=青禾修理\n使用者=青禾维修\n电话=0571-1234\n地址=东街 8号\n"
                               "登录图片=\n窗口图片=\n背景图片=\n公司宣言=用心修好每一台\n\n[设置]\n显示进货价=真\n";
        writeBytes(softIni(), before.toUtf8());
        open();
        QCOMPARE(box("编_使用者")->text(), QStringLiteral("青禾维修"));

        typeInto(box("编_联系电话"), QStringLiteral("0571-8888 转 2"));
        QVERIFY(click(button("按钮1")));
        showPage(1);
        QVERIFY(click(radio("进货价1")));
        QVERIFY(click(button("按钮5")));
        QCOMPARE(prompts_->texts(), (QStringList{"软件信息保存成功", "其他信息保存成功!"}));
        QVERIFY(!program_->showPurchasePrice);

        QString after = before;
        after.replace("电话=0571-1234", "电话=0571-8888 转 2").replace("显示进货价=真", "显示进货价=假\n保修天数=90");
        QCOMPARE(fileBytes(softIni()), after.toUtf8());
        QCOMPARE(SoftSettings(inst_->dir()).slogan(), QStringLiteral("用心修好每一台"));
    }

    void failedWritesSaySoAndChangeNothing()
    {
        const QByteArray content = toGb18030("[信息]\r\n软件名称=青禾修理\r\n电话=123\r\n");
        writeBytes(softIni(), content);
        const QStringList entries = entriesOf(inst_->dir());
        open();
        typeInto(box("编_联系电话"), QStringLiteral("456"));
        prompts_->queueAnswer(false); // leaving a page with edits asks; not now
        showPage(1);
        QVERIFY(click(radio("进货价1")));
        {
            const FailingWrites failing;
            prompts_->queueAnswer(false);
            showPage(0);
            QVERIFY(click(button("按钮1")));
            prompts_->queueAnswer(false);
            showPage(1);
            QVERIFY(click(button("按钮5")));
        }
        QList<PromptRecord> said = prompts_->records();
        said.removeIf([](const PromptRecord& record) { return record.kind == PromptRecord::Kind::Ask; });
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].text.startsWith(QStringLiteral("软件信息保存失败！\n")), qPrintable(said[0].text));
        QVERIFY2(said[1].text.startsWith(QStringLiteral("其他信息保存失败！\n")), qPrintable(said[1].text));
        for (const PromptRecord& record : said) {
            QVERIFY(record.text.contains(softIni())); // says which file
            QCOMPARE(record.icon, Prompts::Icon::Error);
        }
        QVERIFY(program_->showPurchasePrice);
        QCOMPARE(fileBytes(softIni()), content);
        QCOMPARE(entriesOf(inst_->dir()), entries); // no temporary file left behind

        // Once the disk takes writes again, the same save goes through.
        QVERIFY(click(button("按钮5")));
        QCOMPARE(prompts_->last().text, QStringLiteral("其他信息保存成功!"));
        QVERIFY(!program_->showPurchasePrice);
    }

    // Through the main window, with the real dialogs: the super user saves "不显示", and the parts
    // stock window opened next hides purchase prices without a new sign-in.
    void hiddenPricesReachTheNextStockWindow()
    {
        window_.reset();
        program_.reset();
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        QVERIFY(program_->start());
        QWidget* login = nullptr;
        QVERIFY(waitFor([&] { return (login = topLevel(QStringLiteral("LoginWindow"))) != nullptr; }));
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), TestInstallation::kAdminPassword);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        MainWindow* main = nullptr;
        QVERIFY(waitFor([&] {
            main = qobject_cast<MainWindow*>(topLevel(QStringLiteral("MainWindow")));
            return main && main->isVisible();
        }));
        QVERIFY(program_->showPurchasePrice);

        const QString picture = inst_->path(QStringLiteral("登录.png"));
        QImage(36, 12, QImage::Format_RGB32).save(picture);
        ModalDriver driver;
        QStringList filters;
        QString chosen;
        MessageRecord infoSaved, otherSaved;
        QString phoneShown;
        driver.whenModal(QStringLiteral("SettingsWindow"), [&](QWidget* w) {
            driver.whenModal([&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                if (!dialog)
                    return driver.fail(QStringLiteral("no file dialog"));
                filters = dialog->nameFilters();
                // Typed as a person would (selectFile leaves a focused name box alone), then 打开.
                typeInto(child<QLineEdit>(dialog, QStringLiteral("fileNameEdit")), picture);
                static_cast<QDialog*>(dialog)->accept();
                if (dialog->isVisible()) {
                    driver.fail(QStringLiteral("the file dialog did not take the picture"));
                    dialog->reject();
                }
            });
            click(child<QPushButton>(w, QStringLiteral("按钮4")));
            chosen = child<QLineEdit>(w, QStringLiteral("编_登录图片"))->text();
            typeInto(child<QLineEdit>(w, QStringLiteral("编_联系电话")), QStringLiteral("0571-7654 3210"));
            driver.whenMessage(QMessageBox::Ok, &infoSaved);
            click(child<QPushButton>(w, QStringLiteral("按钮1")));
            // The main window behind shows the saved telephone at once.
            phoneShown = child<QLabel>(main, QStringLiteral("标_联系"))->text();
            child<QTabWidget>(w, QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
            click(child<QRadioButton>(w, QStringLiteral("进货价1")));
            driver.whenMessage(QMessageBox::Ok, &otherSaved);
            click(child<QPushButton>(w, QStringLiteral("按钮5")));
            click(child<QPushButton>(w, QStringLiteral("按钮3")));
        });
        click(child<QPushButton>(main, QStringLiteral("按钮_软件设置")));
        QVERIFY(driver.waitUntilIdle());
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QCOMPARE(filters, QStringList{"图片文件 (*.jpg *.bmp *.png *.gif)"});
        QCOMPARE(chosen, picture);
        QCOMPARE(phoneShown, QStringLiteral("0571-7654 3210"));
        QCOMPARE(infoSaved.text, QStringLiteral("软件信息保存成功"));
        QCOMPARE(otherSaved.text, QStringLiteral("其他信息保存成功!"));
        QCOMPARE(otherSaved.title, QStringLiteral("信息："));
        const SoftSettings settings(inst_->dir());
        QCOMPARE(settings.loginPicture(), picture);
        QCOMPARE(settings.showPurchasePriceText(), QStringLiteral("假"));

        bool columnHidden = false;
        bool captionHidden = false;
        driver.whenModal(QStringLiteral("PartStockWindow"), [&](QWidget* w) {
            columnHidden = child<DataGrid>(w, QStringLiteral("配件表格"))->isColumnHidden(5);
            captionHidden = child<QLabel>(w, QStringLiteral("标签10"))->isHidden();
            static_cast<QDialog*>(w)->reject();
        });
        click(child<QPushButton>(main, QStringLiteral("按钮_配件管理")));
        QVERIFY(driver.waitUntilIdle());
        QVERIFY2(driver.done(), qPrintable(driver.report()));
        QVERIFY(columnHidden);
        QVERIFY(captionHidden);

        // Deleting the windows skips the exit window.
        deleteTopLevelWindows();
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
