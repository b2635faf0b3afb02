// The job documents of the board's search row: pickup voucher, repair order and dispatch order.
#include "documents/JobDocuments.h"
#include "jobs/RepairWindow.h"
#include "shell/Program.h"
#include "ui/DocumentPreview.h"
#include "ui/Prompts.h"

namespace qinghe {

void RepairWindow::printDocument(DocumentKind kind)
{
    if (!hasSelectedJob()) {
        program_.prompts().inform(this, QStringLiteral("请选择一条记录"));
        return;
    }
    // The shop's lines are read from its settings file now; those of the sign-in come from ShopInfo.
    QString error;
    const std::optional<ReportTemplate> document =
        prepareJobDocument(program_.folder().root(), program_.database(), kind, selectedJob(), program_.shopInfo,
                           QDateTime::currentDateTime(), &error);
    if (!document) {
        program_.prompts().inform(this, error);
        return;
    }
    previewDocument(*document, this);
}

} // namespace qinghe
