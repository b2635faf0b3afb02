/*
 * Loads one repair job by its number, copying the columns of its row in the shop database into a
 * JobRecord for the caller to keep.
 */
#include "data/JobRecord.h"

#include "data/ShopDatabase.h"

namespace qinghe {

std::optional<JobRecord> loadJobRecord(ShopDatabase& db, qint64 number)
{
    // Columns are read by name below, so their order in the table does not matter, but renaming
    // one there means changing it here.
    const RecordCursor row = db.query(QStringLiteral("select * from 维修业务 where 业务编号=?"), {number});
    // A failed query also ends up here, so the caller cannot tell it from an unknown number.
    if (row.isEOF())
        return std::nullopt;
    JobRecord job;
    job.number = row.readInteger(QStringLiteral("业务编号"));
    job.intakeType = row.readText(QStringLiteral("接修类型"));
    job.intakeTime = row.readDateTime(QStringLiteral("接修日期"));
    job.appointment = row.readDateTime(QStringLiteral("预约时间"));
    job.completedAt = row.readDateTime(QStringLiteral("完成时间"));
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
    // Only the day is kept; an invalid time gives an invalid date.
    job.purchaseDate = row.readDateTime(QStringLiteral("购机时间")).date();
    job.makerOrder = row.readText(QStringLiteral("厂家单号"));
    return job;
}

} // namespace qinghe
