/*
 * Reads a repair job and its fee row from the shop database into plain structs for the documents.
 * Both reads look the row up by job number and copy its columns by name, so a column renamed in
 * the table has to be renamed here as well.
 */
#include "documents/DocumentStatements.h"

#include "data/ShopDatabase.h"

namespace qinghe {

std::optional<DocumentJob> DocumentStatements::loadJob(qint64 number)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 维修业务 where 业务编号=?"), {number});
    // A failed query also gives a cursor without rows, so an empty result means either no such job
    // or a failed read; the database's failure handler has heard of the latter.
    if (row.isEOF())
        return std::nullopt;
    DocumentJob job;
    job.number = row.readInteger(QStringLiteral("业务编号"));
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
    job.warranty = row.readText(QStringLiteral("保修类型"));
    job.fault = row.readText(QStringLiteral("报修故障"));
    return job;
}

std::optional<DocumentFees> DocumentStatements::loadFees(qint64 job)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 费用 where 业务编号=?"), {job});
    // No fee row gives no struct at all, which a caller can tell from a fee row whose amounts are
    // empty.
    if (row.isEOF())
        return std::nullopt;
    DocumentFees fees;
    fees.partsFee = row.readText(QStringLiteral("配件费用"));
    fees.repairFee = row.readText(QStringLiteral("维修费"));
    fees.serviceFee = row.readText(QStringLiteral("服务费"));
    fees.total = row.readText(QStringLiteral("合计"));
    fees.totalAmount = row.value(QStringLiteral("合计"));
    fees.remark = row.readText(QStringLiteral("费用说明"));
    return fees;
}

} // namespace qinghe
