#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace qinghe {

class ReportTemplate;

// Where a template's cells land on paper. The grid starts at the top left margin, scaled by the zoom
// (and narrowed to the space between the margins when it is wider); a row that does not fit the rest
// of a page begins the next one.
struct PlacedCell {
    size_t cell; // index into the template's cells()
    int page;    // from 0
    QRectF rect; // millimetres from the paper's top left corner
};
struct TemplatePlacement {
    double scale = 1; // the zoom as it is applied
    int pages = 1;
    std::vector<PlacedCell> cells;
};
TemplatePlacement placeTemplate(const ReportTemplate& document);
// The same on a page set up otherwise than the template says (the preview's page set-up).
TemplatePlacement placeTemplate(const ReportTemplate& document, const QPageLayout& layout);

// Whose page set-up a painting follows: the template's, or the one the device holds now (the print
// preview's, which the user may have changed).
enum class PageSetup { FromTemplate, FromDevice };

// Paints a filled template page by page onto the print preview's QPrinter or a QPdfWriter; with
// PageSetup::FromTemplate the device takes the template's paper, orientation and margins first. A
// text that had to be cut in its cell is printed whole below the grid (or on a page of its own), so
// nothing the customer signs for is left out. False when it cannot be painted.
bool paintTemplate(const ReportTemplate& document, QPagedPaintDevice* device,
                   PageSetup setup = PageSetup::FromTemplate);

// The heading of the texts printed whole after the grid.
inline const QString kCutTextsHeading = QStringLiteral("以下内容在单据上未能完整显示：");

// The document as a PDF: text stays text, in the fonts the template names (embedded), so it can be
// searched and copied. Empty when it could not be made.
QByteArray templatePdf(const ReportTemplate& document);

// Writes that PDF through a temporary file and a rename, so the path holds either nothing new or the
// whole document; false and *error when it cannot be written.
bool writeTemplatePdf(const ReportTemplate& document, const QString& path, QString* error);

} // namespace qinghe
