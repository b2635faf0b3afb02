#pragma once

#include "data/ListStatement.h"
#include "data/RecordCursor.h"
#include "finance/LedgerRules.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qinghe {

class ShopDatabase;

// One entry as typed into the ledger's entry controls.
struct LedgerEntry {
    QString voucher;
    QDate date;
    int kind = -1; // 0 income, 1 expense
    QString customer;
    double amount = 0;
    QString note;
};

// Every statement of the ledger window. Rows are addressed by their running number 编号: the
// program itself writes voucher numbers that repeat (a part restocked twice in one day), so a
// voucher number never names one row for sure.
class LedgerStatements {
public:
    explicit LedgerStatements(ShopDatabase& db) : db_(db) {}

    // The entries of a period and kind in running-number order. The dates are bound.
    static ListStatement listStatement(LedgerKind kind, LedgerPeriod period, const QDate& today, const QDate& picked);
    // The job board's selection of exactly one job, for a double-click on a settlement entry.
    static ListStatement jobStatement(const QString& jobNumber);

    // Income and expense of the entries a list statement selects (an entry of no kind counts as
    // expense); none when they could not be read.
    std::optional<std::pair<double, double>> totals(const ListStatement& statement);
    // The entry with this running number (no row when it is gone).
    RecordCursor entry(qint64 rowId);
    // None when the table could not be read.
    std::optional<qint64> entryCount();
    bool voucherExists(const QString& voucher);
    // A new entry; false when its voucher is stored already.
    bool insert(const LedgerEntry& entry);
    // Changes date, kind, customer, amount and note of exactly this row; false when it failed or
    // the row is gone.
    bool update(qint64 rowId, const LedgerEntry& entry);
    bool remove(qint64 rowId);
    // The customers' names, newest first.
    QStringList customerNames();

private:
    ShopDatabase& db_;
};

} // namespace qinghe
