/*
 * Runs in the child process: opens the shop and streams random writes of one kind into it while
 * reporting each on standard output. runWorker prepares the stores and picks the stream; a stream
 * composes the text of a write and a callback that stores it, and perform puts the callback
 * between the "do" and "ok" lines. That order lets the parent conclude that at most one write is
 * in doubt after a kill. The streams share one seeded generator, so adding, dropping or moving a
 * draw changes what a given seed produces. After a full stream the process waits to be killed.
 */
#include "TrialWorker.h"

#include "RenameTrial.h"
#include "TrialShop.h"

#include "data/InstallationKeys.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/UserStore.h"
#include "finance/LedgerStatements.h"
#include "jobs/IntakeStatements.h"
#include "jobs/JobSettlement.h"
#include "masterdata/PartStockStatements.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <random>
#include <vector>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace qinghe::killtrial {

namespace {

// One whole line per write(2): a kill never leaves half a line, and nothing waits in a buffer.
void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    for (qsizetype done = 0; done < bytes.size();) {
        // write may take fewer bytes than asked for, so the loop goes on from what is already out.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        // Without its output the child is of no use to the parent; _exit ends it at once, running
        // no destructors or exit handlers.
        if (n <= 0)
            ::_exit(3);
        done += n;
    }
}

// Stores one write between its "do" and "ok" lines; a write that fails ends the child (the parent
// then finds the stream cut short). QINGHE_KILLTRIAL_FAULT=early-ack reports each write before storing
// it, a fault the trials must catch.
template <class Store> void perform(const QString& write, Store&& store)
{
    static const bool earlyAck = qgetenv("QINGHE_KILLTRIAL_FAULT") == "early-ack";
    // Printed before storing, so that a write cut off by the kill is known to the parent, which
    // accepts the shop with or without it.
    say(QStringLiteral("do ") + write);
    if (earlyAck)
        say(QStringLiteral("ok ") + write);
    // No "ok" follows a failed write, so the parent still holds it as begun. The store callback
    // must return true only once its write is committed.
    if (!store())
        ::_exit(4);
    if (!earlyAck)
        say(QStringLiteral("ok ") + write);
}

// Gives lower-case hex, which holds no blank or line break to split a line and no % for a later
// arg call to take as a place marker.
QString hex(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

// Texts a shop types, and some it should not have to: quotes, SQL, wildcards, a NUL, non-GBK.
QString someText(std::mt19937_64& random)
{
    static const QStringList texts = {QStringLiteral("张三"),
                                      QStringLiteral("O'Brien \"快修\""),
                                      QStringLiteral("'; drop table 维修业务; --"),
                                      QStringLiteral("100% _x_ \\"),
                                      QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                      QStringLiteral("😀 ㈠ €"),
                                      QString()};
    // The number from 0 to 999 varies repeated texts and keeps the result from being empty even
    // when the null QString is drawn.
    return texts.at(int(random() % texts.size())) + QString::number(random() % 1000);
}

// Settles each prepared job once, in random order; a repeated job would be refused by applyWrite.
// Only the job number is printed, so the amounts and the text of a settlement are not compared.
void settleStream(ShopDatabase& db, std::mt19937_64& random)
{
    std::vector<qint64> jobs;
    for (int i = 0; i < kStreamLength; ++i)
        jobs.push_back(kFirstPreparedJob + i);
    std::shuffle(jobs.begin(), jobs.end(), random);
    for (const qint64 job : jobs) {
        const QString write = QStringLiteral("settle %1").arg(job);
        const SettlementRequest request{
            job, double(random() % 200), double(random() % 50), QDateTime::currentDateTime(), someText(random), 90};
        // Any outcome other than Settled counts as a failed write and ends the child.
        perform(write, [&] { return settleJob(db, request) == SettlementOutcome::Settled; });
    }
}

void restockStream(ShopDatabase& db, std::mt19937_64& random)
{
    RecordCursor parts = db.query(QStringLiteral("select 配件编号 from 配件管理"));
    const QStringList numbers = parts.columnTexts(QStringLiteral("配件编号"));
    // Without parts there is nothing to restock, and the modulo below would divide by zero.
    if (numbers.isEmpty())
        ::_exit(4);
    PartStockStatements statements(db);
    for (int i = 0; i < kStreamLength; ++i) {
        const QString part = numbers.at(int(random() % numbers.size()));
        // Ranges from -5 to 14, so a draw of 3 takes two pieces away. Zero is possible and is
        // still expected to book a purchase row.
        const qint64 quantity = qint64(random() % 20) - 5; // some take stock away
        // The part number is printed as it is, so it must contain no blank, or the parent would
        // count too many words.
        const QString write = QStringLiteral("restock %1 %2").arg(part).arg(quantity);
        const QString operatorName = someText(random);
        // applyWrite multiplies the quantity by this same price of 2.5 to predict the purchases.
        perform(write, [&] {
            return statements.restock(part, quantity, QStringLiteral("2.5"), operatorName, QDate::currentDate());
        });
    }
}

void ledgerStream(ShopDatabase& db, std::mt19937_64& random)
{
    LedgerStatements statements(db);
    // Holds only the entries that exist at this point, so an update or a removal has a row to work
    // on.
    std::vector<std::pair<QString, qint64>> entries; // voucher, running number
    for (int i = 0; i < kStreamLength; ++i) {
        // Draws 0 and 1 insert, 2 updates, 3 removes; with no entries left the only choice is to
        // insert.
        const int action = entries.empty() ? 0 : int(random() % 4); // insert twice as often
        LedgerEntry entry;
        entry.date = QDate(2026, 1, 1).addDays(qint64(random() % 365));
        entry.kind = int(random() % 2);
        entry.customer = someText(random);
        entry.amount = double(random() % 100000) / 100;
        entry.note = someText(random);
        // Drawn for inserts too, where it goes unused; the test for empty avoids a modulo by zero.
        const size_t pick = entries.empty() ? 0 : size_t(random() % entries.size());
        QString write;
        if (action <= 1) {
            // Numbered by the loop, so a voucher is not used again even after its entry was
            // removed.
            entry.voucher = QStringLiteral("KT-%1").arg(i);
            write = QStringLiteral("ledger insert %1 %2 %3 %4 %5 %6")
                        .arg(entry.voucher, entry.date.toString(Qt::ISODate))
                        .arg(entry.kind)
                        .arg(hex(entry.customer))
                        .arg(entry.amount, 0, 'f', 2)
                        .arg(hex(entry.note));
            perform(write, [&] { return statements.insert(entry); });
            // The row id has to be read before anything else is inserted on this connection, as
            // later updates and removals go by it.
            entries.emplace_back(entry.voucher, db.lastInsertRowId());
        } else if (action == 2) {
            write = QStringLiteral("ledger update %1 %2 %3 %4 %5 %6")
                        .arg(entries[pick].first, entry.date.toString(Qt::ISODate))
                        .arg(entry.kind)
                        .arg(hex(entry.customer))
                        .arg(entry.amount, 0, 'f', 2)
                        .arg(hex(entry.note));
            // entry.voucher is left empty on this path, yet the parent expects the row under its
            // old voucher, so the update must not touch that column.
            perform(write, [&] { return statements.update(entries[pick].second, entry); });
        } else {
            write = QStringLiteral("ledger remove %1").arg(entries[pick].first);
            perform(write, [&] { return statements.remove(entries[pick].second); });
            // Forgotten only after the removal is stored, so no later pick can hit the removed
            // row.
            entries.erase(entries.begin() + qsizetype(pick));
        }
    }
}

void intakeStream(ShopDatabase& db, std::mt19937_64& random)
{
    IntakeStatements statements(db);
    // Job numbers inserted by this run; updates choose among them and leave the prepared jobs
    // alone.
    std::vector<qint64> mine;
    for (int i = 0; i < kStreamLength; ++i) {
        JobRecord job;
        job.intakeType = QStringLiteral("上门");
        job.intakeTime = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
        job.appointment = job.intakeTime;
        job.customerName = someText(random);
        job.appliance = QStringLiteral("空调");
        job.fault = someText(random);
        job.address = someText(random);
        job.technician = QStringLiteral("李师傅");
        const bool update = !mine.empty() && random() % 3 == 0;
        // A next number that is not numeric converts to 0, which the check in the callback turns
        // into a failed write. New numbers have to be 1200 or more, since the parent reads back
        // only those.
        job.number = update ? mine[size_t(random() % mine.size())] : statements.nextJobNumber().toLongLong();
        const QString write = QStringLiteral("intake %1 %2 %3 %4 %5")
                                  .arg(update ? QStringLiteral("update") : QStringLiteral("insert"))
                                  .arg(job.number)
                                  .arg(hex(job.customerName), hex(job.fault), hex(job.address));
        perform(write,
                [&] { return job.number > 0 && (update ? statements.updateJob(job) : statements.insertJob(job)); });
        if (!update)
            mine.push_back(job.number);
    }
}

// Accounts and schemes added to the two record stores, each its own committed write: what a
// backup after the kill must carry of user.cdb and QX.cdb.
void accountsStream(RecordStore& users, RecordStore& schemes, std::mt19937_64& random)
{
    // The loop index is part of each name, so no account or scheme is added twice, which
    // applyWrite would refuse.
    for (int i = 0; i < kStreamLength; ++i) {
        if (random() % 2 == 0) {
            const QString name = QStringLiteral("kt-user-%1").arg(i);
            perform(QStringLiteral("account user ") + name, [&] {
                return users.addRecord({name, QStringLiteral("plain-%1").arg(i), PermissionStore::kSuperScheme});
            });
        } else {
            const QString name = QStringLiteral("kt-scheme-%1").arg(i);
            // The name comes first, then kFlagCount flags. Their values are not printed, and the
            // parent checks only that the record is there once.
            QVariantList record{name};
            for (int flag = 0; flag < PermissionStore::kFlagCount; ++flag)
                record << bool(random() % 2);
            perform(QStringLiteral("account scheme ") + name, [&] { return schemes.addRecord(record); });
        }
    }
}

} // namespace

int runWorker(const QString& kind, const QString& shopDir, quint64 seed)
{
    // A parent that dies (a test timing out) takes the child with it instead of leaving it waiting.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal will come; an orphan is normally
    // adopted by process 1, which this test detects.
    if (::getppid() == 1)
        return 2;
    // This branch prints neither "ready" nor "done". The parent waits for both, so renameStream
    // has to print them through say.
    if (kind == kRenameKind) {
        std::mt19937_64 random(seed);
        if (renameStream(shopDir, random, say) != 0)
            return 2;
        for (;;)
            QThread::sleep(1);
    }
    ShopDatabase db;
    if (!db.open(shopDir + QStringLiteral("/data/db.cdb"), databaseKey(shopDir)))
        return 2;
    // The stores are opened before "ready", so that the kills fall among the writes.
    RecordStore users(UserStore::fields());
    // Both stores are opened only for the accounts kind; for the others they stay closed.
    RecordStore schemes(PermissionStore::fields());
    if (kind == QLatin1String("accounts")) {
        const QString key = InstallationKeys::load(shopDir).value_or(InstallationKeys{}).store;
        if (!users.open(ShopFolder(shopDir).accountsFile(), key) ||
            !schemes.open(ShopFolder(shopDir).schemesFile(), key))
            return 2;
    }
    std::mt19937_64 random(seed);
    // The parent starts the time to the kill at this line, so slow opening does not eat into it.
    say(QStringLiteral("ready"));
    if (kind == QLatin1String("settle"))
        settleStream(db, random);
    else if (kind == QLatin1String("restock"))
        restockStream(db, random);
    else if (kind == QLatin1String("ledger"))
        ledgerStream(db, random);
    else if (kind == QLatin1String("intake"))
        intakeStream(db, random);
    else if (kind == QLatin1String("accounts"))
        accountsStream(users, schemes, random);
    else
        return 2;
    // The run without a kill passes only if this line arrives. The database is still open
    // afterwards, so even a late kill finds it in use.
    say(QStringLiteral("done"));
    for (;;)
        QThread::sleep(1); // the parent kills us when it is ready to look
}

} // namespace qinghe::killtrial
