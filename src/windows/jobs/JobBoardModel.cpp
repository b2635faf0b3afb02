/*
 * Turns stored jobs into board rows. writeJob() takes one record and fills the row's texts, its
 * key and its colours in one pass; showFollowedUp() repeats only the last colouring for a row
 * already on screen. Headers, widths and cell texts are all matched to columns by position alone,
 * so they must keep the order of the Column enum.
 */
#include "jobs/JobBoardModel.h"

#include "data/RecordCursor.h"
#include "jobs/JobRules.h"
#include "ui/GridWidths.h"

#include <iterator>

namespace qinghe {

namespace {

// The stored columns of Column::IntakeType … Column::Address, in the board's order.
const char16_t* const kTextColumns[] = {u"接修类型", u"客户名称", u"联系电话", u"手机",     u"电子邮件", u"维修品牌",
                                        u"维修机器", u"维修型号", u"机器外观", u"随机附件", u"维修人员", u"地址"};
// Two columns, number and status, are written by hand in writeJob(), so 14 - 2 = 12 names are
// needed here.
static_assert(std::size(kTextColumns) == JobBoardModel::ColumnCount - JobBoardModel::IntakeType);

} // namespace

QStringList JobBoardModel::headers()
{
    return {QStringLiteral("业务编号"), QStringLiteral("维修状态"), QStringLiteral("接修类型"),
            QStringLiteral("客户"),     QStringLiteral("电话"),     QStringLiteral("手机"),
            QStringLiteral("电子邮件"), QStringLiteral("维修品牌"), QStringLiteral("维修机器"),
            QStringLiteral("维修型号"), QStringLiteral("机器外观"), QStringLiteral("随机附件"),
            QStringLiteral("维修员"),   QStringLiteral("地址")};
}

QList<int> JobBoardModel::widths() { return {60, 60, 60, 40, 60, -1, -1, 60, 60, 60, 60, 60, 45, -1}; }

QMap<int, QString> JobBoardModel::typicalTexts()
{
    return {{Status, jobStatusLabel(JobStatus::Waiting)},
            {Customer, typical::personName},
            {Phone, typical::phone},
            {Mobile, typical::mobile}};
}

void JobBoardModel::writeJob(int row, const RecordCursor& job)
{
    QStringList cells;
    cells.reserve(ColumnCount);
    cells << jobCode(job.readText(QStringLiteral("业务编号")));
    const QVariant status = job.value(QStringLiteral("维修状态"));
    cells << jobStatusLabel(status);
    for (const char16_t* column : kTextColumns)
        cells << job.readText(QString::fromUtf16(column));
    // The list now holds the number, the status and twelve texts, one for each column.
    setRowTexts(row, cells);
    bool numbered = false;
    const qint64 number = job.value(QStringLiteral("业务编号")).toLongLong(&numbered);
    // A number that does not convert sets no key, rather than passing 0 off as a job.
    if (numbered)
        setRowKey(row, number);
    const QColor color = jobStatusColor(status);
    if (color.isValid())
        setBackground(row, Status, color);
    if (!job.readText(QStringLiteral("回访形式")).isEmpty())
        showFollowedUp(row);
}

void JobBoardModel::showFollowedUp(int row) { setRowBackground(row, followUpHighlight()); }

} // namespace qinghe
