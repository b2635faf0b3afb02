// Job documents: the amount in capitals, the template format, what each document writes where, and
// the PDF read back the way a customer's mail program or a search would read it.
#include "data/ShopDatabase.h"
#include "data/SoftSettings.h"
#include "documents/CapitalAmount.h"
#include "documents/JobDocuments.h"
#include "documents/ReportTemplate.h"
#include "documents/TemplateRenderer.h"
#include "kit/PdfText.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Month, day, hour and minute are all single digits, so the expected "2024-3-5 9:5" on the voucher
// shows that documents write date parts without leading zeros.
const QDateTime kReceived(QDate(2024, 3, 5), QTime(9, 5));
// Name and address differ from those DocumentShop writes to the settings (维修部 against 城西店, 88号
// against 88号一楼), so a cell filled from the wrong source fails its comparison. The phone is the
// same in both, which is why settingsAtPrintingBesideSignIn changes it first.
const ShopInfo kSignedIn{QStringLiteral("青禾家电维修部"), QStringLiteral("0571-86001234"),
                         QStringLiteral("城西路88号")};

// An installation (templates included, as init makes it) with its database open, on the engine of the
// running test's row.
struct DocumentShop {
    // A failing QVERIFY returns from this constructor only, with the failure recorded; the test
    // function that declared the shop carries on from there.
    DocumentShop()
    {
        QVERIFY2(inst.isValid(), qPrintable(inst.error()));
        QVERIFY(inst.openDatabase(db));
        // These are the details printedShop reads back from the same directory when a document is
        // made. 公司宣言 is left out on purpose of the voucher test, which expects the standard slogan
        // in its place.
        SoftSettings settings(inst.dir());
        QVERIFY(settings.setValues(SoftSettings::infoSection(),
                                   {{QStringLiteral("使用者"), QStringLiteral("青禾家电城西店")},
                                    {QStringLiteral("电话"), kSignedIn.phone},
                                    {QStringLiteral("地址"), QStringLiteral("城西路88号一楼")}}));
    }

    // A job with every printed field filled; completed at 17:30 on 8 March when `completed`.
    void addJob(qint64 number, bool completed)
    {
        // The values are bound by position, so they must stay in the order of the column list. An
        // unfinished job gets status 1 and a null 完成时间, a completed one status 4 and a real time.
        QVERIFY(db.write(
            QStringLiteral("insert into 维修业务 (业务编号,接修类型,接修日期,预约时间,客户名称,联系电话,手机,电子邮件,"
                           "地址,维修品牌,维修机器,维修型号,机器外观,随机附件,报修故障,保修类型,维修人员,维修状态,"
                           "完成时间) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {number, QStringLiteral("用户送修"), kReceived, QDateTime(QDate(2024, 3, 12), QTime(14, 30)),
             QStringLiteral("周九"), QStringLiteral("0571-88880001"), QStringLiteral("13900001111"),
             QStringLiteral("zhou@example.com"), QStringLiteral("文一路12号3单元"), QStringLiteral("美的"),
             QStringLiteral("空调"), QStringLiteral("KFR-35GW"), QStringLiteral("九成新"), QStringLiteral("遥控器"),
             QStringLiteral("不制冷"), QStringLiteral("保外"), QStringLiteral("李师傅"), completed ? 4 : 1,
             completed ? QVariant(QDateTime(QDate(2024, 3, 8), QTime(17, 30))) : QVariant()}));
    }
    // 合计 is stored as the sum of the three parts, e.g. 360 + 80 + 20.5 = 460.5. A job for which
    // this is not called has no row in 费用 at all, which is a different case from fees of zero.
    void addFees(qint64 job, double parts, double repair, double service)
    {
        QVERIFY(db.write(QStringLiteral("insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) "
                                        "values (?,?,?,?,?,?)"),
                         {job, parts, repair, service, parts + repair + service, QStringLiteral("更换压缩机")}));
    }

    // Makes the document as printing does, at the fixed time 9 March 2024, 8:07, so that printed
    // dates can be compared as constants. The result is empty on failure and callers still have to
    // check it, because failTest does not stop the calling test.
    std::optional<ReportTemplate> prepare(DocumentKind kind, qint64 job, QString* error = nullptr)
    {
        QString message;
        std::optional<ReportTemplate> document = prepareJobDocument(
            inst.dir(), db, kind, job, kSignedIn, QDateTime(QDate(2024, 3, 9), QTime(8, 7)), &message);
        // A caller that passes `error` wants to look at the failure itself, so the test is not
        // failed for it; the message is handed over after success as well. Without `error` a
        // missing document fails the test with its reason.
        if (error)
            *error = message;
        else if (!document)
            failTest(message);
        return document;
    }

    // Declared before the database, hence destroyed after it: the directory must outlive the
    // database opened in it.
    TestInstallation inst;
    ShopDatabase db;
};

// The text the PDF shows inside the cell that starts at row, column.
QString pdfCellText(const ReportTemplate& document, const QList<PdfWord>& words, int row, int column)
{
    // The placement is computed from the same template the PDF was made from, so page and
    // rectangle are those of the printed cell. `placed.cell` is an index into cells(), not a cell.
    // A place merely covered by a span matches nothing and gives the "(no cell …)" text, which
    // cannot be mistaken for an empty cell.
    const TemplatePlacement placement = placeTemplate(document);
    for (const PlacedCell& placed : placement.cells) {
        const TemplateCell& cell = document.cells()[placed.cell];
        if (cell.row == row && cell.column == column)
            return textInside(words, placed.page, placed.rect);
    }
    return QStringLiteral("(no cell %1,%2)").arg(row).arg(column);
}

// Brings an expected text into the form in which PDF text is compared, without spaces and line
// breaks: "2024-3-5 9:5" becomes "2024-3-59:5". The argument is taken by value, so the caller's
// string stays as it is.
QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); }

// A grid of three rows and two columns with one style, "big". `cells` is the inside of the JSON
// array and may be empty; `extra` is inserted after the rows and must therefore start with its own
// comma, as in ", \"print\": {…}".
QByteArray minimalTemplate(const QByteArray& cells, const QByteArray& extra = {})
{
    return "{\"format\": \"qinghe-grd 1\", \"columns\": [300, 300], \"rows\": [100, 100, 100]" + extra +
           ", \"styles\": {\"big\": {\"size\": 20}}, \"cells\": [" + cells + "]}";
}

// Truncate matters when a longer template is overwritten: leftover bytes after the new end would
// spoil the JSON.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened; the caller notices because the text it
// looks for is then not contained.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DocumentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows added here are global data in Qt Test: each test function of the class runs once for
    // each engine row, multiplied by its own data rows.
    void initTestCase_data() { addEngineRows(); }
    // Runs before each of those runs, so the engine row is taken up before the test builds its
    // DocumentShop.
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void capitalAmount_data();
    void capitalAmount();
    void templateFormatFaults_data();
    void templateFormatFaults();
    void placementFollowsZoomAndPages();
    void printSettingsOfEachDocument();
    void pdfHoldsTheJobInItsCells_data();
    void pdfHoldsTheJobInItsCells();
    void unfinishedJobWithoutFees();
    void longTextIsNeverCutSilently_data();
    void longTextIsNeverCutSilently();
    void settingsAtPrintingBesideSignIn();
    void templateProblemsNameTheFile_data();
    void templateProblemsNameTheFile();
};

// Two rules run through the rows: an amount without fen ends in 整 and one with fen does not, and 零
// stands once for a gap of zeros between digits that are written.
void DocumentsTest::capitalAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("zero") << 0.0 << "零元整";
    QTest::newRow("fen only") << 0.05 << "伍分";
    QTest::newRow("jiao only") << 0.5 << "伍角整";
    QTest::newRow("ten: 壹拾") << 10.0 << "壹拾元整";
    QTest::newRow("teen") << 16.0 << "壹拾陆元整";
    QTest::newRow("jiao, no fen") << 10.5 << "壹拾元伍角整";
    // 零 fills the missing jiao here because yuan precede it; in "fen only" nothing precedes, and
    // 伍分 stands alone.
    QTest::newRow("no jiao before fen") << 100.07 << "壹佰元零柒分";
    QTest::newRow("zero inside") << 1409.5 << "壹仟肆佰零玖元伍角整";
    QTest::newRow("zeros inside") << 6007.14 << "陆仟零柒元壹角肆分";
    QTest::newRow("million") << 1000000.0 << "壹佰万元整";
    // The digits are read in groups of four: 100|1000. The lower group starts with a digit other
    // than zero, so no 零 follows 万. In 100100, read as 10|0100, the lower group starts with a zero
    // and 零 is written.
    QTest::newRow("zeros end the 万 group") << 1001000.10 << "壹佰万壹仟元壹角整";
    QTest::newRow("zeros across groups") << 100100.0 << "壹拾万零壹佰元整";
    // Read as 1|0000|1000: the empty middle group writes neither digits nor 万, just one 零.
    QTest::newRow("a whole zero group") << 100001000.0 << "壹亿零壹仟元整";
    // Read as 1|2345|6789|0123: the highest group counts 万 of 亿, so 亿 is written once, after
    // 贰仟叁佰肆拾伍.
    QTest::newRow("万亿") << 1234567890123.45 << "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分";
    // The double nearest to 1.005 lies slightly below it, and 1.005 * 100 gives a little less than
    // 100.5. Rounding that plainly would yield 1.00, while 1.01 is expected.
    QTest::newRow("nearest fen, up") << 1.005 << "壹元零壹分";
    QTest::newRow("nearest fen, down") << 2.994 << "贰元玖角玖分";
    // Rounding comes before the split into yuan, jiao and fen; 9.999 becomes 10.00 and leaves no
    // nine behind.
    QTest::newRow("rounds to the next yuan") << 9.999 << "壹拾元整";
    QTest::newRow("negative") << -12.3 << "负壹拾贰元叁角整";
    // An amount beyond the range gives an empty text rather than a wrong one.
    QTest::newRow("too large") << 1e16 << "";
}

void DocumentsTest::capitalAmount()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    // The qualification is needed: inside this class the plain name finds the test method, which
    // hides the function under test.
    QCOMPARE(qinghe::capitalAmount(amount), capitals);
}

// `fault` is a fragment that the error message must contain, so the wording around it may change
// without touching these rows. Places are given as row, column.
void DocumentsTest::templateFormatFaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("fault"); // empty: the template is sound
    // The span is rows, then columns: this cell covers 1,1 and 1,2 and leaves the other places of
    // the grid empty, which the test function relies on.
    QTest::newRow("sound") << minimalTemplate("{\"at\": [1, 1], \"span\": [1, 2], \"style\": \"big\"}") << "";
    QTest::newRow("not JSON") << QByteArray("{\"format\": ") << "不是有效的 JSON";
    // This text lacks columns and rows as well, yet the fault must name the format: that check has
    // to come first.
    QTest::newRow("another format") << QByteArray("{\"format\": \"grid 2\"}") << "不是本系统的打印模板";
    QTest::newRow("no columns") << QByteArray("{\"format\": \"qinghe-grd 1\", \"rows\": [100]}") << "列宽";
    // The grid has three rows, and a cell two rows high that starts in row 3 would need a fourth.
    QTest::newRow("span leaves the grid") << minimalTemplate("{\"at\": [3, 1], \"span\": [2, 1]}") << "超出表格";
    // The first cell covers rows 1 to 2 and columns 1 to 2. The message names the place where both
    // meet, not the start of the first cell.
    QTest::newRow("overlapping cells") << minimalTemplate("{\"at\": [1, 1], \"span\": [2, 2]}, {\"at\": [2, 2]}")
                                       << "重叠于 2,2";
    QTest::newRow("unknown style") << minimalTemplate("{\"at\": [1, 1], \"style\": \"huge\"}") << "\"huge\" 不存在";
    // Rows and columns count from 1, so 0 is no place.
    QTest::newRow("row 0") << minimalTemplate("{\"at\": [0, 1]}") << "at 必须是";
    QTest::newRow("unknown paper") << minimalTemplate("", ", \"print\": {\"paper\": \"A9\"}") << "不认识的纸张";
    QTest::newRow("negative margin") << minimalTemplate("", ", \"print\": {\"margins\": {\"left\": -5}}")
                                     << "页边距 left";
    QTest::newRow("unreadable size") << minimalTemplate("{\"at\": [1, 1], \"size\": 0}") << "字号";
}

void DocumentsTest::templateFormatFaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, fault);
    QString error;
    const std::optional<ReportTemplate> parsed = ReportTemplate::parse(json, &error);
    if (fault.isEmpty()) {
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->printSettings().leftMargin, 230); // the defaults, in 0.1 mm
        QCOMPARE(parsed->printSettings().zoom, 0);
        // A place the template leaves empty takes a text in the default look; a covered one does not.
        ReportTemplate document = *parsed;
        QVERIFY(document.setCellText(3, 2, QStringLiteral("x")));
        QCOMPARE(document.cellText(3, 2), QStringLiteral("x"));
        QVERIFY(!document.setCellText(1, 2, QStringLiteral("y")));
        // The grid ends at row 3; a place outside it takes no text, just like a covered one.
        QVERIFY(!document.setCellText(4, 1, QStringLiteral("y")));
        return;
    }
    // A faulty template yields no object at all, not a partly filled one, and the reason arrives
    // through `error`.
    QVERIFY(!parsed);
    QVERIFY2(error.contains(fault), qPrintable(error));
}

// Sizes in the template are in 0.1 mm, placements in mm: a column of 500 is 50 mm wide at zoom 0,
// which places the grid at its natural size.
void DocumentsTest::placementFollowsZoomAndPages()
{
    QString error;
    // 30 rows of 12 mm: 251 mm between the margins hold 20 of them.
    QByteArray rows = "[120";
    for (int i = 1; i < 30; ++i)
        rows += ", 120";
    rows += "]";
    std::optional<ReportTemplate> document =
        ReportTemplate::parse("{\"format\": \"qinghe-grd 1\", \"columns\": [500, 500], \"rows\": " + rows +
                                  ", \"cells\": [{\"at\": [20, 1]}, {\"at\": [21, 2]}]}",
                              &error);
    QVERIFY2(document, qPrintable(error));
    TemplatePlacement placement = placeTemplate(*document);
    QCOMPARE(placement.pages, 2);
    QCOMPARE(placement.cells[0].page, 0);
    // Row 20 starts at 23 + 19 * 12 = 251 mm and ends at 263. Row 21 would end at 275, past the
    // bottom margin at 297 - 23 = 274, and so moves to the next page.
    QCOMPARE(placement.cells[0].rect, QRectF(23, 23 + 19 * 12, 50, 12));
    QCOMPARE(placement.cells[1].page, 1);
    QCOMPARE(placement.cells[1].rect, QRectF(23 + 50, 23, 50, 12)); // the next page starts at its top margin

    // At 50 % a row is 6 mm high, so 30 rows take 180 mm and fit on one page; row 21 then starts
    // at 23 + 20 * 6 = 143 mm. The placement does not follow the settings by itself and is
    // computed again after each change.
    PrintSettings settings = document->printSettings();
    settings.zoom = 50;
    document->setPrintSettings(settings);
    placement = placeTemplate(*document);
    QCOMPARE(placement.pages, 1);
    QCOMPARE(placement.cells[1].rect, QRectF(23 + 25, 23 + 20 * 6, 25, 6));

    // A grid wider than the paper is narrowed to the space between the margins.
    settings.zoom = 400;
    document->setPrintSettings(settings);
    placement = placeTemplate(*document);
    // 400 % would make the 100 mm grid 400 mm wide. A4 leaves 210 - 46 = 164 mm between the
    // margins, so the scale stops at 1.64.
    QCOMPARE(placement.scale, (210 - 46) / 100.0);

    // Two pages in the PDF too.
    settings.zoom = 0;
    document->setPrintSettings(settings);
    QVERIFY(document->setCellText(20, 1, QStringLiteral("第一页")));
    QVERIFY(document->setCellText(21, 2, QStringLiteral("第二页")));
    const QList<PdfWord> words = pdfWords(templatePdf(*document));
    QCOMPARE(textInside(words, 0, QRectF(0, 0, 210, 297)), QStringLiteral("第一页"));
    QCOMPARE(textInside(words, 1, QRectF(0, 0, 210, 297)), QStringLiteral("第二页"));
}

// Edits each template in the installation, prepares the document from it and compares which
// settings came from the template and which were forced. Top margin and orientation are the
// template's; paper and side margins are not.
void DocumentsTest::printSettingsOfEachDocument()
{
    DocumentShop shop;
    shop.addJob(7, true);
    // Whatever the templates say, the documents print on A4 with their side margins; the voucher and
    // the dispatch order at 100 %, the repair order at the template's zoom.
    for (const DocumentSpec& spec : documentSpecs()) {
        const QString path = shop.inst.path(spec.fileName);
        QByteArray json = readFile(path);
        // Checked beforehand because replace() changes nothing when it finds no match, and the
        // later A4 check would then pass without having tested anything.
        QVERIFY(json.contains("\"paper\": \"A4\""));
        json.replace("\"paper\": \"A4\"", "\"paper\": \"A5\"");
        json.replace("\"orientation\": \"portrait\"", "\"orientation\": \"landscape\"");
        json.replace("\"top\": 230", "\"top\": 120");
        const qsizetype zoomAt = json.indexOf("\"zoom\": ");
        QVERIFY(zoomAt > 0);
        // Replaces from the key to the end of the line, whatever number stood there. The new text
        // has no comma, so zoom must be the last entry of its object in the template.
        json.replace(zoomAt, json.indexOf('\n', zoomAt) - zoomAt, "\"zoom\": 90");
        writeFile(path, json);

        const std::optional<ReportTemplate> document = shop.prepare(spec.kind, 7);
        QVERIFY(document);
        const PrintSettings& settings = document->printSettings();
        QCOMPARE(settings.paper, QPageSize::A4);
        QCOMPARE(settings.orientation, QPageLayout::Landscape);
        QCOMPARE(settings.topMargin, 120);
        // Not edited above, so it still has its 23 mm and shows that just the top margin was
        // changed.
        QCOMPARE(settings.bottomMargin, 230);
        QCOMPARE(settings.leftMargin, spec.sideMargins);
        QCOMPARE(settings.rightMargin, spec.sideMargins);
        QCOMPARE(settings.zoom, spec.kind == DocumentKind::RepairOrder ? 90 : 0);
    }
    // In 0.1 mm: 15 mm at the sides of the voucher and the dispatch order, 9 mm on the repair
    // order.
    QCOMPARE(documentSpec(DocumentKind::PickupVoucher).sideMargins, 150);
    QCOMPARE(documentSpec(DocumentKind::RepairOrder).sideMargins, 90);
    QCOMPARE(documentSpec(DocumentKind::DispatchOrder).sideMargins, 150);
}

void DocumentsTest::pdfHoldsTheJobInItsCells_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("取机凭证") << int(DocumentKind::PickupVoucher);
    QTest::newRow("维修单") << int(DocumentKind::RepairOrder);
    QTest::newRow("派工单") << int(DocumentKind::DispatchOrder);
}

// Checks in two steps: the loop compares the PDF with what documentValues computes, and the switch
// compares the prepared cells with constants. The loop alone would accept a wrong value as long as
// it is printed faithfully.
void DocumentsTest::pdfHoldsTheJobInItsCells()
{
    QFETCH(int, kind);
    DocumentShop shop;
    shop.addJob(1207, true);
    shop.addFees(1207, 360, 80, 20.5);
    const std::optional<ReportTemplate> document = shop.prepare(DocumentKind(kind), 1207);
    QVERIFY(document);
    QCOMPARE(document->printSettings().paper, QPageSize::A4);
    const QList<PdfWord> words = pdfWords(templatePdf(*document));
    QVERIFY(!words.isEmpty());

    // Every value the document writes reads back from its own cell, after the cell's fixed prefix.
    const std::optional<JobRecord> job = DocumentStatements(shop.db).loadJob(1207);
    // The arguments must be the same as in DocumentShop::prepare, including the printing time, or
    // the cells that depend on them would not match.
    const std::vector<CellValue> values =
        documentValues(DocumentKind(kind), *job, DocumentStatements(shop.db).loadFees(1207),
                       printedShop(shop.inst.dir()), kSignedIn, QDateTime(QDate(2024, 3, 9), QTime(8, 7)));
    for (const CellValue& value : values) {
        // An empty value would compare equal to the bare prefix and prove nothing, hence a job
        // with every field filled and a fee row.
        QVERIFY2(!value.text.isEmpty(), qPrintable(QStringLiteral("%1,%2 empty").arg(value.row).arg(value.column)));
        const TemplateCell* cell = document->cellAt(value.row, value.column);
        QVERIFY(cell);
        QCOMPARE(pdfCellText(*document, words, value.row, value.column), withoutSpaces(cell->prefix + value.text));
    }

    // The values themselves, as the shop reads them.
    const auto cellText = [&](int row, int column) { return document->cellText(row, column); };
    switch (DocumentKind(kind)) {
    case DocumentKind::PickupVoucher:
        QCOMPARE(cellText(3, 2), QStringLiteral("YW-1207"));
        QCOMPARE(cellText(3, 4), QStringLiteral("2024-3-5 9:5"));
        QCOMPARE(cellText(3, 6), QStringLiteral("2024-3-12 14:30"));
        QCOMPARE(cellText(9, 4), QStringLiteral("不制冷"));
        QCOMPARE(cellText(14, 2), QStringLiteral("青禾家电城西店"));
        QCOMPARE(cellText(14, 5), QStringLiteral("竭诚为您服务")); // soft.ini names no slogan
        // The footer takes the name from sign-in, while cell 14,2 above takes the one from the
        // settings.
        QCOMPARE(cellText(17, 1), kSignedIn.shopName);
        break;
    case DocumentKind::RepairOrder:
        QCOMPARE(cellText(2, 2), QStringLiteral("2024-3-9 8:7"));
        QCOMPARE(cellText(4, 6), QStringLiteral("2024-3-8 17:30"));
        QCOMPARE(cellText(8, 6), QStringLiteral("九成新"));
        // Amounts are written without padding: 360 has no decimals and 20.5 has one.
        QCOMPARE(cellText(12, 2), QStringLiteral("￥360"));
        QCOMPARE(cellText(12, 6), QStringLiteral("￥20.5"));
        QCOMPARE(cellText(13, 2), QStringLiteral("更换压缩机"));
        QCOMPARE(cellText(14, 2), QStringLiteral("￥460.5"));
        // The capitals are made from the total in 14,2, not from one of the single fees.
        QCOMPARE(cellText(15, 2), QStringLiteral("肆佰陆拾元伍角整"));
        break;
    case DocumentKind::DispatchOrder:
        QCOMPARE(cellText(6, 2), QStringLiteral("zhou@example.com"));
        QCOMPARE(cellText(6, 4), QStringLiteral("文一路12号3单元"));
        QCOMPARE(cellText(10, 6), QStringLiteral("保外"));
        QCOMPARE(cellText(20, 1), kSignedIn.address);
        break;
    }
    // The fixed texts stay: the title prints above the values; nothing was cut, so nothing follows.
    QVERIFY(!textInside(words, 0, QRectF(0, 0, 210, 40)).isEmpty());
    // The square of 1000 mm takes in the whole page in either orientation. The last page is
    // enough, since the list of cut texts comes after the grid.
    QVERIFY(!textInside(words, words.last().page, QRectF(0, 0, 1000, 1000)).contains(withoutSpaces(kCutTextsHeading)));
}

// A text too long for its cell shrinks, then wraps within the cell; what still does not fit ends with
// "…" in the cell and is printed whole after the grid, so the customer signs for all of it.
void DocumentsTest::longTextIsNeverCutSilently_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column"); // of 维修业务
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cellColumn");
    QTest::addColumn<bool>("cut"); // true: too long even wrapped
    // Repeats a sentence until the text is long enough and then cuts it to exactly 143 characters,
    // so the length does not depend on the sentences chosen.
    QString fault = QStringLiteral("开机后压缩机启动约十分钟即自动停机，室内机显示E5故障代码，");
    while (fault.size() < 143)
        fault += QStringLiteral("断电重启后可以短暂恢复但不久又再次出现同样的问题，");
    fault.truncate(143);
    QTest::newRow("a 143-character fault on the voucher")
        << int(DocumentKind::PickupVoucher) << "报修故障" << fault << 9 << 4 << true;
    // The address has no spaces to break at, and is still expected complete within its cell.
    QTest::newRow("a long e-mail on the dispatch order")
        << int(DocumentKind::DispatchOrder) << "电子邮件"
        << "zhou.jiuyuan@jinsejiayuan-xiaoqu.example.com" << 6 << 2 << false;
}

void DocumentsTest::longTextIsNeverCutSilently()
{
    QFETCH(int, kind);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, row);
    QFETCH(int, cellColumn);
    QFETCH(bool, cut);
    DocumentShop shop;
    shop.addJob(8, false);
    // A column name cannot be bound as a parameter, so it is put into the statement, while the
    // value is bound. The number 8 must match the job added above.
    QVERIFY(shop.db.write(QStringLiteral("update 维修业务 set %1=? where 业务编号=8").arg(column), {value}));
    const std::optional<ReportTemplate> document = shop.prepare(DocumentKind(kind), 8);
    QVERIFY(document);
    const QList<PdfWord> words = pdfWords(templatePdf(*document));
    QVERIFY(!words.isEmpty());
    const QString inCell = pdfCellText(*document, words, row, cellColumn);
    QString everything;
    // Joins the pages in order, so that text printed after the grid is found even when it falls on
    // a further page.
    for (int page = 0; page <= words.last().page; ++page)
        everything += textInside(words, page, QRectF(0, 0, 1000, 1000));
    const QString heading = withoutSpaces(kCutTextsHeading);
    if (!cut) {
        QCOMPARE(inCell, withoutSpaces(value));
        QVERIFY(!everything.contains(heading));
        return;
    }
    QVERIFY2(inCell.endsWith(QChar(0x2026)), qPrintable(inCell));
    // What stays in the cell must be the beginning of the value, with chopped(1) taking off the
    // "…", and longer than 40 characters: a cell that keeps just a few words would not pass.
    QVERIFY2(inCell.size() > 40 && withoutSpaces(value).startsWith(inCell.chopped(1)), qPrintable(inCell));
    const qsizetype after = everything.indexOf(heading);
    QVERIFY2(after >= 0, qPrintable(everything));
    // The search starts at the heading, so a match can come only from the list after the grid.
    QVERIFY2(everything.indexOf(withoutSpaces(value), after) > after, qPrintable(everything));
}

void DocumentsTest::unfinishedJobWithoutFees()
{
    DocumentShop shop;
    shop.addJob(3, false);
    const std::optional<ReportTemplate> document = shop.prepare(DocumentKind::RepairOrder, 3);
    QVERIFY(document);
    // No completion time: the cell stays empty (never "100-1-1 0:0"); no fee row: "￥" and no capitals.
    QCOMPARE(document->cellText(4, 6), QString());
    // The three single fees and the total.
    for (const auto& [row, column] : {std::pair{12, 2}, {12, 4}, {12, 6}, {14, 2}})
        QCOMPARE(document->cellText(row, column), QStringLiteral("￥"));
    // No fee row is not the same as a total of zero, for which capitalAmount would give 零元整.
    QCOMPARE(document->cellText(15, 2), QString());
    QCOMPARE(document->cellText(13, 2), QString());
    const QList<PdfWord> words = pdfWords(templatePdf(*document));
    QCOMPARE(pdfCellText(*document, words, 4, 6), QString());
    QCOMPARE(pdfCellText(*document, words, 12, 4), QStringLiteral("￥"));
    // Goes through the words of the whole PDF, as the placeholder date could turn up in a cell
    // other than 4,6.
    for (const PdfWord& word : words)
        QVERIFY2(!word.text.contains(QStringLiteral("100-1-1")), qPrintable(word.text));

    // A job without an appointment leaves that cell of the voucher empty too.
    QVERIFY(shop.db.write(QStringLiteral("update 维修业务 set 预约时间=null where 业务编号=3")));
    QCOMPARE(shop.prepare(DocumentKind::PickupVoucher, 3)->cellText(3, 6), QString());
}

void DocumentsTest::settingsAtPrintingBesideSignIn()
{
    DocumentShop shop;
    shop.addJob(5, false);
    // The phone changed in the settings since sign-in: the shop's lines take the new one, the footer
    // the one of the sign-in.
    SoftSettings settings(shop.inst.dir());
    QVERIFY(
        settings.setValues(SoftSettings::infoSection(), {{QStringLiteral("电话"), QStringLiteral("0571-99990000")},
                                                         {QStringLiteral("公司宣言"), QStringLiteral("修好每一台")}}));
    const std::optional<ReportTemplate> voucher = shop.prepare(DocumentKind::PickupVoucher, 5);
    QVERIFY(voucher);
    QCOMPARE(voucher->cellText(14, 4), QStringLiteral("0571-99990000"));
    QCOMPARE(voucher->cellText(14, 5), QStringLiteral("修好每一台"));
    // Still the phone of kSignedIn, although the settings now hold another one.
    QCOMPARE(voucher->cellText(18, 1), kSignedIn.phone);
    const QList<PdfWord> words = pdfWords(templatePdf(*voucher));
    QCOMPARE(pdfCellText(*voucher, words, 14, 4), QStringLiteral("0571-99990000"));
    // cellText gives the bare value, whereas the PDF shows it after the cell's fixed prefix 电话：.
    QCOMPARE(pdfCellText(*voucher, words, 18, 1), QStringLiteral("电话：0571-86001234"));
    const std::optional<ReportTemplate> order = shop.prepare(DocumentKind::RepairOrder, 5);
    // The repair order draws on the same two sources, in cells of its own.
    QCOMPARE(order->cellText(20, 4), QStringLiteral("0571-99990000"));
    QCOMPARE(order->cellText(14, 1), kSignedIn.phone);
}

void DocumentsTest::templateProblemsNameTheFile_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "找不到打印模板文件：";
    // A folder in the template's place exists but cannot be opened as a file, which gives a
    // message different from the one for a missing file.
    QTest::newRow("unreadable") << "folder"
                                << "无法读取打印模板文件：";
    QTest::newRow("damaged") << "damaged"
                             << "格式有误：不是有效的 JSON";
    // This template is sound in itself, but its grid ends at row 3. The repair order's cell 2,2 is
    // there, so 4,2 is the one reported.
    QTest::newRow("lacks a cell") << "small"
                                  << "格式有误：没有单元格 4,2";
}

void DocumentsTest::templateProblemsNameTheFile()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    DocumentShop shop;
    shop.addJob(2, false);
    const QString path = shop.inst.path(QStringLiteral("yh.grd"));
    // The removal alone is the "missing" case; the other problems put something else in the same
    // place.
    QVERIFY(QFile::remove(path));
    if (problem == QStringLiteral("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (problem == QStringLiteral("damaged"))
        writeFile(path, "{\"format\": \"qinghe-grd 1\", ");
    else if (problem == QStringLiteral("small"))
        writeFile(path, minimalTemplate("{\"at\": [2, 2], \"style\": \"big\"}"));
    QString error;
    // `error` is passed so that the expected failure does not fail the test inside prepare.
    QVERIFY(!shop.prepare(DocumentKind::RepairOrder, 2, &error));
    QVERIFY2(error.startsWith(message) || error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));

    // A job that is gone is said as such.
    if (problem == QStringLiteral("missing")) {
        // The voucher has a template of its own that was not touched, so the message can be about
        // the job alone.
        QVERIFY(!shop.prepare(DocumentKind::PickupVoucher, 99, &error));
        QCOMPARE(error, QStringLiteral("找不到业务编号为 99 的业务"));
    }
}

QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
