/*
 * Turns a job into a filled print template. prepareJobDocument drives the work: it loads the
 * template, imposes the print settings of the document's kind, reads the job (and its fees for a
 * repair order), then writes the list that documentValues builds into the grid. documentValues
 * reads nothing itself, so what is printed depends only on its arguments. The first failure ends
 * the work with a message in *error, which must not be null.
 */
#include "documents/JobDocuments.h"

#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/SoftSettings.h"
#include "data/TextForms.h"
#include "documents/CapitalAmount.h"
#include "documents/TemplateLookup.h"

#include <QDir>

namespace qinghe {

const std::vector<DocumentSpec>& documentSpecs()
{
    // documentSpec indexes this table by the enum's value, so the rows must stay in the order of
    // DocumentKind. The side margins are in 0.1 mm: 150 is 15 mm, 90 is 9 mm.
    static const std::vector<DocumentSpec> specs = {
        {DocumentKind::PickupVoucher, QStringLiteral("qj"), ShopFolder::templateName(QStringLiteral("qj")),
         QStringLiteral("取机凭证"), 150, true},
        {DocumentKind::RepairOrder, QStringLiteral("yh"), ShopFolder::templateName(QStringLiteral("yh")),
         QStringLiteral("维修单"), 90, false},
        {DocumentKind::DispatchOrder, QStringLiteral("pg"), ShopFolder::templateName(QStringLiteral("pg")),
         QStringLiteral("派工单"), 150, true},
    };
    return specs;
}

const DocumentSpec& documentSpec(DocumentKind kind) { return documentSpecs()[size_t(kind)]; }

std::optional<DocumentKind> documentKindOf(const QString& code)
{
    // The match is exact and case-sensitive: "yh" gives RepairOrder, "YH" gives nothing.
    for (const DocumentSpec& spec : documentSpecs())
        if (spec.code == code)
            return spec.kind;
    return std::nullopt;
}

PrintedShop printedShop(const QString& programDir)
{
    const SoftSettings settings(programDir);
    // Filled by position, in the field order of PrintedShop. All four are strings, so a swapped
    // pair would compile and print in the wrong cells.
    return {settings.shopName(), settings.phone(), settings.address(), settings.slogan()};
}

QString documentTime(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    return dateLiteral(time.date()) + QLatin1Char(' ') + timeOfDayText(time.time());
}

std::vector<CellValue> documentValues(DocumentKind kind, const JobRecord& job, const std::optional<DocumentFees>& fees,
                                      const PrintedShop& printed, const ShopInfo& signedIn, const QDateTime& now)
{
    const QString number = QStringLiteral("YW-%1").arg(job.number);
    switch (kind) {
    case DocumentKind::PickupVoucher:
        // Each entry is row, column, text, counted from 1. The positions must agree with the
        // template: one outside its grid, or inside a span that starts elsewhere, makes
        // prepareJobDocument refuse the whole document.
        return {{3, 2, number},
                {3, 4, documentTime(job.intakeTime)},
                {3, 6, documentTime(job.appointment)},
                {4, 2, job.customerName},
                {4, 4, job.phone},
                {4, 6, job.mobile},
                {5, 2, job.address},
                {7, 2, job.brand},
                {7, 4, job.appliance},
                {7, 6, job.model},
                {8, 2, job.appearance},
                {8, 4, job.accessories},
                {9, 2, job.warranty},
                {9, 4, job.fault},
                {14, 2, printed.shopName},
                {14, 4, printed.phone},
                {14, 5, printed.slogan},
                {15, 2, printed.address},
                {17, 1, signedIn.shopName},
                {18, 1, signedIn.phone},
                {19, 1, signedIn.address}};
    case DocumentKind::RepairOrder: {
        const DocumentFees none;
        // Both sides are const lvalues, so this binds without a copy; none has to be declared
        // before it and live as long. Its totalAmount is an invalid QVariant, which is what leaves
        // the capitals empty below.
        const DocumentFees& fee = fees ? *fees : none;
        // No fee row: "￥" with empty amounts, and no amount in capitals.
        const QString capitals = fee.totalAmount.isValid() ? capitalAmount(fee.totalAmount.toDouble()) : QString();
        return {{2, 2, documentTime(now)},
                {4, 2, number},
                {4, 4, documentTime(job.intakeTime)},
                {4, 6, documentTime(job.completedAt)},
                {5, 2, job.customerName},
                {5, 4, job.phone},
                {5, 6, job.mobile},
                {6, 2, job.address},
                {7, 2, job.brand},
                {7, 4, job.appliance},
                {7, 6, job.model},
                {8, 2, job.warranty},
                {8, 4, job.accessories},
                {8, 6, job.appearance},
                {9, 2, job.fault},
                {12, 2, documentFee(fee.partsFee)},
                {12, 4, documentFee(fee.repairFee)},
                {12, 6, documentFee(fee.serviceFee)},
                {13, 2, fee.remark},
                {14, 2, documentFee(fee.total)},
                {15, 2, capitals},
                {13, 1, signedIn.shopName},
                {14, 1, signedIn.phone},
                {15, 1, signedIn.address},
                {20, 2, printed.shopName},
                {20, 4, printed.phone},
                {20, 5, printed.slogan},
                {21, 2, printed.address}};
    }
    case DocumentKind::DispatchOrder:
        // Uses neither the fees, nor now, nor the printed shop lines; the shop's lines here come
        // from the sign-in alone.
        return {{3, 2, number},
                {3, 4, documentTime(job.intakeTime)},
                {3, 6, documentTime(job.appointment)},
                {5, 2, job.customerName},
                {5, 4, job.phone},
                {5, 6, job.mobile},
                {6, 2, job.email},
                {6, 4, job.address},
                {9, 2, job.brand},
                {9, 4, job.appliance},
                {9, 6, job.model},
                {10, 2, job.appearance},
                {10, 4, job.accessories},
                {10, 6, job.warranty},
                {11, 2, job.fault},
                {18, 1, signedIn.shopName},
                {19, 1, signedIn.phone},
                {20, 1, signedIn.address}};
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks its case.
    return {};
}

std::optional<ReportTemplate> prepareJobDocument(const QString& programDir, ShopDatabase& db, DocumentKind kind,
                                                 qint64 job, const ShopInfo& signedIn, const QDateTime& now,
                                                 QString* error)
{
    const DocumentSpec& spec = documentSpec(kind);
    const QString path = findTemplate(programDir, spec.fileName);
    // The template comes before the database: when it is missing or malformed, no query is run.
    std::optional<ReportTemplate> document = ReportTemplate::load(path, error);
    if (!document)
        return std::nullopt;

    // Works on a copy and sets it back whole, so orientation and the top and bottom margins stay
    // as the template has them. A zoom of 0 makes scale() return 1.0.
    PrintSettings settings = document->printSettings();
    settings.paper = QPageSize::A4;
    settings.leftMargin = spec.sideMargins;
    settings.rightMargin = spec.sideMargins;
    if (spec.resetZoom)
        settings.zoom = 0;
    document->setPrintSettings(settings);

    DocumentStatements statements(db);
    const std::optional<JobRecord> stored = statements.loadJob(job);
    // An empty result has two causes: a failed read is reported as such, and only otherwise is the
    // job said not to exist.
    if (!stored) {
        *error = db.failure() != DataFailure::None ? failureMessage(db.failure())
                                                   : QStringLiteral("找不到业务编号为 %1 的业务").arg(job);
        return std::nullopt;
    }
    const std::optional<DocumentFees> fees =
        kind == DocumentKind::RepairOrder ? statements.loadFees(job) : std::optional<DocumentFees>();
    // Fees that could not be read are not printed as no fees.
    if (kind == DocumentKind::RepairOrder && !fees && db.failure() != DataFailure::None) {
        *error = failureMessage(db.failure());
        return std::nullopt;
    }
    // Stops at the first cell that cannot be written. The cells already filled are dropped with
    // the local document, so the caller gets a complete document or none.
    for (const CellValue& value : documentValues(kind, *stored, fees, printedShop(programDir), signedIn, now)) {
        if (!document->setCellText(value.row, value.column, value.text)) {
            *error = QStringLiteral("打印模板文件 %1 格式有误：没有单元格 %2,%3")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(value.row)
                         .arg(value.column);
            return std::nullopt;
        }
    }
    return document;
}

} // namespace qinghe
