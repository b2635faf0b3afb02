/*
 * Stores and changes jobs as the intake form fills them in, each write paired with a history line
 * inside one WriteScope. insertJob and registerJob both go through storeJob, which refuses a
 * number already in use; registerJob also lets the database choose the number. updateJob reads the
 * old record first, because the history line is made from the difference between old and new.
 */
#include "jobs/IntakeStatements.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"
#include "jobs/JobHistory.h"
#include "jobs/WriteScope.h"

namespace qinghe {

namespace {

// Times are compared as these texts, so a change of seconds alone does not show up in the history.
// An invalid time gives an empty text, which reads as "not filled in": 9:07 on 5 March 2024
// becomes "2024-03-05 9:07".
QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd H:mm")) : QString();
}

QString dateText(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

// Every intake field that differs between the two, under its column's name, in the form's order.
std::vector<FieldChange> intakeChanges(const JobRecord& before, const JobRecord& after)
{
    // The fields match the columns that updateJob writes; a column added there needs a line here
    // too, or its changes go unrecorded.
    std::vector<FieldChange> changes;
    const auto text = [&changes](const char16_t* field, const QString& a, const QString& b) {
        JobHistory::compare(changes, QString::fromUtf16(field), a, b);
    };
    text(u"接修类型", before.intakeType, after.intakeType);
    text(u"接修日期", timeText(before.intakeTime), timeText(after.intakeTime));
    text(u"预约时间", timeText(before.appointment), timeText(after.appointment));
    text(u"客户名称", before.customerName, after.customerName);
    text(u"联系电话", before.phone, after.phone);
    text(u"手机", before.mobile, after.mobile);
    text(u"电子邮件", before.email, after.email);
    text(u"地址", before.address, after.address);
    text(u"维修品牌", before.brand, after.brand);
    text(u"维修机器", before.appliance, after.appliance);
    text(u"维修型号", before.model, after.model);
    text(u"机器外观", before.appearance, after.appearance);
    text(u"随机附件", before.accessories, after.accessories);
    text(u"报修故障", before.fault, after.fault);
    text(u"保修类型", before.warranty, after.warranty);
    text(u"维修人员", before.technician, after.technician);
    text(u"序列号", before.serialNumber, after.serialNumber);
    text(u"购机时间", dateText(before.purchaseDate), dateText(after.purchaseDate));
    text(u"厂家单号", before.makerOrder, after.makerOrder);
    return changes;
}

} // namespace

QString IntakeStatements::nextJobNumber()
{
    return db_.nextSerial(schema::Jobs::table, schema::Jobs::number, schema::Jobs::running);
}

std::optional<JobRecord> IntakeStatements::loadJob(qint64 number) { return loadJobRecord(db_, number); }

bool IntakeStatements::insertJob(const JobRecord& job) { return storeJob(job).ok(); }

// Inserts the job, records its registration and commits, in that order. The result of the insert
// is handed back only once the commit has succeeded, so an ok result means both rows are stored.
WriteResult IntakeStatements::storeJob(const JobRecord& job)
{
    WriteScope scope(db_);
    if (!scope.started())
        return WriteResult::failedWith(db_.failure());
    // Two jobs of one number would share their fees, parts and settlement.
    const WriteResult inserted = db_.write(
        QStringLiteral("insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, "
                       "手机, 电子邮件, 地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, "
                       "保修类型, 维修人员, 序列号, 维修状态, 购机时间, 厂家单号) "
                       "select ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ? "
                       "where not exists (select 1 from 维修业务 where 业务编号=?)"),
        {job.number,       job.intakeType,  job.intakeTime, job.appointment, job.customerName, job.phone,
         job.mobile,       job.email,       job.address,    job.brand,       job.appliance,    job.model,
         job.appearance,   job.accessories, job.fault,      job.warranty,    job.technician,   job.serialNumber,
         job.purchaseDate, job.makerOrder,  job.number},
        Rows::ExactlyOne);
    if (!inserted)
        return inserted; // refused: the number was taken meanwhile
    // Compared with an empty text, a blank field adds nothing, so the line names just those of the
    // three that were filled in.
    std::vector<FieldChange> registered;
    JobHistory::compare(registered, QStringLiteral("客户名称"), QString(), job.customerName);
    JobHistory::compare(registered, QStringLiteral("维修机器"), QString(), job.appliance);
    JobHistory::compare(registered, QStringLiteral("维修人员"), QString(), job.technician);
    return JobHistory(db_).record(job.number, user_, JobEvent::Registered, JobHistory::describe(registered)) &&
                   scope.commit()
               ? inserted
               : WriteResult::failedWith(db_.failure());
}

QString IntakeStatements::registerJob(JobRecord job)
{
    // job is a copy, so the lambda can put the number being tried into it without touching the
    // caller's record. A number of 0 or less is passed on as an empty text, meaning that none was
    // asked for.
    return db_.insertNumbered(schema::Jobs::table, schema::Jobs::number, schema::Jobs::running,
                              job.number > 0 ? QString::number(job.number) : QString(), [&](const QString& number) {
                                  job.number = number.toLongLong();
                                  return storeJob(job);
                              });
}

bool IntakeStatements::updateJob(const JobRecord& job)
{
    WriteScope scope(db_);
    if (!scope.started())
        return false;
    // Must come before the update, which overwrites the old values that the history line quotes.
    const std::optional<JobRecord> before = loadJobRecord(db_, job.number);
    if (!before)
        return false; // gone, or not readable: nothing to change
    // A job deleted meanwhile matches no row: that is no success.
    const bool updated =
        db_.write(QStringLiteral("update 维修业务 set 接修类型=?, 接修日期=?, 预约时间=?, 客户名称=?, 联系电话=?, "
                                 "手机=?, 电子邮件=?, 地址=?, 维修品牌=?, 维修机器=?, 维修型号=?, 机器外观=?, "
                                 "随机附件=?, 报修故障=?, 保修类型=?, 维修人员=?, 序列号=?, 购机时间=?, 厂家单号=? "
                                 "where 业务编号=?"),
                  {job.intakeType, job.intakeTime,   job.appointment,  job.customerName, job.phone,
                   job.mobile,     job.email,        job.address,      job.brand,        job.appliance,
                   job.model,      job.appearance,   job.accessories,  job.fault,        job.warranty,
                   job.technician, job.serialNumber, job.purchaseDate, job.makerOrder,   job.number},
                  Rows::AtLeastOne)
            .ok();
    const std::vector<FieldChange> changes = intakeChanges(*before, job);
    // When no field differs, the row has still been rewritten and is committed, but no history
    // line is added.
    return updated &&
           (changes.empty() ||
            JobHistory(db_).record(job.number, user_, JobEvent::Changed, JobHistory::describe(changes))) &&
           scope.commit();
}

} // namespace qinghe
