// The program's own message boxes and file dialogs: text shown as written, Qt's captions in Chinese.
#include "kit/ModalDriver.h"
#include "ui/MessagePrompts.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

class MessagePromptsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotedTextIsNotMarkup();
    void fileDialogSpeaksChinese();
};

void MessagePromptsTest::quotedTextIsNotMarkup()
{
    MessagePrompts messages;
    Prompts& prompts = messages;
    ModalDriver driver;
    // Starts as RichText, so the PlainText check below can pass only if the step ran and read the
    // box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    driver.whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    // ask() blocks until the step clicks Cancel, so the step has to be queued first.
    // QMessageBox::text() gives back the string as it was set in either format; the format check
    // is what proves that the tag and the &amp; appear literally.
    QVERIFY(!prompts.ask(nullptr, QStringLiteral("你确定要删除<b>x</b>&amp;这条数据吗？")));
    QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, QStringLiteral("你确定要删除<b>x</b>&amp;这条数据吗？"));
}

void MessagePromptsTest::fileDialogSpeaksChinese()
{
    // An English system still gets Chinese: the whole program speaks it.
    QVERIFY(installQtTranslations(*qApp, QLocale(QLocale::English, QLocale::UnitedStates)));
    MessagePrompts prompts;
    ModalDriver driver;
    QString lookIn;
    QString fileName;
    QString accept;
    // The captions are read while the dialog is open. These object names belong to Qt's own widget
    // dialog, not to a native one. The closing reject() makes saveFile() return the empty string
    // expected below.
    driver.whenModal([&](QWidget* w) {
        lookIn = w->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        fileName = w->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        accept = w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
        qobject_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(prompts.saveFile(nullptr, QStringLiteral("数据备份"), QDir::tempPath(),
                              QStringLiteral("备份文件(*.bfd)|*.bfd")),
             QString());
    QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
    for (const QString& text : {lookIn, fileName, accept}) {
        QVERIFY2(!text.isEmpty(), "a caption of the dialog is missing");
        // One character from U+4E00 upwards, where the common Chinese ideographs begin, is enough:
        // 保 is U+4FDD and passes, while the letters of "Save" all lie below U+0080.
        QVERIFY2(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; }),
                 qPrintable(text));
    }
}

QTEST_MAIN(MessagePromptsTest)
#include "tst_messageprompts.moc"
