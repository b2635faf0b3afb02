/*
 * Turns stored job values and screen texts into what the repair workbench shows, filters by and
 * calculates with. The functions hold no state and touch no database: callers pass in values and
 * get back labels, colours, conditions, amounts or HTML. Stored statuses go through jobStatusOf
 * first, and its -1 then gives an empty label and an invalid colour, so unreadable values need no
 * check at the call site.
 */
#include "jobs/JobRules.h"

#include "data/TextForms.h"

#include <cmath>

namespace qinghe {

namespace {

struct StatusLook {
    const char16_t* label;
    QRgb color;
};

// Indexed directly by status, so the entries must stay in the order of the JobStatus constants, 0
// to 4; a new status needs its entry here and a wider range in knownStatus. The colours carry no
// alpha, which QColor's QRgb constructor ignores: they come out opaque.
constexpr StatusLook kStatuses[] = {
    {u"等待处理", 0xFFFF00}, {u"正在处理", 0x00E080}, {u"已派工", 0x80E000},
    {u"等待取机", 0x00FFFF}, {u"已完成", 0xC0C0C0},
};

bool knownStatus(int status) { return status >= JobStatus::Waiting && status <= JobStatus::Completed; }

} // namespace

int jobStatusOf(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return -1;
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // A fraction is refused instead of cut down: 2.5 gives -1, not 2. NaN fails this comparison as
    // well, and the range check comes before the cast, so an infinite or huge value is never
    // converted to int.
    if (!ok || value != std::floor(value))
        return -1;
    return value >= JobStatus::Waiting && value <= JobStatus::Completed ? int(value) : -1;
}

QString jobStatusLabel(int status)
{
    return knownStatus(status) ? QString::fromUtf16(kStatuses[status].label) : QString();
}

QString jobStatusLabel(const QVariant& stored) { return jobStatusLabel(jobStatusOf(stored)); }

QColor jobStatusColor(int status) { return knownStatus(status) ? QColor(kStatuses[status].color) : QColor(); }

QColor jobStatusColor(const QVariant& stored) { return jobStatusColor(jobStatusOf(stored)); }

Condition statusFilterCondition(const std::array<bool, 5>& checkedByStatus)
{
    // One "in" list rather than a chain of "or" terms, so the status index answers the count and the
    // first page in job-number order without walking the whole table.
    QStringList statuses;
    // With boxes 0 and 2 checked the list becomes "维修状态 in (0,2)". Only numbers from this loop
    // enter the text, so nothing needs to be bound.
    for (int status = JobStatus::Waiting; status <= JobStatus::Completed; ++status)
        if (checkedByStatus[size_t(status)])
            statuses << QString::number(status);
    if (statuses.isEmpty())
        return {};
    return Condition::test(QStringLiteral("维修状态 in (%1)").arg(statuses.join(QLatin1Char(','))));
}

QStringList jobSearchFields()
{
    return {QStringLiteral("业务编号"), QStringLiteral("序列号"),   QStringLiteral("客户名称"),
            QStringLiteral("联系电话"), QStringLiteral("手机"),     QStringLiteral("地址"),
            QStringLiteral("维修品牌"), QStringLiteral("维修机器"), QStringLiteral("维修型号"),
            QStringLiteral("报修故障"), QStringLiteral("维修人员"), QStringLiteral("厂家单号")};
}

QString jobNumberSearchValue(const QString& typed) { return codeSearchValue(typed, QStringLiteral("YW-")); }

double amountOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool isAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

double jobEarnings(const std::vector<PartLine>& parts, double repairFee, double serviceFee)
{
    // Two pieces sold for 100 in total and bought at 30 each leave 100 - 30 × 2 = 40; with a
    // repair fee of 50 and a service fee of 10 the result is 100. A part sold below cost lowers
    // the sum.
    double earnings = 0;
    for (const PartLine& part : parts)
        earnings += part.total - part.purchasePrice * part.quantity;
    return earnings + repairFee + serviceFee;
}

QString settlementQuestion(const QString& partsFee, const QString& repairFee, const QString& serviceFee,
                           const QString& total)
{
    const QString lineBreak = QStringLiteral("\r\n");
    return QStringLiteral("其配件费用为：") + partsFee + lineBreak + QStringLiteral("其维修费用为：") + repairFee +
           lineBreak + QStringLiteral("其服务费用为：") + serviceFee + lineBreak + QStringLiteral("        合计：") +
           total;
}

QString incomeVoucher(const QDate& day, qint64 job)
{
    return dateLiteral(day) + QLatin1Char(' ') + QString::number(job);
}

QString cancelQuestion(const QString& displayedCode)
{
    return QStringLiteral("你确定要取消【") + displayedCode + QStringLiteral("】维修");
}

namespace {

// Event and caption go into the markup unescaped, so they must be fixed texts, as both balloons
// pass them; a stored value would need toHtmlEscaped first.
QString balloonLink(const QString& event, const QString& caption, bool enabled)
{
    if (!enabled)
        return QStringLiteral("<span style=\"color:#8c8c8c\">") + caption + QStringLiteral("</span>");
    // Light blue: the default link colour is too dark to read on the balloon.
    return QStringLiteral("<a href=\"") + event + QStringLiteral("\"><span style=\"color:#9cd0ff\">") + caption +
           QStringLiteral("</span></a>");
}

} // namespace

QString followUpBalloon(const QString& person, const QString& result, const QString& channel, const QString& remark,
                        bool linkEnabled)
{
    return QStringLiteral("<font color=#ffffff>回访人：") + person.toHtmlEscaped() + QStringLiteral("<br>回访结果：") +
           result.toHtmlEscaped() + QStringLiteral("<br>回访形式：") + channel.toHtmlEscaped() +
           QStringLiteral("<br>备注：") + remark.toHtmlEscaped() + QStringLiteral("</font><br><hr color=red><br>") +
           balloonLink(QStringLiteral("修改"), QStringLiteral("修改回访"), linkEnabled);
}

QString noFollowUpBalloon(bool linkEnabled)
{
    return QStringLiteral("<font color=#ffffff>该客户没有回访信息，是否添加？</font><br><hr><br>") +
           balloonLink(QStringLiteral("回访"), QStringLiteral("回访用户"), linkEnabled);
}

QString deductionLabel(const QVariant& stored)
{
    // NULL converts to 0 and so reads as not deducted, the same way the part line statements treat
    // it.
    return stored.isValid() && stored.toLongLong() == 1 ? QStringLiteral("已扣") : QStringLiteral("未扣");
}

} // namespace qinghe
