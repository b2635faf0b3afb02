#pragma once

#include "data/ShopInfo.h"
#include "documents/DocumentStatements.h"
#include "documents/ReportTemplate.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qinghe {

class ShopDatabase;

// The three documents of a job.
enum class DocumentKind { PickupVoucher, RepairOrder, DispatchOrder };

// What each document prints on: its template (the shop's own, else the one installed with the program),
// and the settings it imposes on the template's own (always A4; left and right margins in 0.1 mm; the
// zoom back to 100 % or the template's).
struct DocumentSpec {
    DocumentKind kind;
    QString code;     // "qj", "yh", "pg": the admin tool's name for it
    QString fileName; // its template's name in the shop folder (ShopFolder::templateName)
    QString title;    // "取机凭证"
    int sideMargins;
    bool resetZoom;
};
const DocumentSpec& documentSpec(DocumentKind kind);
std::optional<DocumentKind> documentKindOf(const QString& code);
const std::vector<DocumentSpec>& documentSpecs();

// The shop's lines read from the shop's settings file when a document is printed.
struct PrintedShop {
    QString shopName;
    QString phone;
    QString address;
    QString slogan;
};
PrintedShop printedShop(const QString& programDir);

struct CellValue {
    int row;
    int column;
    QString text;
};

// A printed time: 2024-3-5 9:5; empty for a time the job does not have (no completion yet, no
// appointment), never the year 100.
QString documentTime(const QDateTime& time);
// A printed fee: "￥" and the amount as stored ("￥" alone for none).
inline QString documentFee(const QString& amount) { return QStringLiteral("￥") + amount; }

// The cells a document writes, in the order it writes them.
std::vector<CellValue> documentValues(DocumentKind kind, const JobRecord& job, const std::optional<DocumentFees>& fees,
                                      const PrintedShop& printed, const ShopInfo& signedIn, const QDateTime& now);

// A job's document, ready to paint: the template (see findTemplate) with the document's print
// settings and the job's values written in. Nothing, and *error in the shop's words, when the template
// is missing or unreadable (the message names the file), lacks one of the cells, or the job is gone.
std::optional<ReportTemplate> prepareJobDocument(const QString& programDir, ShopDatabase& db, DocumentKind kind,
                                                 qint64 job, const ShopInfo& signedIn, const QDateTime& now,
                                                 QString* error);

} // namespace qinghe
