#include "jobs/IntakeStatements.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"

namespace qinghe {

QString IntakeStatements::nextJobNumber()
{
    return db_.nextSerial(schema::Jobs::table, schema::Jobs::number, schema::Jobs::running);
}

std::optional<JobRecord> IntakeStatements::loadJob(qint64 number) { return loadJobRecord(db_, number); }

bool IntakeStatements::insertJob(const JobRecord& job) { return storeJob(job).ok(); }

WriteResult IntakeStatements::storeJob(const JobRecord& job)
{
    // Two jobs of one number would share their fees, parts and settlement.
    return db_.write(QStringLiteral("insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, "
                                    "手机, 电子邮件, 地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, "
                                    "保修类型, 维修人员, 序列号, 维修状态, 购机时间, 厂家单号) "
                                    "select ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ? "
                                    "where not exists (select 1 from 维修业务 where 业务编号=?)"),
                     {job.number,    job.intakeType, job.intakeTime,   job.appointment,  job.customerName,
                      job.phone,     job.mobile,     job.email,        job.address,      job.brand,
                      job.appliance, job.model,      job.appearance,   job.accessories,  job.fault,
                      job.warranty,  job.technician, job.serialNumber, job.purchaseDate, job.makerOrder,
                      job.number},
                     Rows::ExactlyOne);
}

QString IntakeStatements::registerJob(JobRecord job)
{
    return db_.insertNumbered(schema::Jobs::table, schema::Jobs::number, schema::Jobs::running,
                              job.number > 0 ? QString::number(job.number) : QString(), [&](const QString& number) {
                                  job.number = number.toLongLong();
                                  return storeJob(job);
                              });
}

bool IntakeStatements::updateJob(const JobRecord& job)
{
    // A job deleted meanwhile matches no row: that is no success.
    return db_
        .write(QStringLiteral("update 维修业务 set 接修类型=?, 接修日期=?, 预约时间=?, 客户名称=?, 联系电话=?, "
                              "手机=?, 电子邮件=?, 地址=?, 维修品牌=?, 维修机器=?, 维修型号=?, 机器外观=?, "
                              "随机附件=?, 报修故障=?, 保修类型=?, 维修人员=?, 序列号=?, 购机时间=?, 厂家单号=? "
                              "where 业务编号=?"),
               {job.intakeType, job.intakeTime,   job.appointment,  job.customerName, job.phone,
                job.mobile,     job.email,        job.address,      job.brand,        job.appliance,
                job.model,      job.appearance,   job.accessories,  job.fault,        job.warranty,
                job.technician, job.serialNumber, job.purchaseDate, job.makerOrder,   job.number},
               Rows::AtLeastOne)
        .ok();
}

} // namespace qinghe
