/*
 * Holds the grid rows of the parts stock: writePart() turns a stored part into one row of texts
 * and a key, and pick() reads such a row back for a job or a restock. The headers, the texts and
 * the Column enum share one order, so a new column must go into all three at the same place.
 */
#include "masterdata/PartListModel.h"

#include "data/RecordCursor.h"
#include "data/TextForms.h"

namespace qinghe {

PartListModel::PartListModel(QObject* parent) : GridModel(parent)
{
    setHeaders(headers());
    for (Column column : {PurchasePrice, SalePrice})
        setColumnKind(column, ColumnKind::Currency);
    for (Column column : {AlarmLevel, Quantity, StockValue})
        setColumnKind(column, ColumnKind::Number);
}

QStringList PartListModel::headers()
{
    return {QStringLiteral("配件编号"), QStringLiteral("名称"),   QStringLiteral("型号"),   QStringLiteral("警戒线"),
            QStringLiteral("数量"),     QStringLiteral("进货价"), QStringLiteral("销售价"), QStringLiteral("进货商"),
            QStringLiteral("小计"),     QStringLiteral("操作员")};
}

void PartListModel::writePart(int row, const RecordCursor& part, Column lastColumn)
{
    const auto read = [&part](const char* column) { return part.readText(QString::fromUtf8(column)); };
    const QString number = read("配件编号");
    // 小计 is worked out here and not read: a purchase price of 12.5 and a quantity of 4 give 50.
    QStringList texts{kCodePrefix + number,
                      read("名称"),
                      read("型号"),
                      read("警戒线"),
                      read("数量"),
                      read("进货价"),
                      read("销售价"),
                      read("进货商"),
                      numberText(part.readDouble(QStringLiteral("进货价")) * part.readDouble(QStringLiteral("数量"))),
                      read("操作员")};
    // With Supplier (7) as the last column, positions 8 and 9 are blanked.
    for (int column = lastColumn + 1; column < texts.size(); ++column)
        texts[column].clear();
    setRowTexts(row, texts);
    // A number that does not parse as whole sets no key here.
    if (const std::optional<qint64> key = parseWholeNumber(number))
        setRowKey(row, *key);
}

PartPick PartListModel::pick(int row) const
{
    return {rowKey(row),      text(row, Code),      text(row, Name),
            text(row, Model), text(row, SalePrice), text(row, PurchasePrice)};
}

} // namespace qinghe
