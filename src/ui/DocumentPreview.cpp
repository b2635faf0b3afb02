/*
 * Shows a modal print preview of a template, with the page layout taken from its print settings
 * and the pages painted by paintTemplate() whenever the dialog asks for them.
 */
#include "ui/DocumentPreview.h"

#include "documents/ReportTemplate.h"
#include "documents/TemplateRenderer.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qinghe {

void previewDocument(const ReportTemplate& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title());
    printer.setPageLayout(document.printSettings().pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + document.title());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { paintTemplate(document, target); });
    dialog.resize(900, 760);
    // Blocks until the dialog closes, so the printer and the captured document reference stay
    // valid for every repaint.
    dialog.exec();
}

} // namespace qinghe
