#include "ui/DocumentPreview.h"

#include "documents/ReportTemplate.h"
#include "documents/TemplateRenderer.h"
#include "ui/Controls.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qinghe {

bool previewDocument(const ReportTemplate& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title());
    printer.setPageLayout(document.printSettings().pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + document.title());
    // The template's page set-up is the start; what the user sets up in the preview then holds for
    // every repaint and for the print itself.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { paintTemplate(document, target, PageSetup::FromDevice); });
    dialog.resize(900, 760);
    fitAvailableScreen(&dialog);
    // The preview accepts once it has printed; closing it rejects.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qinghe
