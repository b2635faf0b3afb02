#pragma once

#include "ui/GridModel.h"

#include <QList>

namespace qinghe {

class RecordCursor;
struct PartPick;

// A job's part lines (检修配件): one part a row, the part's number in GridModel::KeyRole. Quantity,
// price and total are the plain stored numbers; the deduction mark shows as "未扣" or "已扣".
class JobPartLinesModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Model, Quantity, Price, Total, PurchasePrice, Deduction, ColumnCount };

    using GridModel::GridModel;

    static QStringList headers();
    // The purchase price is carried for the settlement's margin but never shown (width 0).
    static QList<int> widths();

    // Writes a stored line into the model's row `row`.
    void writeLine(int row, const RecordCursor& line);
    // Writes a line just added from the stock: quantity 0, not deducted.
    void writePick(int row, qint64 part, const PartPick& pick);
};

} // namespace qinghe
