#include "masterdata/PartStockStatements.h"

#include "data/BusyRetry.h"
#include "data/SchemaNames.h"
#include "data/TextForms.h"
#include "masterdata/PartStockRules.h"

namespace qinghe {

namespace {

// Part numbers are stored as integers; a text that is not one is bound as text and matches nothing.
QVariant partKey(const QString& number)
{
    if (const auto key = parseWholeNumber(number))
        return QVariant(qlonglong(*key));
    return QVariant(number);
}

QVariantList partColumns(const PartValues& part)
{
    return {part.name,      part.model,    qlonglong(part.alarmLevel), qlonglong(part.quantity), part.purchasePrice,
            part.salePrice, part.supplier, part.operatorName};
}

} // namespace

std::optional<QString> PartStockStatements::stockValueTotal()
{
    const RecordCursor sum = db_.query(QStringLiteral("select sum(数量*进货价) as 合计 from 配件管理"));
    if (sum.failed())
        return std::nullopt;
    return sum.readText(QStringLiteral("合计"));
}

PageLoad PartStockStatements::firstPage()
{
    return db_.loadPage({schema::Parts::table, Condition(), schema::Parts::number});
}

std::optional<double> PartStockStatements::stockValueOf(const ListStatement& statement)
{
    const RecordCursor sum = db_.query(statement.select(QStringLiteral("total(进货价*数量)")), statement.values());
    if (sum.failed())
        return std::nullopt;
    return sum.value(0).toDouble();
}

RecordCursor PartStockStatements::part(const QString& number)
{
    return db_.query(QStringLiteral("select * from 配件管理 where 配件编号=?"), {partKey(number)});
}

ListStatement PartStockStatements::search(SearchField field, const QString& value)
{
    // The column name comes from this fixed table, never from the user.
    const char* column = field == SearchField::Name ? "名称" : field == SearchField::Model ? "型号" : "配件编号";
    return {schema::Parts::table, Condition::like(QString::fromUtf8(column), containsPattern(value)), QString()};
}

bool PartStockStatements::nameAndModelTaken(const QString& name, const QString& model)
{
    const RecordCursor rows =
        db_.query(QStringLiteral("select 名称 from 配件管理 where 名称=? and 型号=? limit 1"), {name, model});
    // A check that cannot be read refuses the part rather than let a duplicate in.
    return rows.failed() || !rows.isEOF();
}

QString PartStockStatements::nextPartNumber()
{
    return db_.nextSerial(schema::Parts::table, schema::Parts::number, schema::Parts::running);
}

bool PartStockStatements::updatePart(const PartValues& part)
{
    QVariantList values = partColumns(part);
    values << partKey(part.number);
    // No part of that number (it was deleted meanwhile): nothing stored is no success.
    return db_
        .write(QStringLiteral("update 配件管理 set 名称=?, 型号=?, 警戒线=?, 数量=?, 进货价=?, 销售价=?, "
                              "进货商=?, 操作员=? where 配件编号=?"),
               values, Rows::AtLeastOne)
        .ok();
}

PartStockStatements::DeleteOutcome PartStockStatements::deletePart(const QString& number)
{
    return retryWhenBusy(db_, [&] { return deleteUnusedPart(number); });
}

PartStockStatements::DeleteOutcome PartStockStatements::deleteUnusedPart(const QString& number)
{
    TransactionGuard transaction(db_);
    const std::optional<qint64> part = parseWholeNumber(number);
    if (!transaction.started() || (part && !db_.holdName(partTurn(*part))))
        return DeleteOutcome::Failed;
    const RecordCursor uses = db_.query(QStringLiteral("select count(*) from 检修配件 l join 维修业务 j on "
                                                       "j.业务编号=l.业务编号 where l.配件编号=? and "
                                                       "coalesce(l.扣除,0)<>1 and coalesce(j.维修状态,-1)<>4"),
                                        {partKey(number)});
    if (uses.failed())
        return DeleteOutcome::Failed;
    if (uses.value(0).toLongLong() > 0)
        return DeleteOutcome::InUse;
    if (!db_.deleteWhere(schema::Parts::table, Condition::equals(schema::Parts::number, partKey(number)), Rows::Any))
        return DeleteOutcome::Failed;
    return transaction.commit() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

bool PartStockStatements::bookPurchase(const QDate& today, const QString& number, double amount,
                                       const QString& operatorName)
{
    return db_
        .write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工) "
                              "values (?, ?, 1, '无', ?, '配件续货', ?, ?)"),
               {purchaseVoucherNumber(today, number), today, amount, number, operatorName}, Rows::Any)
        .ok();
}

bool PartStockStatements::addPart(const PartValues& part, const QDate& today)
{
    // No number at all means the next one could not be read.
    if (part.number.isEmpty())
        return false;
    return retryWhenBusy(db_, [&] {
        TransactionGuard transaction(db_);
        if (!transaction.started())
            return false;
        // Two parts of one number would be restocked and deducted together: a number another counter
        // took since it was shown gives way to the next free one.
        const QString stored = db_.insertNumbered(
            schema::Parts::table, schema::Parts::number, schema::Parts::running, part.number,
            [&](const QString& number) {
                QVariantList values{partKey(number)};
                values << partColumns(part);
                values << partKey(number);
                return db_.write(QStringLiteral("insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, "
                                                "销售价, 进货商, 操作员) select ?, ?, ?, ?, ?, ?, ?, ?, ? "
                                                "where not exists (select 1 from 配件管理 where 配件编号=?)"),
                                 values, Rows::ExactlyOne);
            });
        if (stored.isEmpty())
            return false;
        if (!bookPurchase(today, stored, double(part.quantity) * part.purchasePrice, part.operatorName))
            return false;
        return transaction.commit();
    });
}

bool PartStockStatements::restock(const QString& number, qint64 quantity, const QString& purchasePriceText,
                                  const QString& operatorName, const QDate& today)
{
    return retryWhenBusy(db_, [&] {
        TransactionGuard transaction(db_);
        if (!transaction.started())
            return false;
        // Added to what is stored, whatever other counters add or take meanwhile; a part deleted
        // meanwhile would take the expense without the stock: refuse it.
        if (!db_.write(QStringLiteral("update 配件管理 set 数量=数量+? where 配件编号=?"),
                       {qlonglong(quantity), partKey(number)}, Rows::AtLeastOne))
            return false;
        if (!bookPurchase(today, number, purchaseAmount(quantity, purchasePriceText), operatorName))
            return false;
        return transaction.commit();
    });
}

} // namespace qinghe
