/*
 * Turns a job's part lines into grid rows of eight texts, placed in the order of the Column enum.
 * The texts come either from a stored record or from a part just picked, and both ways also put
 * the part's number into the row key.
 */
#include "jobs/JobPartLinesModel.h"

#include "data/RecordCursor.h"
#include "jobs/JobRules.h"
#include "masterdata/PartPick.h"

namespace qinghe {

QStringList JobPartLinesModel::headers()
{
    return {QStringLiteral("配件编号"),
            QStringLiteral("名称"),
            QStringLiteral("型号"),
            QStringLiteral("数量"),
            QStringLiteral("价格"),
            QStringLiteral("总汇"),
            QString(),
            QStringLiteral("扣除")};
}

QList<int> JobPartLinesModel::widths() { return {60, 70, 70, 40, 55, 60, 0, 30}; }

void JobPartLinesModel::writeLine(int row, const RecordCursor& line)
{
    setRowTexts(row, {partCode(line.readText(QStringLiteral("配件编号"))), line.readText(QStringLiteral("名称")),
                      line.readText(QStringLiteral("型号")), line.readText(QStringLiteral("数量")),
                      line.readText(QStringLiteral("价格")), line.readText(QStringLiteral("总汇")),
                      line.readText(QStringLiteral("进货价")), deductionLabel(line.value(QStringLiteral("扣除")))});
    // A number that does not convert leaves the row key as it was; toLongLong gives 0 on failure,
    // and that 0 must not pass for a part.
    bool numbered = false;
    const qint64 part = line.value(QStringLiteral("配件编号")).toLongLong(&numbered);
    if (numbered)
        setRowKey(row, part);
}

void JobPartLinesModel::writePick(int row, qint64 part, const PartPick& pick)
{
    setRowTexts(row, {pick.code, pick.name, pick.model, QStringLiteral("0"), pick.salePrice, QStringLiteral("0"),
                      pick.purchasePrice, notDeducted()});
    setRowKey(row, part);
}

} // namespace qinghe
