/*
 * Stores and reads the warranty end date of settled jobs in a table of its own, keyed by job
 * number, and finds earlier jobs by phone, mobile or serial number. Settlement writes the date
 * through keepEnd; earlierJobs joins it to the jobs it finds, and warrantyText words the result
 * for a given day. The caller supplies the day, so the answers do not depend on the clock here.
 */
#include "jobs/JobWarranty.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"
#include "jobs/JobRules.h"

namespace qinghe {

bool JobWarranty::keepEnd(qint64 job, const QDate& end)
{
    // A job is settled once, and cancelling it takes its end date along; an end left under the number
    // all the same (the jobs emptied by hand) gives way to the new one.
    const QString insert = QStringLiteral("insert into 保修 (业务编号,保修截止) values (?,?)");
    const WriteResult kept = db_.write(insert, {job, end}, Rows::ExactlyOne);
    // Only a refused insert goes on to the delete and the second insert; success and any other
    // failure are returned at once. The replacement takes two statements, so it relies on the
    // caller's transaction to keep the old date if the second insert fails.
    if (!kept.refused())
        return kept.ok();
    return db_.write(QStringLiteral("delete from 保修 where 业务编号=?"), {job}, Rows::Any) &&
           db_.write(insert, {job, end}, Rows::ExactlyOne);
}

std::optional<QDate> JobWarranty::endDate(qint64 job)
{
    const RecordCursor row = db_.query(QStringLiteral("select 保修截止 from 保修 where 业务编号=? limit 1"), {job});
    if (row.isEOF())
        return std::nullopt;
    return row.readDateTime(QStringLiteral("保修截止")).date();
}

std::optional<std::vector<EarlierJob>> JobWarranty::earlierJobs(const EarlierJobsQuery& query)
{
    QStringList numbers;
    // The same number typed in both fields is looked up once.
    for (const QString& typed : {query.phone.trimmed(), query.mobile.trimmed()})
        if (typed.size() >= 3 && !numbers.contains(typed))
            numbers << typed;
    const QString serial = query.serialNumber.trimmed();
    QStringList tests;
    QVariantList values;
    if (!numbers.isEmpty()) {
        const QString marks = QStringList(numbers.size(), QStringLiteral("?")).join(u',');
        tests << QStringLiteral("j.联系电话 in (%1)").arg(marks) << QStringLiteral("j.手机 in (%1)").arg(marks);
        // Values are bound in the order of the question marks: with two numbers A and B that is A,
        // B for 联系电话, A, B again for 手机, then the serial number and last the excluded job. A new
        // test must add its values at the matching place.
        for (int twice = 0; twice < 2; ++twice)
            for (const QString& number : numbers)
                values << number;
    }
    if (serial.size() >= 3) {
        tests << QStringLiteral("j.序列号 = ?");
        values << serial;
    }
    // Without this return the where clause would hold an empty pair of brackets, which is not
    // valid SQL.
    if (tests.isEmpty())
        return std::vector<EarlierJob>{};
    values << query.except;
    // The left join keeps jobs that have no warranty row. The tests are joined by "or" inside
    // brackets, so the exclusion of the edited job applies to all of them.
    RecordCursor rows =
        db_.query(QStringLiteral("select j.业务编号,j.接修日期,j.维修品牌,j.维修机器,j.维修型号,j.报修故障,j.故障原因,"
                                 "j.序列号,j.购机时间,j.维修状态,w.保修截止 from 维修业务 j "
                                 "left join 保修 w on w.业务编号=j.业务编号 where (%1) and j.业务编号<>? "
                                 "order by j.接修日期 desc, j.流水号 desc limit %2")
                      .arg(tests.join(QStringLiteral(" or ")))
                      .arg(query.limit),
                  values);
    if (rows.failed())
        return std::nullopt;
    std::vector<EarlierJob> jobs;
    for (; !rows.isEOF(); rows.moveNext()) {
        EarlierJob job;
        job.number = rows.readInteger(QStringLiteral("业务编号"));
        job.received = rows.readDateTime(QStringLiteral("接修日期"));
        job.brand = rows.readText(QStringLiteral("维修品牌"));
        job.appliance = rows.readText(QStringLiteral("维修机器"));
        job.model = rows.readText(QStringLiteral("维修型号"));
        job.fault = rows.readText(QStringLiteral("报修故障"));
        job.cause = rows.readText(QStringLiteral("故障原因"));
        job.serialNumber = rows.readText(QStringLiteral("序列号"));
        job.purchaseDate = rows.readDateTime(QStringLiteral("购机时间")).date();
        job.status = jobStatusOf(rows.value(QStringLiteral("维修状态")));
        job.warrantyEnd = rows.readDateTime(QStringLiteral("保修截止")).date();
        jobs.push_back(job);
    }
    return jobs;
}

QString JobWarranty::warrantyText(const EarlierJob& job, const QDate& today)
{
    if (job.status != JobStatus::Completed)
        return {};
    // The last day still counts: a warranty ending today is in force. inWarranty uses the same >=
    // and must change together with this.
    if (job.warrantyEnd.isValid() && job.warrantyEnd >= today)
        return QStringLiteral("保修期内，至") + job.warrantyEnd.toString(Qt::ISODate);
    return QStringLiteral("已过保修期");
}

ListStatement JobWarranty::inWarranty(const QDate& today)
{
    return {schema::Jobs::table,
            Condition::test(QStringLiteral("业务编号 in (select 业务编号 from 保修 where 保修截止 >= ?)"), {today}),
            schema::Jobs::number};
}

} // namespace qinghe
