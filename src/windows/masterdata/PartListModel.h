#pragma once

#include "masterdata/PartPick.h"
#include "ui/GridModel.h"

#include <QString>
#include <QStringList>

namespace qinghe {

class RecordCursor;

// The parts stock as its window lists it: one row a part, its 配件编号 as the row's key. The prices are
// money columns (the cells keep the plain number), 小计 is the part's stock value.
class PartListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Model, AlarmLevel, Quantity, PurchasePrice, SalePrice, Supplier, StockValue, Operator };
    static inline const QString kCodePrefix = QStringLiteral("PJ-");

    explicit PartListModel(QObject* parent = nullptr);
    static QStringList headers();

    // Writes a stored part into the row, its columns up to `lastColumn`; the ones after it stay empty.
    void writePart(int row, const RecordCursor& part, Column lastColumn = Operator);
    // The part as a pick carries it to a job.
    PartPick pick(int row) const;
};

} // namespace qinghe
