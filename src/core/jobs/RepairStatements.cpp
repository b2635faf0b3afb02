/*
 * Reads and writes repair jobs with their fees, part lines and history, and carries out the steps
 * of settlement and cancellation. Edits from the workbench read the old values, write the new ones
 * and add a history line within one transaction, so a failure at any step leaves nothing behind.
 * The settlement steps (completeJob, insertIncome, takeFromStock, markDeducted) open no
 * transaction and write no history themselves; their caller must do both. Part line changes go
 * through onJob, which on a server engine holds the job's turn, so they cannot interleave with a
 * settlement or cancellation of the same job.
 */
#include "jobs/RepairStatements.h"

#include "data/BusyRetry.h"
#include "data/SchemaNames.h"
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "jobs/WriteScope.h"
#include "masterdata/PartStockStatements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qinghe {

namespace {

// A stored row as JSON: every column in the shop's text forms.
QJsonObject rowObject(const RecordCursor& row)
{
    QJsonObject object;
    for (int c = 0; c < row.columnCount(); ++c)
        object.insert(row.columnNames().at(c), row.readText(c));
    return object;
}

// The fee figures in the history's words: old stored texts against the new numbers.
std::vector<FieldChange> feeChanges(const RecordCursor& before, const FeeValues& after)
{
    // A default-constructed cursor is at its end, so insertFees gets every old text as empty and
    // the history shows only the new figures. The comparison is between texts, which is why the
    // numbers pass through numberText: 50 stored and 50 saved must read alike to count as
    // unchanged.
    std::vector<FieldChange> changes;
    const auto stored = [&before](const char16_t* column) {
        return before.isEOF() ? QString() : before.readText(QString::fromUtf16(column));
    };
    JobHistory::compare(changes, QStringLiteral("配件费用"), stored(u"配件费用"), numberText(after.partsFee));
    JobHistory::compare(changes, QStringLiteral("维修费"), stored(u"维修费"), numberText(after.repairFee));
    JobHistory::compare(changes, QStringLiteral("服务费"), stored(u"服务费"), numberText(after.serviceFee));
    JobHistory::compare(changes, QStringLiteral("合计"), stored(u"合计"), numberText(after.total));
    JobHistory::compare(changes, QStringLiteral("费用说明"), stored(u"费用说明"), after.remark);
    return changes;
}

// One text column of a job as stored; empty when the job is gone.
QString storedText(ShopDatabase& db, qint64 job, const QString& column)
{
    // A column name cannot be bound as a parameter, so it is placed into the statement text.
    // Callers must pass a fixed name from the code, never typed text.
    const RecordCursor row =
        db.query(QStringLiteral("select [%1] from 维修业务 where 业务编号=? limit 1").arg(column), {job});
    return row.isEOF() ? QString() : row.readText(0);
}

} // namespace

bool RepairStatements::record(qint64 job, JobEvent event, const QString& text)
{
    // Opens no transaction: the caller calls it inside the scope of its own write and gives up the
    // commit when it returns false.
    return JobHistory(db_).record(job, user_, event, text);
}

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
    // The inner select finds the matching 流水号 values and the outer one reads those rows. In this
    // form a backslash in the pattern makes a following % or _ literal. The method only builds the
    // statement; running it is up to the caller.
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
    // A failed count gives -1, so the caller can tell it from 0, a job that has no fee row yet.
    return count.failed() ? -1 : int(count.value(0).toLongLong());
}

bool RepairStatements::insertFees(qint64 job, const FeeValues& fees)
{
    // A second copy of the program may have saved the first row since it was counted, or deleted the
    // job: a second row would double the job's fees, a row without its job would never be settled.
    WriteScope scope(db_);
    // The && chain fixes the order: insert, history line, commit. Whichever fails first stops the
    // chain before the commit. The job number is bound three times, once for the new row and once
    // for each exists test; when either test does not hold no row is inserted, and ExactlyOne
    // makes that a failure.
    return scope.started() &&
           db_.write(QStringLiteral("insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) "
                                    "select ?,?,?,?,?,? where exists (select 1 from 维修业务 where 业务编号=?) "
                                    "and not exists (select 1 from 费用 where 业务编号=?)"),
                     {job, fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark, job, job},
                     Rows::ExactlyOne) &&
           record(job, JobEvent::Fees, JobHistory::describe(feeChanges(RecordCursor(), fees))) && scope.commit();
}

bool RepairStatements::updateFees(qint64 job, const FeeValues& fees)
{
    // The scope opens before the old fees are read, so the reading, the update and the history
    // line belong to one transaction.
    WriteScope scope(db_);
    if (!scope.started())
        return false;
    // A save that changes nothing (as before each settlement) leaves no line.
    const std::vector<FieldChange> changes = feeChanges(this->fees(job), fees);
    // AtLeastOne makes saving fees for a job without a fee row fail instead of passing silently.
    // The changes had to be worked out before this point, because afterwards the stored texts are
    // already the new ones.
    return db_.write(QStringLiteral("update 费用 set 配件费用=?,维修费=?,服务费=?,合计=?,费用说明=? where 业务编号=?"),
                     {fees.partsFee, fees.repairFee, fees.serviceFee, fees.total, fees.remark, job},
                     Rows::AtLeastOne) &&
           (changes.empty() || record(job, JobEvent::Fees, JobHistory::describe(changes))) && scope.commit();
}

bool RepairStatements::updateJobText(qint64 job, const QString& column, const QString& value)
{
    WriteScope scope(db_);
    if (!scope.started())
        return false;
    // The old text is read before the update overwrites it; it serves both as the "before" of the
    // history line and as the test whether a line is needed. Saving an equal text still runs the
    // update, and so still fails for a missing job, but leaves no line.
    const QString before = storedText(db_, job, column);
    return db_.write(QStringLiteral("update 维修业务 set [%1]=? where 业务编号=?").arg(column), {value, job},
                     Rows::ExactlyOne) &&
           (before == value || record(job, JobEvent::Changed, JobHistory::describe({{column, before, value}}))) &&
           scope.commit();
}

bool RepairStatements::updateCause(qint64 job, const QString& cause)
{
    return updateJobText(job, QStringLiteral("故障原因"), cause);
}

WriteResult RepairStatements::updateStatus(qint64 job, int status)
{
    WriteScope scope(db_);
    if (!scope.started())
        return WriteResult::failedWith(db_.failure());
    // Read ahead of the update, since the history line needs the status the job had before.
    const RecordCursor before =
        db_.query(QStringLiteral("select 维修状态 from 维修业务 where 业务编号=? limit 1"), {job});
    // A job completed meanwhile keeps its status: only a settlement ever sets or leaves 4.
    const WriteResult changed =
        db_.write(QStringLiteral("update 维修业务 set 维修状态=? where 业务编号=? and coalesce(维修状态,-1)<>4"),
                  {status, job}, Rows::ExactlyOne);
    // The write's own result goes back to the caller, so a refusal (the job is completed or gone)
    // stays distinguishable from a database failure.
    if (!changed)
        return changed;
    // A NULL or unknown stored status has an empty label, so the line then has nothing before the
    // arrow. Setting the status a job already has gives equal labels and no line. The coalesce in
    // the update lets a NULL status through, because NULL<>4 would not be true in SQL.
    const QString from = before.isEOF() ? QString() : jobStatusLabel(before.value(0));
    const QString to = jobStatusLabel(status);
    if (from != to && !record(job, JobEvent::Status, QStringLiteral("%1 → %2").arg(from, to)))
        return WriteResult::failedWith(db_.failure());
    return scope.commit() ? changed : WriteResult::failedWith(db_.failure());
}

bool RepairStatements::isCompleted(qint64 job)
{
    // Settlement asks this after completeJob was refused, to tell a job that is completed already
    // from other reasons for the refusal.
    return !db_.query(QStringLiteral("select 1 from 维修业务 where 业务编号=? and 维修状态=4 limit 1"), {job}).isEOF();
}

bool RepairStatements::updateWarranty(qint64 job, const QString& warranty)
{
    return updateJobText(job, QStringLiteral("保修类型"), warranty);
}

bool RepairStatements::exceedsStock(qint64 part, double quantity)
{
    // Counts the part's row only when its stock is below the quantity: with 3 in stock, asking for
    // 5 counts 1 and exceeds, asking for 3 counts 0 and does not. Nothing is reserved by the
    // check.
    const RecordCursor count =
        db_.query(QStringLiteral("select count(*) from 配件管理 where 配件编号=? and 数量<?"), {part, quantity});
    // Stock that cannot be read is not enough stock.
    return count.failed() || count.value(0).toLongLong() >= 1;
}

bool RepairStatements::updatePartLine(qint64 job, qint64 part, qint64 quantity, double price, double total)
{
    // Works on all lines of the job with this part number, while the old figures come from the
    // first of them. The history compares quantity and price only, so a change of the total alone
    // is stored without a line. A quantity going from 2 to 3 on part 5 is recorded as "PJ-5 数量：2 →
    // 3".
    return onJob(job,
                 [&] {
                     const std::optional<PartLineFigures> before = partLineFigures(job, part);
                     std::vector<FieldChange> changes;
                     if (before) {
                         JobHistory::compare(changes, QStringLiteral("数量"), before->quantity,
                                             numberText(double(quantity)));
                         JobHistory::compare(changes, QStringLiteral("价格"), before->price, numberText(price));
                     }
                     // A line that settlement has taken out of the stock keeps the figures it was settled with.
                     const WriteResult written =
                         db_.write(QStringLiteral("update 检修配件 set 数量=?,价格=?,总汇=? "
                                                  "where 业务编号=? and 配件编号=? and coalesce(扣除,0)<>1"),
                                   {quantity, price, total, job, part}, Rows::AtLeastOne);
                     // Refused when no undeducted line matches, either because there is none or
                     // because settlement has already taken it out of the stock. Returning here
                     // keeps a history line from being written for a change that did not happen.
                     if (!written)
                         return written;
                     const bool recorded = changes.empty() || record(job, JobEvent::Part,
                                                                     partCode(QString::number(part)) + u' ' +
                                                                         JobHistory::describe(changes));
                     return recorded ? written : WriteResult::failedWith(db_.failure());
                 })
        .ok();
}

std::optional<PartLineFigures> RepairStatements::partLineFigures(qint64 job, qint64 part)
{
    // Takes the lowest rowid, so if a part stands on a job more than once the same line is chosen
    // on each call. A NULL 扣除 converts to 0 and reads as not deducted.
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
    // The new line starts with quantity 0 and total 0 and the sale price as its price;
    // updatePartLine fills in the real figures later. The purchase price is copied into the line,
    // and settlement calculates the margin from that copy.
    return onJob(job, [&] {
        // The job's turn is already held by onJob on a server engine when the part's turn is
        // taken. Code that needs both should keep this order, job before part, or two counters
        // could each wait for the other.
        if (!db_.holdName(PartStockStatements::partTurn(part)))
            return WriteResult::failedWith(db_.failure());
        // A line needs its job and its part to exist, once: a job cancelled or a part deleted since the
        // lists were loaded would otherwise leave a line that no settlement can take from the stock.
        const WriteResult inserted =
            db_.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价) "
                                     "select ?,?,?,?,0,?,0,? "
                                     "where exists (select 1 from 维修业务 where 业务编号=?) "
                                     "and exists (select 1 from 配件管理 where 配件编号=?) "
                                     "and not exists (select 1 from 检修配件 where 业务编号=? and 配件编号=?)"),
                      {job, part, name, model, salePrice, purchasePrice, job, part, job, part}, Rows::ExactlyOne);
        if (!inserted)
            return inserted;
        // The four texts are filled in by one arg call, so a "%1" inside a part's name is not
        // replaced in turn. An empty name or model leaves a double blank, which simplified()
        // removes below.
        const QString text = QStringLiteral("增加 %1 %2 %3，价格 %4")
                                 .arg(partCode(QString::number(part)), name, model, numberText(salePrice.toDouble()));
        return record(job, JobEvent::Part, text.simplified()) ? inserted : WriteResult::failedWith(db_.failure());
    });
}

WriteResult RepairStatements::onJob(qint64 job, const std::function<WriteResult()>& write)
{
    // The write and its history line go together: in the caller's transaction when one is open, else
    // in one of their own.
    const auto inScope = [&] {
        // The scope commits only after a successful write. A refused or failed write returns its
        // own result and never reaches the commit.
        WriteScope scope(db_);
        if (!scope.started())
            return WriteResult::failedWith(db_.failure());
        const WriteResult written = write();
        return written && !scope.commit() ? WriteResult::failedWith(db_.failure()) : written;
    };
    // On an engine other than the server the scope is enough, and neither a turn nor a retry is
    // used.
    if (db_.engine() != Engine::Server)
        return inScope();
    // Inside an open transaction only the job's turn is taken. Commit, rollback and any retry stay
    // with the code that opened the transaction, since a part of it cannot be repeated alone.
    if (db_.inTransaction())
        return db_.holdName(jobTurn(job)) ? write() : WriteResult::failedWith(db_.failure());
    // A settlement or a cancellation of the job on another counter is waited for: the line is then
    // found deducted, or the job gone.
    return retryWhenBusy(db_, [&] {
        // Each attempt opens its own transaction and takes the turn anew before it calls write().
        // The callback may therefore run more than once, so it must read what it needs afresh and
        // change nothing outside the database.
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
                     // Name, model and quantity are read first, because the history line needs
                     // them and the delete removes them.
                     const RecordCursor line =
                         db_.query(QStringLiteral("select 名称,型号,数量 from 检修配件 where 业务编号=? and "
                                                  "配件编号=? order by rowid limit 1"),
                                   {job, part});
                     const WriteResult deleted =
                         db_.deleteWhere(schema::PartLines::table,
                                         Condition::equals(QStringLiteral("业务编号"), job) &&
                                             Condition::equals(QStringLiteral("配件编号"), part),
                                         Rows::Any);
                     // Rows::Any means that deleting a part that is not on the job counts as
                     // success; the row count below then keeps it from leaving a history line.
                     if (!deleted)
                         return deleted;
                     if (deleted.rows() > 0 && !line.isEOF()) {
                         const QString text = QStringLiteral("删除 %1 %2 %3，数量 %4")
                                                  .arg(partCode(QString::number(part)), line.readText(0),
                                                       line.readText(1), line.readText(2));
                         if (!record(job, JobEvent::Part, text.simplified()))
                             return WriteResult::failedWith(db_.failure());
                     }
                     return deleted;
                 })
        .ok();
}

std::optional<JobParties> RepairStatements::jobParties(qint64 job)
{
    const RecordCursor row =
        db_.query(QStringLiteral("select 客户名称,维修人员 from 维修业务 where 业务编号=? limit 1"), {job});
    // nullopt stands for no row to read, whatever the reason; settlement looks at the database's
    // failure state to tell a missing job from a failed query.
    if (row.isEOF())
        return std::nullopt;
    return JobParties{row.readString(QStringLiteral("客户名称")), row.readString(QStringLiteral("维修人员"))};
}

WriteResult RepairStatements::completeJob(qint64 job, const QDateTime& when)
{
    // The condition on the old status makes settlement happen once: a second attempt finds status
    // 4, matches no row and is refused before any income is booked or stock taken. The coalesce
    // lets a job with a NULL status be completed too.
    return db_.write(
        QStringLiteral("update 维修业务 set 维修状态=4,完成时间=? where 业务编号=? and coalesce(维修状态,-1)<>4"),
        {when, job}, Rows::ExactlyOne);
}

std::optional<std::vector<StoredPartLine>> RepairStatements::partLines(qint64 job)
{
    // The rowid is read as 行 because markDeducted needs it to address one line. Job and part
    // number would not do if the same part stood on two lines.
    RecordCursor rows =
        db_.query(QStringLiteral("select rowid as 行,配件编号,数量,总汇,进货价,扣除 from 检修配件 where 业务编号=? "
                                 "order by rowid"),
                  {job});
    // nullopt means the lines could not be read; a job without parts gives an empty list and is
    // settled on its fees alone.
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
    // The voucher and job number arrive ready made in the entry, and the amount is booked as
    // given.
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
    // The subtraction happens in the database on the stored figure, 10 less 3 giving 7, so a
    // change made by another counter is not overwritten with an older number. ExactlyOne fails the
    // settlement when the part no longer exists.
    return db_
        .write(QStringLiteral("update 配件管理 set 数量=数量-? where 配件编号=?"), {quantity, part}, Rows::ExactlyOne)
        .ok();
}

bool RepairStatements::markDeducted(qint64 line)
{
    // A line already marked matches no row and so counts as a failure, which rolls back the stock
    // deduction made just before it. NULL counts as not yet deducted.
    return db_
        .write(QStringLiteral("update 检修配件 set 扣除=1 where rowid=? and coalesce(扣除,0)<>1"), {line},
               Rows::ExactlyOne)
        .ok();
}

QString RepairStatements::snapshot(qint64 job, QString* summary)
{
    const RecordCursor row = this->job(job);
    // An empty result tells cancelJob that there was no job to describe, and *summary is left
    // untouched. For a job that is found, summary must point to a string.
    if (row.isEOF())
        return {};
    // The result is one object keyed by table name: the job's row, its fee row if there is one,
    // and an array of part rows that may be empty.
    QJsonObject state{{QStringLiteral("维修业务"), rowObject(row)}};
    const RecordCursor fee = fees(job);
    if (!fee.isEOF())
        state.insert(QStringLiteral("费用"), rowObject(fee));
    QJsonArray lines;
    QStringList partTexts;
    // The same pass fills the JSON array and the readable list, where two pieces of part 5 appear
    // as "PJ-5×2".
    for (RecordCursor line = parts(job); !line.isEOF(); line.moveNext()) {
        lines.append(rowObject(line));
        partTexts << QStringLiteral("%1×%2").arg(partCode(line.readText(QStringLiteral("配件编号"))),
                                                 line.readText(QStringLiteral("数量")));
    }
    state.insert(QStringLiteral("检修配件"), lines);

    // The summary always opens with the last state, even if its label is empty; empty job fields
    // are left out.
    QStringList said{QStringLiteral("最后状态：") + jobStatusLabel(row.value(QStringLiteral("维修状态")))};
    for (const QString& column : {QStringLiteral("客户名称"), QStringLiteral("联系电话"), QStringLiteral("手机"),
                                  QStringLiteral("维修品牌"), QStringLiteral("维修机器"), QStringLiteral("维修型号"),
                                  QStringLiteral("报修故障"), QStringLiteral("维修人员")}) {
        const QString text = row.readText(column);
        if (!text.isEmpty())
            said << column + u'：' + text;
    }
    if (!fee.isEOF())
        said << QStringLiteral("费用合计：") + fee.readText(QStringLiteral("合计"));
    if (!partTexts.isEmpty())
        said << QStringLiteral("配件：") + partTexts.join(u'、');
    *summary = said.join(QStringLiteral("；"));
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

CancelOutcome RepairStatements::cancelJob(qint64 job)
{
    // Both flags live outside the callback because the callback may run several times; gone is set
    // again on each attempt that reaches the delete, so the last of these counts.
    bool busy = false;
    bool gone = false;
    const bool cancelled = retryWhenBusy(
        db_,
        [&] {
            // The job goes with its fees and parts or not at all: left-over rows would reappear under a
            // job that is later given the same number. Its warranty goes too; its history stays. A part
            // picked on another counter at the same moment waits, and then finds the job gone.
            TransactionGuard transaction(db_);
            if (!transaction.started() || !db_.holdName(jobTurn(job)))
                return false;
            QString summary;
            // The snapshot must come before the first delete, as it reads the job, fee and part
            // rows that are about to go.
            const QString state = snapshot(job, &summary);
            const WriteResult removed = deleteJob(job);
            // A job cancelled meanwhile at another counter has its line already.
            gone = removed.rows() == 0;
            // For a job that was already gone the chain still runs: rows left under the number are
            // removed and the transaction is committed, but with an empty state no second history
            // line is written.
            return removed.ok() && deleteFees(job) && deleteParts(job) &&
                   db_.write(QStringLiteral("delete from 保修 where 业务编号=?"), {job}, Rows::Any) &&
                   (state.isEmpty() || JobHistory(db_).record(job, user_, JobEvent::Cancelled, summary, state)) &&
                   transaction.commit();
        },
        &busy);
    // Success is checked first, because gone can also be true after an attempt that was rolled
    // back and means something only once the commit went through.
    if (!cancelled)
        return busy ? CancelOutcome::Busy : CancelOutcome::Failed;
    return gone ? CancelOutcome::Gone : CancelOutcome::Cancelled;
}

WriteResult RepairStatements::deleteJob(qint64 job)
{
    // Like the two deletes below it, it accepts finding no row and removes only its own table's
    // rows. They belong together in cancelJob's transaction; run alone, this one would leave fees
    // and parts without a job.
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
