/*
 * Reads, adds and updates the intake data of repair jobs in 维修业务. nextJobNumber() only works out a
 * number; nothing holds it until insertJob() stores a row under it. The values are bound by
 * position, so a new field needs its column, its placeholder and its value at matching places in
 * both writes, and a line in loadJob().
 */
#include "jobs/IntakeStatements.h"

#include "data/ShopDatabase.h"

namespace qinghe {

// If the row with the largest 流水号 has 业务编号 41, this gives 42; if 42 is taken already, it gives the
// largest 业务编号 plus one.
QString IntakeStatements::nextJobNumber()
{
    return db_.nextSerial(QStringLiteral("维修业务"), QStringLiteral("业务编号"), QStringLiteral("流水号"));
}

std::optional<IntakeRecord> IntakeStatements::loadJob(qint64 number)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 维修业务 where 业务编号=?"), {number});
    // A failed read ends up here too, so an empty result does not prove that the job is missing.
    if (row.isEOF())
        return std::nullopt;
    IntakeRecord job;
    job.number = row.readInteger(QStringLiteral("业务编号"));
    job.intakeType = row.readText(QStringLiteral("接修类型"));
    job.intakeTime = row.readDateTime(QStringLiteral("接修日期"));
    job.appointment = row.readDateTime(QStringLiteral("预约时间"));
    job.customerName = row.readText(QStringLiteral("客户名称"));
    job.phone = row.readText(QStringLiteral("联系电话"));
    job.mobile = row.readText(QStringLiteral("手机"));
    job.email = row.readText(QStringLiteral("电子邮件"));
    job.address = row.readText(QStringLiteral("地址"));
    job.brand = row.readText(QStringLiteral("维修品牌"));
    job.appliance = row.readText(QStringLiteral("维修机器"));
    job.model = row.readText(QStringLiteral("维修型号"));
    job.appearance = row.readText(QStringLiteral("机器外观"));
    job.accessories = row.readText(QStringLiteral("随机附件"));
    job.fault = row.readText(QStringLiteral("报修故障"));
    job.warranty = row.readText(QStringLiteral("保修类型"));
    job.technician = row.readText(QStringLiteral("维修人员"));
    job.serialNumber = row.readText(QStringLiteral("序列号"));
    // Only the day is kept; a time of day in the stored value is dropped.
    job.purchaseDate = row.readDateTime(QStringLiteral("购机时间")).date();
    job.makerOrder = row.readText(QStringLiteral("厂家单号"));
    return job;
}

bool IntakeStatements::insertJob(const IntakeRecord& job)
{
    // There are 21 columns but 20 values: 维修状态 is written as a fixed 0 between 序列号 and 购机时间, so
    // each new job starts with that state.
    return db_.execute(
        QStringLiteral("insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, "
                       "手机, 电子邮件, 地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, "
                       "保修类型, 维修人员, 序列号, 维修状态, 购机时间, 厂家单号) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
        {job.number,    job.intakeType, job.intakeTime,   job.appointment,  job.customerName,
         job.phone,     job.mobile,     job.email,        job.address,      job.brand,
         job.appliance, job.model,      job.appearance,   job.accessories,  job.fault,
         job.warranty,  job.technician, job.serialNumber, job.purchaseDate, job.makerOrder});
}

bool IntakeStatements::updateJob(const IntakeRecord& job)
{
    // 维修状态 is left out, so editing the intake data does not set a job back to its starting state.
    // The job number moves to the end of the values because its placeholder stands in the where
    // clause. SQLite counts a matched row as changed even if every value stays the same, so saving
    // without edits still succeeds.
    const bool done = db_.execute(
        QStringLiteral("update 维修业务 set 接修类型=?, 接修日期=?, 预约时间=?, 客户名称=?, 联系电话=?, "
                       "手机=?, 电子邮件=?, 地址=?, 维修品牌=?, 维修机器=?, 维修型号=?, 机器外观=?, "
                       "随机附件=?, 报修故障=?, 保修类型=?, 维修人员=?, 序列号=?, 购机时间=?, 厂家单号=? "
                       "where 业务编号=?"),
        {job.intakeType, job.intakeTime, job.appointment,  job.customerName, job.phone,      job.mobile,      job.email,
         job.address,    job.brand,      job.appliance,    job.model,        job.appearance, job.accessories, job.fault,
         job.warranty,   job.technician, job.serialNumber, job.purchaseDate, job.makerOrder, job.number});
    // A job deleted meanwhile matches no row: that is no success.
    return done && db_.changes() > 0;
}

} // namespace qinghe
