#pragma once

#include "data/ShopDatabase.h"

#include <QDateTime>
#include <QString>

// A small shop with known jobs, fees, part lines, settlements, restocks and ledger entries, for the
// reports' figures. Jobs are written as intake writes them; settling, cancelling and restocking go
// through the shop's own code.
namespace qinghe::testkit {

struct ShopJob {
    qint64 number;
    QDateTime intake;
    int status = 0;
    QString technician = {};
    QString brand = {};
    QString appliance = {};
    QString fault = {};
    QString cause = {};
    QString serial = {};
    QString phone = {};
};

class ReportShop {
public:
    explicit ReportShop(ShopDatabase& db) : db_(db) {}

    bool addJob(const ShopJob& job);
    bool addFees(qint64 job, double repairFee, double serviceFee);
    bool addLine(qint64 job, qint64 part, qint64 quantity, double price, double purchasePrice);
    bool addPart(qint64 number, const QString& name, qint64 stock, qint64 alarm, double purchasePrice);
    bool settle(qint64 job, const QDateTime& when, double repairFee, double serviceFee);
    bool cancel(qint64 job);
    bool restock(qint64 part, qint64 quantity, double purchasePrice, const QDate& day);
    bool addLedger(const QDate& day, int kind, double amount, const QString& note);

    // The whole case shop of the money view; the figures it gives are in the test's table.
    bool fill();

private:
    ShopDatabase& db_;
    int vouchers_ = 0;
};

} // namespace qinghe::testkit
