/*
 * Fills a shop database with known rows so that report figures can be worked out by hand. The add
 * methods insert straight into the tables, while settle, cancel and restock hand over to the
 * shop's settlement, repair and stock statements. Each method turns its outcome into a bool, which
 * lets fill() chain the whole scenario with && and stop at the first step that fails. The database
 * is held by reference, so it has to outlive the ReportShop.
 */
#include "kit/ReportShop.h"

#include "jobs/JobSettlement.h"
#include "jobs/RepairStatements.h"
#include "masterdata/PartStockStatements.h"

namespace qinghe::testkit {

namespace {

QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

} // namespace

// The customer name is built from the job number, so job 14 gets 客户14. Jobs with different numbers
// therefore never share a customer name, and a repeat repair can only be told by serial, phone or
// appliance.
bool ReportShop::addJob(const ShopJob& job)
{
    return db_
        .write(QStringLiteral("insert into 维修业务 (业务编号, 接修日期, 客户名称, 手机, 维修品牌, 维修机器, 报修故障, "
                              "维修人员, 序列号, 维修状态, 故障原因) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {job.number, job.intake, QStringLiteral("客户%1").arg(job.number), job.phone, job.brand, job.appliance,
                job.fault, job.technician, job.serial, job.status, job.cause},
               Rows::ExactlyOne)
        .ok();
}

// The parts fee is written as 0 and left out of the total even when the job has part lines: job 1
// gets 50 + 20 = 70, although its line comes to 60.
bool ReportShop::addFees(qint64 job, double repairFee, double serviceFee)
{
    return db_
        .write(QStringLiteral("insert into 费用 (业务编号, 配件费用, 维修费, 服务费, 合计) values (?, 0, ?, ?, ?)"),
               {job, repairFee, serviceFee, repairFee + serviceFee}, Rows::ExactlyOne)
        .ok();
}

// The line total is price times quantity, so 2 pieces at 30 give 60. The statement writes the line
// alone and leaves the part's own stock row as it is.
bool ReportShop::addLine(qint64 job, qint64 part, qint64 quantity, double price, double purchasePrice)
{
    return db_
        .write(QStringLiteral("insert into 检修配件 (业务编号, 配件编号, 名称, 数量, 价格, 总汇, 进货价, 扣除) "
                              "values (?, ?, '件', ?, ?, ?, ?, 0)"),
               {job, part, quantity, price, price * double(quantity), purchasePrice}, Rows::ExactlyOne)
        .ok();
}

bool ReportShop::addPart(qint64 number, const QString& name, qint64 stock, qint64 alarm, double purchasePrice)
{
    // The values follow the column order, where the alarm level comes before the stock, the
    // reverse of the method's parameters. The sale price is twice the purchase price: part 1,
    // bought at 18, is listed at 36, whatever price a job line charges.
    return db_
        .write(QStringLiteral("insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价) "
                              "values (?, ?, 'X1', ?, ?, ?, ?)"),
               {number, name, alarm, stock, purchasePrice, purchasePrice * 2}, Rows::ExactlyOne)
        .ok();
}

// The fees are passed again here and not read back from addFees(), so a caller should give both
// the same amounts. Any outcome other than Settled counts as false.
bool ReportShop::settle(qint64 job, const QDateTime& when, double repairFee, double serviceFee)
{
    return settleJob(db_, {job, repairFee, serviceFee, when, QStringLiteral("admin")}) == SettlementOutcome::Settled;
}

bool ReportShop::cancel(qint64 job)
{
    RepairStatements statements(db_);
    return statements.deleteJob(job) && statements.deleteFees(job) && statements.deleteParts(job);
}

bool ReportShop::restock(qint64 part, qint64 quantity, double purchasePrice, const QDate& day)
{
    // QString::number keeps six significant digits of a double: 12.35 passes unchanged, but
    // 12345.67 would become 12345.7.
    return PartStockStatements(db_).restock(QString::number(part), quantity, QString::number(purchasePrice),
                                            QStringLiteral("店长"), day);
}

bool ReportShop::addLedger(const QDate& day, int kind, double amount, const QString& note)
{
    // The counter rises with each call, even when the insert fails, so fill() writes 手工-1 to 手工-3.
    // It starts again with each ReportShop, so two of them on one database would produce the same
    // voucher numbers.
    return db_
        .write(QStringLiteral(
                   "insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 备注) values (?, ?, ?, '无', ?, ?)"),
               {QStringLiteral("手工-%1").arg(++vouchers_), day, kind, amount, note}, Rows::ExactlyOne)
        .ok();
}

// Job numbers 1 to 16 and part numbers 1 to 3 are fixed, so this expects a shop that does not hold
// them yet. Counted to 10 April 2024, the unfinished jobs 6, 10, 7, 11, 8, 12, 13 and 9 are 1, 3,
// 5, 7, 21, 30, 31 and 96 days old.
bool ReportShop::fill()
{
    const QString zhang = QStringLiteral("张三");
    const QString li = QStringLiteral("李四");
    const QString midea = QStringLiteral("美的");
    const QString gree = QStringLiteral("格力");
    const QString washer = QStringLiteral("洗衣机");
    const QString aircon = QStringLiteral("空调");
    const QString tv = QStringLiteral("电视");
    const QString drain = QStringLiteral("不排水");
    const QString cold = QStringLiteral("不制冷");
    const QString pump = QStringLiteral("排水泵坏");
    const QString gas = QStringLiteral("缺氟");
    // Part 2 starts below its alarm level (2 against 5), part 1 above it, and part 3 has a level
    // of 0.
    bool ok = addPart(1, QStringLiteral("电容"), 20, 5, 18) && addPart(2, QStringLiteral("保险管"), 2, 5, 1.5) &&
              addPart(3, QStringLiteral("皮带"), 9, 0, 12.35);
    // March: a job with a part bought at 18 and sold at 30, and a job with only fees.
    ok = ok && addJob({1, at(2024, 3, 2), 0, zhang, midea, washer, drain, pump, QStringLiteral("SN1"), "138"}) &&
         addLine(1, 1, 2, 30, 18) && addFees(1, 50, 20) && settle(1, at(2024, 3, 10, 10), 50, 20);
    ok = ok && addJob({2, at(2024, 3, 5), 0, li, gree, aircon, cold, gas, QString(), "139"}) && addFees(2, 80, 0) &&
         settle(2, at(2024, 3, 12, 10), 80, 0);
    // A job cancelled before it was settled leaves nothing behind.
    ok = ok && addJob({3, at(2024, 3, 6), 1, li, gree, aircon, cold, QString(), QString(), "137"}) &&
         addLine(3, 1, 1, 30, 18) && addFees(3, 100, 0) && cancel(3);
    // A restock in March of the part the April job uses.
    ok = ok && restock(1, 10, 18, QDate(2024, 3, 20));
    // Taken in during March but settled in April, so grouping by intake date and by settlement
    // date puts this job in different months.
    ok = ok && addJob({4, at(2024, 3, 25), 0, zhang, midea, washer, drain, pump, QStringLiteral("SN4"), "136"}) &&
         addLine(4, 1, 3, 30, 18) && addFees(4, 30, 0) && settle(4, at(2024, 4, 2, 10), 30, 0);
    ok = ok && addLedger(QDate(2024, 3, 15), 0, 50, QStringLiteral("旧机出售")) &&
         addLedger(QDate(2024, 3, 18), 1, 200.5, QStringLiteral("房租")) &&
         addLedger(QDate(2024, 4, 1), 1, 10, QStringLiteral("水电"));
    // May: a job settled and then cancelled; its income stays in the ledger.
    ok = ok && addJob({5, at(2024, 5, 3), 0, li, gree, tv, QString(), QString(), QString(), "135"}) &&
         addFees(5, 40, 0) && settle(5, at(2024, 5, 6, 10), 40, 0) && cancel(5);
    // Repeat repairs: the serial of job 1 back after 10 days; the phone and appliance of job 2 back; the
    // same phone with another appliance is no repeat.
    ok = ok && addJob({14, at(2024, 3, 20), 1, zhang, midea, washer, drain, QString(), QStringLiteral("SN1"), "100"});
    // Without a serial, only phone 139 together with the air conditioner ties this job to job 2,
    // which was settled ten days earlier.
    ok = ok && addJob({15, at(2024, 3, 22), 0, li, gree, aircon, cold, QString(), QString(), "139"});
    ok = ok && addJob({16, at(2024, 3, 23), 0, li, gree, tv, QString(), QString(), QString(), "139"});
    // Unfinished jobs around the age bands' edges, as of 10 April 2024.
    ok = ok && addJob({6, at(2024, 4, 9), 0, zhang, midea, tv}) && addJob({10, at(2024, 4, 7), 0, zhang, midea, tv}) &&
         addJob({7, at(2024, 4, 5), 1, li, gree, tv}) && addJob({11, at(2024, 4, 3), 0, li, gree, tv}) &&
         addJob({8, at(2024, 3, 20), 2, zhang, midea, tv}) && addJob({12, at(2024, 3, 11), 1, li, gree, tv}) &&
         addJob({13, at(2024, 3, 10), 1, zhang, midea, tv}) && addJob({9, at(2024, 1, 5), 3, li, gree, tv});
    return ok;
}

} // namespace qinghe::testkit
