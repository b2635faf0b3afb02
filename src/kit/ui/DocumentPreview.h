#pragma once

class QWidget;

namespace qinghe {

class ReportTemplate;

// The print preview of a filled template (objectName "PrintPreview"), from which the user prints,
// sets up the page or saves a PDF; returns when it closes: true when it was printed from there.
bool previewDocument(const ReportTemplate& document, QWidget* parent);

} // namespace qinghe
