#pragma once

#include "ui/GridModel.h"

#include <QList>
#include <QMap>

namespace qinghe {

class RecordCursor;

// The job board's rows: one stored job (维修业务) a row, its number in GridModel::KeyRole. The row
// shows the number as "YW-…", the status as its word on its colour, and the whole row on the
// follow-up green once the customer has been followed up.
class JobBoardModel : public GridModel {
    Q_OBJECT
public:
    enum Column {
        Number,
        Status,
        IntakeType,
        Customer,
        Phone,
        Mobile,
        Email,
        Brand,
        Appliance,
        ApplianceModel,
        Appearance,
        Accessories,
        Technician,
        Address,
        ColumnCount
    };

    using GridModel::GridModel;

    static QStringList headers();
    // The board's widths; -1 keeps the default.
    static QList<int> widths();
    // Values the columns must show in full.
    static QMap<int, QString> typicalTexts();

    // Writes the job's record into the model's row `row`, key, colours and all.
    void writeJob(int row, const RecordCursor& job);
    // The job's follow-up was recorded just now: its row turns green without being read again.
    void showFollowedUp(int row);
};

} // namespace qinghe
