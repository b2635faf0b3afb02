/*
 * Reads a job's record and its fee row from the shop database; an absent row comes back as an
 * empty optional.
 */
#include "documents/DocumentStatements.h"

#include "data/ShopDatabase.h"

namespace qinghe {

std::optional<JobRecord> DocumentStatements::loadJob(qint64 number) { return loadJobRecord(db_, number); }

std::optional<DocumentFees> DocumentStatements::loadFees(qint64 job)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 费用 where 业务编号=?"), {job});
    // Empty can also mean that the read failed, so prepareJobDocument looks at db.failure() before
    // taking it as no fees.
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
