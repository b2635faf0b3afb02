#pragma once

#include "ui/GridModel.h"

#include <QString>
#include <QStringList>

namespace qinghe {

class RecordCursor;

// The ledger's entries as its window lists them, one row an entry. The running number 编号 is each row's
// key (and rides along in a hidden column): show, change and delete act on the very row picked, even
// when another row shares its voucher number.
class LedgerListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Voucher, Date, Kind, Customer, Amount, Note, Origin, Employee, JobNumber, RowId };

    explicit LedgerListModel(QObject* parent = nullptr);
    static QStringList headers();

    // Writes a stored entry into the row: the date in its text form, the kind as "收入" (in teal) or
    // "支出" (in red, as is an entry of no known kind).
    void writeEntry(int row, const RecordCursor& entry);
    QString voucher(int row) const { return text(row, Voucher); }
    // A settlement's income: the entry of a job, whose number it holds.
    bool isJobIncome(int row) const;
    QString jobNumber(int row) const { return text(row, JobNumber); }
};

} // namespace qinghe
