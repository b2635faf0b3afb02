#pragma once

#include "data/Condition.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

// The rules of the repair workbench that need no window: status labels and colours, the board's
// filter and search values, a job's earnings and the texts the workbench shows.
namespace qinghe {

// 维修业务.维修状态: 0 等待处理 … 4 已完成.
namespace JobStatus {
constexpr int Waiting = 0;
constexpr int InProgress = 1;
constexpr int Dispatched = 2;
constexpr int ForCollection = 3;
constexpr int Completed = 4;
} // namespace JobStatus

// A stored status (维修状态) as one of JobStatus; -1 for NULL or a value outside 0 to 4.
int jobStatusOf(const QVariant& stored);
// The label of a stored status; empty for a value outside 0 to 4.
QString jobStatusLabel(int status);
QString jobStatusLabel(const QVariant& stored);
// The board's colour of a status (cell and filter box); invalid outside 0 to 4.
QColor jobStatusColor(int status);
QColor jobStatusColor(const QVariant& stored);
// A job with a follow-up record is shown on this colour across its whole row.
inline QColor followUpHighlight() { return QColor(0x00, 0xFF, 0x00); }

// The board's condition from its filter boxes, indexed by status: "维修状态 in (…)" with the status of
// every checked box; every row when none is checked (all jobs).
Condition statusFilterCondition(const std::array<bool, 5>& checkedByStatus);

// The fields the board searches, in the order the list offers them; each is also the column searched.
QStringList jobSearchFields();
// What a search of "业务编号" looks for: the half-width text, with a typed "YW-" (any case) and what
// stands before it dropped, so YW-12, yw-12, ＹＷ－１２ and 12 all look for 12.
QString jobNumberSearchValue(const QString& typed);

// An amount read from the screen: empty (or anything that is not a number) counts 0.
double amountOf(const QString& text);
// Whether a fee field holds a number that can be stored.
bool isAmount(const QString& text);

// One row of a job's parts grid as settlement reads it.
struct PartLine {
    double quantity = 0;
    double total = 0;         // sale total, 总汇
    double purchasePrice = 0; // per unit, 进货价
};
// The shop's margin on a job: per part the sale total less the purchase cost, plus the repair and
// service fees. The amount the customer pays is not it.
double jobEarnings(const std::vector<PartLine>& parts, double repairFee, double serviceFee);

// The confirmation asked before a settlement, with the four fee fields as the screen shows them.
QString settlementQuestion(const QString& partsFee, const QString& repairFee, const QString& serviceFee,
                           const QString& total);
inline QString settlementQuestionTitle() { return QStringLiteral("确认取机？"); }
// The voucher number of a settlement's income entry: "2024-3-5 17".
QString incomeVoucher(const QDate& day, qint64 job);
// The question before a job is cancelled, with its displayed code ("YW-17").
QString cancelQuestion(const QString& displayedCode);

// The follow-up balloon of a completed job. Stored values are escaped, so they show as text. For a
// user whose scheme forbids the follow-up (flag 7) the link is shown greyed, as a text that does nothing.
QString followUpBalloon(const QString& person, const QString& result, const QString& channel, const QString& remark,
                        bool linkEnabled = true);
QString noFollowUpBalloon(bool linkEnabled = true);
// The scheme flag that gates the follow-up record (客户回访).
constexpr int kFollowUpFlag = 7;

// Displayed codes of jobs and parts.
inline QString jobCode(const QString& number) { return QStringLiteral("YW-") + number; }
inline QString partCode(const QString& number) { return QStringLiteral("PJ-") + number; }
// "未扣" / "已扣" for a part row's deduction mark.
QString deductionLabel(const QVariant& stored);
inline QString notDeducted() { return QStringLiteral("未扣"); }

} // namespace qinghe
