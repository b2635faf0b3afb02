/*
 * Reads and overwrites the follow-up columns of a job's row. save calls load for the old values,
 * compares them with the new ones and commits the update together with its history line.
 */
#include "jobs/FollowUpStatements.h"

#include "data/ShopDatabase.h"
#include "jobs/JobHistory.h"
#include "jobs/WriteScope.h"

namespace qinghe {

std::optional<FollowUpRecord> FollowUpStatements::load(qint64 job)
{
    const RecordCursor row =
        db_.query(QStringLiteral("select 回访形式,回访人,回访结果,备注 from 维修业务 where 业务编号=? limit 1"), {job});
    if (row.isEOF())
        return std::nullopt;
    return FollowUpRecord{row.readString(QStringLiteral("回访形式")), row.readString(QStringLiteral("回访人")),
                          row.readString(QStringLiteral("回访结果")), row.readString(QStringLiteral("备注"))};
}

bool FollowUpStatements::save(qint64 job, const FollowUpRecord& record)
{
    WriteScope scope(db_);
    if (!scope.started())
        return false;
    // A job without a row compares as empty texts; the update below then matches nothing and save
    // returns false.
    const FollowUpRecord before = load(job).value_or(FollowUpRecord{});
    std::vector<FieldChange> changes;
    JobHistory::compare(changes, QStringLiteral("回访形式"), before.channel, record.channel);
    JobHistory::compare(changes, QStringLiteral("回访人"), before.person, record.person);
    JobHistory::compare(changes, QStringLiteral("回访结果"), before.result, record.result);
    JobHistory::compare(changes, QStringLiteral("备注"), before.remark, record.remark);
    // The order matters: the history line is written only after the update succeeded, and the
    // commit comes last, so a failure in either leaves the scope uncommitted. An unchanged record
    // gets no history line.
    return db_.write(QStringLiteral("update 维修业务 set 回访形式=?,回访人=?,回访结果=?,备注=? where 业务编号=?"),
                     {record.channel, record.person, record.result, record.remark, job}, Rows::ExactlyOne) &&
           (changes.empty() || JobHistory(db_).record(job, user_, JobEvent::FollowUp, JobHistory::describe(changes))) &&
           scope.commit();
}

} // namespace qinghe
