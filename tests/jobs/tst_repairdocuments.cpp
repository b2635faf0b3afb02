// The board's document buttons: 取机凭证, 维修单 and 派工单 of the selected job, shown in the print
// preview; what the preview prints is read back from a PDF printed through it.
#include "documents/JobDocuments.h"
#include "documents/TemplateRenderer.h"
#include "jobs/RepairFixture.h"
#include "kit/ModalDriver.h"
#include "kit/PdfText.h"

#include "data/SoftSettings.h"

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The tests put these details into the program's sign-in state and pass them again to
// prepareJobDocument, so both documents are filled from the same shop.
const ShopInfo kSignedIn{QStringLiteral("青禾家电维修部"), QStringLiteral("0571-86001234"),
                         QStringLiteral("城西路88号")};

// Prints the preview that is open into a PDF file, as "print to file" would, and closes it.
ModalDriver::Action printToPdf(const QString& path, QString* title)
{
    // The step runs later, while the preview is open, so the string behind title must outlive the
    // click that opens it.
    return [path, title](QWidget* window) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(window);
        auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        // The window is closed even on failure, because the click that opened it does not return
        // while the dialog is still running.
        if (!preview) {
            failTest(QStringLiteral("the print preview has no preview widget"));
            window->close();
            return;
        }
        *title = dialog->windowTitle();
        // Format and file name go on the dialog's own printer before print(), which renders the
        // pages to that printer.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        preview->print();
        dialog->reject();
    };
}

// A file that cannot be opened reads as empty bytes, so the tests fail on the missing cell text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PDF's text inside the document's cell row, column.
QString cellInPdf(const ReportTemplate& document, const QList<PdfWord>& words, int row, int column)
{
    // The place of a cell comes from laying out the template, not from the PDF. The document
    // passed in must therefore have the same layout as the printed one, or the rectangle picks up
    // other words.
    for (const PlacedCell& placed : placeTemplate(document).cells) {
        const TemplateCell& cell = document.cells()[placed.cell];
        if (cell.row == row && cell.column == column)
            return textInside(words, placed.page, placed.rect);
    }
    // A cell that was not placed gives this marker instead of an empty string, so a check that a
    // cell is blank cannot pass because the cell is missing.
    return QStringLiteral("(no cell)");
}

} // namespace

class RepairDocumentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These rows are global test data: each test function runs once per row, and
    // eachButtonPreviewsItsDocument once per combination with its own three rows.
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void noSelectedJobNoPreview();
    void eachButtonPreviewsItsDocument_data();
    void eachButtonPreviewsItsDocument();
    void voucherTakesSettingsNowAndShopOfSignIn();
    void missingTemplateIsNamed();
    void previewKeepsItsPageSetUpAndFitsTheScreen();
};

void RepairDocumentsTest::noSelectedJobNoPreview()
{
    RepairShop shop;
    shop.addJob(Job(1, 0));
    shop.open();
    ModalDriver driver; // no step: a preview that opened would be a failure
    for (const char* name : {"按钮1", "按钮3", "按钮4"})
        QVERIFY(click(shop.button(QString::fromUtf8(name))));
    QCOMPARE(shop.prompts->texts(), QStringList({"请选择一条记录", "请选择一条记录", "请选择一条记录"}));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

// numberRow is the row holding the job number in column 2 and the intake time in column 4. The
// kind travels as an int and is cast back in the test.
void RepairDocumentsTest::eachButtonPreviewsItsDocument_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("numberRow");
    QTest::newRow("取机凭证") << "按钮1" << int(DocumentKind::PickupVoucher) << 3;
    QTest::newRow("维修单") << "按钮3" << int(DocumentKind::RepairOrder) << 4;
    QTest::newRow("派工单") << "按钮4" << int(DocumentKind::DispatchOrder) << 3;
}

void RepairDocumentsTest::eachButtonPreviewsItsDocument()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, numberRow);
    RepairShop shop;
    shop.addJob(Job(6, 1));
    // Job 6 is also on the board, so a document printed for a job other than the selected one
    // would not show YW-7.
    shop.addJob(Job(7, 1, QStringLiteral("周九")));
    shop.program->shopInfo = kSignedIn;
    shop.open();
    QVERIFY(shop.select(7));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    QString title;
    ModalDriver driver;
    // The step must be registered before the click, which returns only after the preview has
    // closed; by then the PDF and the title are ready.
    driver.whenModal(QStringLiteral("PrintPreview"), printToPdf(pdf, &title), 15000);
    QVERIFY(click(shop.button(button)));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QVERIFY(shop.prompts->records().isEmpty());
    QCOMPARE(title, QStringLiteral("打印预览 - ") + documentSpec(DocumentKind(kind)).title);

    // The selected job, in the cells of its document.
    QString error;
    // The same document is prepared again only to learn where its cells lie; the text compared
    // below is read from the PDF.
    const std::optional<ReportTemplate> document =
        prepareJobDocument(shop.inst.dir(), shop.db(), DocumentKind(kind), 7, kSignedIn, QDateTime(), &error);
    QVERIFY2(document, qPrintable(error));
    const QList<PdfWord> words = pdfWords(readFile(pdf));
    QCOMPARE(cellInPdf(*document, words, numberRow, 2), QStringLiteral("YW-7"));
    // The customer's row does not follow from numberRow: the number and customer rows are 3 and 4
    // on the voucher, 4 and 5 on the repair order, but 3 and 5 on the dispatch order.
    const int customerRow = DocumentKind(kind) == DocumentKind::PickupVoucher ? 4 : 5;
    QCOMPARE(cellInPdf(*document, words, customerRow, 2), QStringLiteral("周九"));
    // Intake at 9:05 on 5 March 2024: "2024-3-5 9:5", read back without its space.
    QCOMPARE(cellInPdf(*document, words, numberRow, 4), QStringLiteral("2024-3-59:5"));
    if (DocumentKind(kind) == DocumentKind::RepairOrder) {
        QCOMPARE(cellInPdf(*document, words, 4, 6), QString()); // unfinished
        // No fees were added for job 7, so the currency sign stands without an amount.
        QCOMPARE(cellInPdf(*document, words, 12, 2), QStringLiteral("￥"));
    }
}

// The voucher shows two phone numbers from two sources: row 14 takes the one stored in the
// settings when it is printed, row 18 the one held since the sign-in. Different numbers make a
// mix-up visible.
void RepairDocumentsTest::voucherTakesSettingsNowAndShopOfSignIn()
{
    RepairShop shop;
    shop.addJob(Job(3, 3));
    shop.program->shopInfo = kSignedIn;
    // The phone changed in the settings after the sign-in.
    QVERIFY(SoftSettings(shop.inst.dir())
                .setValue(SoftSettings::infoSection(), QStringLiteral("电话"), QStringLiteral("0571-99990000")));
    shop.open();
    // A job in status 3 is hidden by the default filters, so this box must be ticked before the
    // job can be selected.
    QVERIFY(click(shop.box("选待取")));
    QVERIFY(shop.select(3));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    QString title;
    ModalDriver driver;
    driver.whenModal(QStringLiteral("PrintPreview"), printToPdf(pdf, &title), 15000);
    QVERIFY(click(shop.button(QStringLiteral("按钮1"))));
    QVERIFY2(driver.done(), qPrintable(driver.report()));

    QString error;
    const std::optional<ReportTemplate> voucher =
        prepareJobDocument(shop.inst.dir(), shop.db(), DocumentKind::PickupVoucher, 3, kSignedIn, QDateTime(), &error);
    QVERIFY2(voucher, qPrintable(error));
    const QList<PdfWord> words = pdfWords(readFile(pdf));
    QCOMPARE(cellInPdf(*voucher, words, 14, 4), QStringLiteral("0571-99990000"));
    QCOMPARE(cellInPdf(*voucher, words, 18, 1), QStringLiteral("电话：0571-86001234"));
    QCOMPARE(cellInPdf(*voucher, words, 14, 5), QStringLiteral("竭诚为您服务"));
}

void RepairDocumentsTest::missingTemplateIsNamed()
{
    RepairShop shop;
    shop.addJob(Job(2, 0));
    // remove() also fails when the file does not exist, so this check proves that the template was
    // there before.
    QVERIFY(QFile::remove(shop.inst.path(QStringLiteral("pg.grd"))));
    shop.open();
    QVERIFY(shop.select(2));
    // No step is registered, so the error must come as a prompt and no preview may open.
    ModalDriver driver;
    QVERIFY(click(shop.button(QStringLiteral("按钮4"))));
    QCOMPARE(shop.prompts->texts(), QStringList{QStringLiteral("找不到打印模板文件：") +
                                                QDir::toNativeSeparators(shop.inst.path(QStringLiteral("pg.grd")))});
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

// The user's choice of 横向 (or any page set-up) holds through every repaint of the preview and for
// the print itself; the preview with its frame fits the screen's free area.
void RepairDocumentsTest::previewKeepsItsPageSetUpAndFitsTheScreen()
{
    RepairShop shop;
    shop.addJob(Job(4, 1));
    shop.open();
    QVERIFY(shop.select(4));
    QRect frame;
    QRect screenFree;
    QList<QPageLayout::Orientation> seen;
    ModalDriver driver;
    driver.whenModal(
        QStringLiteral("PrintPreview"),
        [&](QWidget* window) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(window);
            auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
            if (!preview) {
                window->close();
                return driver.fail(QStringLiteral("no print preview"));
            }
            // The sizes are taken while the dialog is on screen, with its title bar and borders,
            // and compared after it has closed, since a failed QVERIFY in here would leave only
            // the lambda.
            frame = dialog->frameGeometry();
            screenFree = dialog->screen()->availableGeometry();
            preview->setLandscapeOrientation(); // repaints the preview
            // The orientation is read after each repaint and after the print, because paint code
            // that set the page layout again would turn it back to portrait.
            seen << dialog->printer()->pageLayout().orientation();
            preview->updatePreview();
            seen << dialog->printer()->pageLayout().orientation();
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            // The directory and its PDF are deleted when the step ends, after print() has
            // returned; only the orientation matters here.
            QTemporaryDir dir;
            dialog->printer()->setOutputFileName(dir.filePath(QStringLiteral("landscape.pdf")));
            preview->print();
            seen << dialog->printer()->pageLayout().orientation();
            dialog->reject();
        },
        15000);
    QVERIFY(click(shop.button(QStringLiteral("按钮1"))));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    // Exactly three landscape entries are expected, so a step that stopped early fails here too.
    QCOMPARE(seen, QList<QPageLayout::Orientation>(3, QPageLayout::Landscape));
    QVERIFY2(frame.height() <= screenFree.height() && frame.width() <= screenFree.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screenFree.width())
                            .arg(screenFree.height())));
}

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(RepairDocumentsTest)
#include "tst_repairdocuments.moc"
