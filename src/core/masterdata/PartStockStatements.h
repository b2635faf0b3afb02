#pragma once

#include "data/ListStatement.h"
#include "data/ShopDatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace qinghe {

// A part as the edit boxes give it, the numbers already read from their texts.
struct PartValues {
    QString number; // without "PJ-"
    QString name;
    QString model;
    qint64 alarmLevel = 0;
    qint64 quantity = 0;
    double purchasePrice = 0;
    double salePrice = 0;
    QString supplier;
    QString operatorName;
};

// Every statement of the parts stock and restock windows, in one place. Values are always bound.
class PartStockStatements {
public:
    enum class SearchField { PartNumber, Name, Model };

    explicit PartStockStatements(ShopDatabase& db) : db_(db) {}

    // The name counters take turns on (ShopDatabase::holdName) between deleting a part and picking
    // it into a job, so no job is left with a line of a part that is gone.
    static QString partTurn(qint64 part) { return QStringLiteral("配件管理:%1").arg(part); }

    // The stock value of every part (sum of quantity × purchase price); empty text for an empty
    // stock, none when it could not be read.
    std::optional<QString> stockValueTotal();
    // The first 100 parts by number, with the count of all of them.
    PageLoad firstPage();
    // The stock value (quantity × purchase price) of the parts a list prepared by the opener (the
    // alarm list) selects.
    std::optional<double> stockValueOf(const ListStatement& statement);
    RecordCursor part(const QString& number);
    // Rows whose field contains the value anywhere, in the engine's order.
    static ListStatement search(SearchField field, const QString& value);
    bool nameAndModelTaken(const QString& name, const QString& model);
    QString nextPartNumber();

    // False also when no part has the number.
    bool updatePart(const PartValues& part);
    enum class DeleteOutcome { Deleted, InUse, Failed };
    // A part that an unsettled job still lists is kept: settling that job takes its stock from this number.
    DeleteOutcome deletePart(const QString& number);

    // A new part and its purchase expense, both or neither.
    bool addPart(const PartValues& part, const QDate& today);
    // Adds `quantity` (negative takes away) to the part's stock and books the purchase at the price
    // given, both or neither; false also when no part has that number.
    bool restock(const QString& number, qint64 quantity, const QString& purchasePriceText, const QString& operatorName,
                 const QDate& today);

private:
    DeleteOutcome deleteUnusedPart(const QString& number);
    bool bookPurchase(const QDate& today, const QString& number, double amount, const QString& operatorName);

    ShopDatabase& db_;
};

} // namespace qinghe
