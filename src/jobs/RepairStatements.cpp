/*
 * Turns each request of the repair workbench into a single SQL statement on the shop database. The
 * job number 业务编号 ties a job in 维修业务 to its fees in 费用 and its part lines in 检修配件, while 配件管理
 * holds the stock and 日常收支 the income. Reads hand back a cursor, a page or a plain value, and
 * writes report success as a bool. No method opens a transaction, so a caller that needs several
 * writes to succeed together has to group them itself.
 */
#include "jobs/RepairStatements.h"

#include "jobs/JobRules.h"

namespace qinghe {

// Ascending by job number: the board fills from the last record back, so the highest numbers come
// first and its row limit drops the lowest.
PageLoad RepairStatements::boardPage(const QString& statusCondition)
{
    return db_.loadPage(QStringLiteral("维修业务"), statusCondition, {}, QStringLiteral("order by 业务编号"));
}

RecordCursor RepairStatements::searchJobs(const QString& column, const QString& pattern)
{
    // The column name comes only from the fixed list of search fields.
    if (!jobSearchFields().contains(column))
        return {};
    // A column name cannot be a bound parameter, so it goes into the text in brackets; the pattern
    // stays bound.
    return db_.query(QStringLiteral("select * from 维修业务 where [%1] like ? order by 流水号").arg(column), {pattern});
}

RecordCursor RepairStatements::job(qint64 number)
{
    return db_.query(QStringLiteral("select * from 维修业务 where 业务编号=?"), {number});
}

RecordCursor RepairStatements::fees(qint64 job)
{
    return db_.query(QStringLiteral("select * from 费用 where 业务编号=?"), {job});
}

RecordCursor RepairStatements::parts(qint64 job)
{
    // Rowid order normally follows insertion, so a part that receivePart() appended at the bottom
    // stays there after a reload.
    return db_.query(QStringLiteral("select * from 检修配件 where 业务编号=? order by rowid"), {job});
}

// saveDetail() chooses by this count: 0 leads to an insert, more to an update.
int RepairStatements::feeRowCount(qint64 job)
{
    return int(db_.query(QStringLiteral("select count(*) from 费用 where 业务编号=?"), {job}).value(0).toLongLong());
}

bool RepairStatements::insertFees(qint64 job, const FeeValues& fees)
{
    return db_.execute(QStringLiteral("insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) "
                                      "values (?,?,?,?,?,?)"),
                       {job, fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark});
}

bool RepairStatements::updateFees(qint64 job, const FeeValues& fees)
{
    return db_.execute(QStringLiteral("update 费用 set 配件费用=?,维修费=?,服务费=?,合计=?,费用说明=? "
                                      "where 业务编号=?"),
                       {fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark, job});
}

bool RepairStatements::updateCause(qint64 job, const QString& cause)
{
    return db_.execute(QStringLiteral("update 维修业务 set 故障原因=? where 业务编号=?"), {cause, job});
}

// Leaves 完成时间 untouched; chooseStatus() sends the completed choice to settle() instead of here.
bool RepairStatements::updateStatus(qint64 job, int status)
{
    return db_.execute(QStringLiteral("update 维修业务 set 维修状态=? where 业务编号=?"), {status, job});
}

bool RepairStatements::updateWarranty(qint64 job, const QString& warranty)
{
    return db_.execute(QStringLiteral("update 维修业务 set 保修类型=? where 业务编号=?"), {warranty, job});
}

// The comparison is strict: with 5 in stock, a quantity of 5 gives false and 6 gives true. A part
// without a stock row matches nothing and gives false.
bool RepairStatements::exceedsStock(qint64 part, double quantity)
{
    const RecordCursor count =
        db_.query(QStringLiteral("select count(*) from 配件管理 where 配件编号=? and 数量<?"), {part, quantity});
    return count.value(0).toLongLong() >= 1;
}

// The total is stored as passed, not computed here, so the caller must keep it equal to quantity
// times price, such as 2 at 15 giving 30.
bool RepairStatements::updatePartLine(qint64 job, qint64 part, double quantity, double price, double total)
{
    return db_.execute(QStringLiteral("update 检修配件 set 数量=?,价格=?,总汇=? where 业务编号=? and 配件编号=?"),
                       {quantity, price, total, job, part});
}

// A new line starts with quantity and total 0, adding nothing to the parts fee until its quantity
// is edited. The prices are variants so that an empty one can be stored as NULL.
bool RepairStatements::insertPart(qint64 job, qint64 part, const QString& name, const QString& model,
                                  const QVariant& salePrice, const QVariant& purchasePrice)
{
    return db_.execute(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价) "
                                      "values (?,?,?,?,0,?,0,?)"),
                       {job, part, name, model, salePrice, purchasePrice});
}

bool RepairStatements::deletePart(qint64 job, qint64 part)
{
    return db_.deleteWhere(QStringLiteral("检修配件"), QStringLiteral("业务编号=? and 配件编号=?"), {job, part});
}

// Status and completion time go into one update, so neither is stored without the other.
bool RepairStatements::completeJob(qint64 job, const QDateTime& when)
{
    return db_.execute(QStringLiteral("update 维修业务 set 维修状态=4,完成时间=? where 业务编号=?"), {when, job});
}

// 收入编号 receives the job number, which links the entry back to its job.
bool RepairStatements::insertIncome(const IncomeEntry& entry)
{
    return db_.execute(QStringLiteral("insert into 日常收支 (单据编号,日期,类型,客户,金额,收入类型,收入编号,员工) "
                                      "values (?,?,0,?,?,?,?,?)"),
                       {entry.voucher, entry.day, entry.customer, entry.amount, QStringLiteral("维修业务"),
                        entry.jobNumber, entry.technician});
}

// Subtracts inside the database from the current stock, so 5 less 2 leaves 3 whatever figure the
// window last showed.
bool RepairStatements::takeFromStock(qint64 part, double quantity)
{
    return db_.execute(QStringLiteral("update 配件管理 set 数量=数量-? where 配件编号=?"), {quantity, part});
}

// Needs both numbers, since the same part may be on other jobs. partCellEdited() refuses changes
// to a line marked this way.
bool RepairStatements::markDeducted(qint64 job, qint64 part)
{
    return db_.execute(QStringLiteral("update 检修配件 set 扣除=1 where 配件编号=? and 业务编号=?"), {part, job});
}

// Removes only the job's own row; its fees and part lines go through deleteFees() and
// deleteParts().
bool RepairStatements::deleteJob(qint64 job)
{
    return db_.deleteWhere(QStringLiteral("维修业务"), QStringLiteral("业务编号=?"), {job});
}

bool RepairStatements::deleteFees(qint64 job)
{
    return db_.deleteWhere(QStringLiteral("费用"), QStringLiteral("业务编号=?"), {job});
}

bool RepairStatements::deleteParts(qint64 job)
{
    return db_.deleteWhere(QStringLiteral("检修配件"), QStringLiteral("业务编号=?"), {job});
}

} // namespace qinghe
