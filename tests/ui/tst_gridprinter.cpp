// The grid's print-out: a PDF from the same painter as the preview, page by page.
#include "kit/TestKit.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

void fillGrid(DataGrid& grid, int rows)
{
    grid.setColumns({QStringLiteral("单据编号"), QStringLiteral("金额"), QStringLiteral("编号")}, {120, 60, 0});
    grid.setColumnKind(1, DataGrid::ColumnKind::Currency);
    DataGrid::Fill fill(grid);
    grid.setRowCount(1);
    for (int i = 0; i < rows; ++i) {
        const int row = grid.appendRow();
        grid.setRow(row, {QStringLiteral("2024-3-5-0%1").arg(i), QString::number(i * 1.5), QString::number(i)});
        if (i % 2)
            grid.setRowBackground(row, QColor(0xFF, 0xFF, 0xC0));
        grid.setForeground(row, 1, QColor(0xFF, 0, 0));
    }
}

// Pages of a PDF as Qt writes it: one "/Type /Page" object each (the tree itself is "/Pages").
int pdfPages(const QString& path, QByteArray* head = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (head)
        *head = bytes.left(4);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(bytes).count(page));
}

int printedPages(int rows, const QTemporaryDir& dir, QByteArray* head = nullptr)
{
    DataGrid grid;
    fillGrid(grid, rows);
    const QString path = dir.filePath(QStringLiteral("grid-%1.pdf").arg(rows));
    // A list of the shop's records: the owner's alone, whatever the umask, and no file but the PDF.
    const mode_t mask = ::umask(0);
    const bool written = writeGridPdf(grid, path, QStringLiteral("日常收支  收入合计:0元 开支合计:0元 纯利润:0"));
    ::umask(mask);
    if (!written || QFile::permissions(path) != (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser) ||
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp-")).size() != 0)
        return -1;
    return pdfPages(path, head);
}

} // namespace

class TestGridPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfPagesFollowTheRows();
    void unwritablePathFails();
    void previewOpensAsPrintPreview();
};

void TestGridPrinter::pdfPagesFollowTheRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QByteArray head;
    QCOMPARE(printedPages(0, dir, &head), 1); // an empty list still prints its title and header
    QCOMPARE(head, QByteArray("%PDF"));
    QCOMPARE(printedPages(1, dir), 1);

    // A long list runs over several pages, and twice the rows take about twice the pages.
    const int pages = printedPages(300, dir);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const int doubled = printedPages(600, dir);
    QVERIFY2(doubled == 2 * pages || doubled == 2 * pages - 1,
             qPrintable(QStringLiteral("%1 then %2").arg(pages).arg(doubled)));
}

void TestGridPrinter::unwritablePathFails()
{
    DataGrid grid;
    fillGrid(grid, 3);
    QVERIFY(!writeGridPdf(grid, QStringLiteral("/nonexistent-folder/grid.pdf"), QStringLiteral("x")));
}

void TestGridPrinter::previewOpensAsPrintPreview()
{
    DataGrid grid;
    fillGrid(grid, 40);
    ModalDriver driver;
    driver.whenModal(
        QStringLiteral("PrintPreview"), [](QWidget* preview) { preview->close(); }, 15000);
    previewGrid(grid, QStringLiteral("日常收支"), nullptr);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

QTEST_MAIN(TestGridPrinter)
#include "tst_gridprinter.moc"
