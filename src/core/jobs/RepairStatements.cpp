#include "jobs/RepairStatements.h"

#include "data/BusyRetry.h"
#include "data/SchemaNames.h"
#include "jobs/JobRules.h"
#include "masterdata/PartStockStatements.h"

namespace qinghe {

PageLoad RepairStatements::boardPage(const Condition& statuses)
{
    return db_.loadPage({schema::Jobs::table, statuses, schema::Jobs::number});
}

std::optional<ListStatement> RepairStatements::searchJobs(const QString& column, const QString& pattern)
{
    // The column name comes only from the fixed list of search fields.
    if (!jobSearchFields().contains(column))
        return std::nullopt;
    // A column with an index of its own is searched in the index, a small part of the table to read;
    // the jobs found are then read by their running number, in the same order.
    static const QStringList indexed{QStringLiteral("业务编号"), QStringLiteral("客户名称")};
    const Condition matching =
        indexed.contains(column)
            ? Condition::test(
                  QStringLiteral("流水号 in (select 流水号 from 维修业务 where [%1] like ? escape '\\')").arg(column),
                  {pattern})
            : Condition::like(column, pattern);
    return ListStatement{schema::Jobs::table, matching, schema::Jobs::running};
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
    return db_.query(QStringLiteral("select * from 检修配件 where 业务编号=? order by rowid"), {job});
}

int RepairStatements::feeRowCount(qint64 job)
{
    const RecordCursor count = db_.query(QStringLiteral("select count(*) from 费用 where 业务编号=?"), {job});
    return count.failed() ? -1 : int(count.value(0).toLongLong());
}

bool RepairStatements::insertFees(qint64 job, const FeeValues& fees)
{
    // A second copy of the program may have saved the first row since it was counted, or deleted the
    // job: a second row would double the job's fees, a row without its job would never be settled.
    return db_
        .write(QStringLiteral("insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) "
                              "select ?,?,?,?,?,? where exists (select 1 from 维修业务 where 业务编号=?) "
                              "and not exists (select 1 from 费用 where 业务编号=?)"),
               {job, fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark, job, job},
               Rows::ExactlyOne)
        .ok();
}

bool RepairStatements::updateFees(qint64 job, const FeeValues& fees)
{
    return db_
        .write(QStringLiteral("update 费用 set 配件费用=?,维修费=?,服务费=?,合计=?,费用说明=? where 业务编号=?"),
               {fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark, job}, Rows::AtLeastOne)
        .ok();
}

bool RepairStatements::updateCause(qint64 job, const QString& cause)
{
    return db_.write(QStringLiteral("update 维修业务 set 故障原因=? where 业务编号=?"), {cause, job}, Rows::ExactlyOne)
        .ok();
}

WriteResult RepairStatements::updateStatus(qint64 job, int status)
{
    // A job completed meanwhile keeps its status: only a settlement ever sets or leaves 4.
    return db_.write(QStringLiteral("update 维修业务 set 维修状态=? where 业务编号=? and coalesce(维修状态,-1)<>4"),
                     {status, job}, Rows::ExactlyOne);
}

bool RepairStatements::isCompleted(qint64 job)
{
    return !db_.query(QStringLiteral("select 1 from 维修业务 where 业务编号=? and 维修状态=4 limit 1"), {job}).isEOF();
}

bool RepairStatements::updateWarranty(qint64 job, const QString& warranty)
{
    return db_
        .write(QStringLiteral("update 维修业务 set 保修类型=? where 业务编号=?"), {warranty, job}, Rows::ExactlyOne)
        .ok();
}

bool RepairStatements::exceedsStock(qint64 part, double quantity)
{
    const RecordCursor count =
        db_.query(QStringLiteral("select count(*) from 配件管理 where 配件编号=? and 数量<?"), {part, quantity});
    // Stock that cannot be read is not enough stock.
    return count.failed() || count.value(0).toLongLong() >= 1;
}

bool RepairStatements::updatePartLine(qint64 job, qint64 part, qint64 quantity, double price, double total)
{
    // A line that settlement has taken out of the stock keeps the figures it was settled with.
    return onJob(job,
                 [&] {
                     return db_.write(QStringLiteral("update 检修配件 set 数量=?,价格=?,总汇=? "
                                                     "where 业务编号=? and 配件编号=? and coalesce(扣除,0)<>1"),
                                      {quantity, price, total, job, part}, Rows::AtLeastOne);
                 })
        .ok();
}

std::optional<PartLineFigures> RepairStatements::partLineFigures(qint64 job, qint64 part)
{
    const RecordCursor line = db_.query(
        QStringLiteral(
            "select 数量,价格,总汇,扣除 from 检修配件 where 业务编号=? and 配件编号=? order by rowid limit 1"),
        {job, part});
    if (line.isEOF())
        return std::nullopt;
    return PartLineFigures{line.readText(QStringLiteral("数量")), line.readText(QStringLiteral("价格")),
                           line.readText(QStringLiteral("总汇")), line.value(QStringLiteral("扣除")).toLongLong() == 1};
}

WriteResult RepairStatements::insertPart(qint64 job, qint64 part, const QString& name, const QString& model,
                                         const QVariant& salePrice, const QVariant& purchasePrice)
{
    // A line needs its job and its part to exist, once: a job cancelled or a part deleted since the
    // lists were loaded would otherwise leave a line that no settlement can take from the stock.
    const auto insert = [&] {
        if (!db_.holdName(PartStockStatements::partTurn(part)))
            return WriteResult::failedWith(db_.failure());
        return db_.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价) "
                                        "select ?,?,?,?,0,?,0,? "
                                        "where exists (select 1 from 维修业务 where 业务编号=?) "
                                        "and exists (select 1 from 配件管理 where 配件编号=?) "
                                        "and not exists (select 1 from 检修配件 where 业务编号=? and 配件编号=?)"),
                         {job, part, name, model, salePrice, purchasePrice, job, part, job, part}, Rows::ExactlyOne);
    };
    return onJob(job, insert);
}

WriteResult RepairStatements::onJob(qint64 job, const std::function<WriteResult()>& write)
{
    if (db_.engine() != Engine::Server)
        return write();
    if (db_.inTransaction())
        return db_.holdName(jobTurn(job)) ? write() : WriteResult::failedWith(db_.failure());
    // A settlement or a cancellation of the job on another counter is waited for: the line is then
    // found deducted, or the job gone.
    return retryWhenBusy(db_, [&] {
        TransactionGuard transaction(db_);
        if (!transaction.started() || !db_.holdName(jobTurn(job)))
            return WriteResult::failedWith(db_.failure());
        const WriteResult written = write();
        return written && !transaction.commit() ? WriteResult::failedWith(db_.failure()) : written;
    });
}

bool RepairStatements::deletePart(qint64 job, qint64 part)
{
    return onJob(job,
                 [&] {
                     return db_.deleteWhere(schema::PartLines::table,
                                            Condition::equals(QStringLiteral("业务编号"), job) &&
                                                Condition::equals(QStringLiteral("配件编号"), part),
                                            Rows::Any);
                 })
        .ok();
}

std::optional<JobParties> RepairStatements::jobParties(qint64 job)
{
    const RecordCursor row =
        db_.query(QStringLiteral("select 客户名称,维修人员 from 维修业务 where 业务编号=? limit 1"), {job});
    if (row.isEOF())
        return std::nullopt;
    return JobParties{row.readString(QStringLiteral("客户名称")), row.readString(QStringLiteral("维修人员"))};
}

WriteResult RepairStatements::completeJob(qint64 job, const QDateTime& when)
{
    return db_.write(
        QStringLiteral("update 维修业务 set 维修状态=4,完成时间=? where 业务编号=? and coalesce(维修状态,-1)<>4"),
        {when, job}, Rows::ExactlyOne);
}

std::optional<std::vector<StoredPartLine>> RepairStatements::partLines(qint64 job)
{
    RecordCursor rows =
        db_.query(QStringLiteral("select rowid as 行,配件编号,数量,总汇,进货价,扣除 from 检修配件 where 业务编号=? "
                                 "order by rowid"),
                  {job});
    if (rows.failed())
        return std::nullopt;
    std::vector<StoredPartLine> lines;
    for (; !rows.isEOF(); rows.moveNext())
        lines.push_back({rows.readInteger(QStringLiteral("行")), rows.readInteger(QStringLiteral("配件编号")),
                         rows.readInteger(QStringLiteral("数量")), rows.readDouble(QStringLiteral("总汇")),
                         rows.readDouble(QStringLiteral("进货价")), rows.readInteger(QStringLiteral("扣除")) == 1});
    return lines;
}

bool RepairStatements::insertIncome(const IncomeEntry& entry)
{
    return db_
        .write(QStringLiteral("insert into 日常收支 (单据编号,日期,类型,客户,金额,收入类型,收入编号,员工) "
                              "values (?,?,0,?,?,?,?,?)"),
               {entry.voucher, entry.day, entry.customer, entry.amount, QStringLiteral("维修业务"), entry.jobNumber,
                entry.technician},
               Rows::Any)
        .ok();
}

bool RepairStatements::takeFromStock(qint64 part, qint64 quantity)
{
    return db_
        .write(QStringLiteral("update 配件管理 set 数量=数量-? where 配件编号=?"), {quantity, part}, Rows::ExactlyOne)
        .ok();
}

bool RepairStatements::markDeducted(qint64 line)
{
    return db_
        .write(QStringLiteral("update 检修配件 set 扣除=1 where rowid=? and coalesce(扣除,0)<>1"), {line},
               Rows::ExactlyOne)
        .ok();
}

WriteResult RepairStatements::deleteJob(qint64 job)
{
    return db_.deleteWhere(schema::Jobs::table, Condition::equals(schema::Jobs::number, job), Rows::Any);
}

bool RepairStatements::deleteFees(qint64 job)
{
    return db_.deleteWhere(schema::Fees::table, Condition::equals(schema::Fees::job, job), Rows::Any).ok();
}

bool RepairStatements::deleteParts(qint64 job)
{
    return db_.deleteWhere(schema::PartLines::table, Condition::equals(schema::PartLines::job, job), Rows::Any).ok();
}

} // namespace qinghe
