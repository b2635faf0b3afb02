/*
 * Builds the demo shop that each trial copies, and reads query results back as text. makeTrialShop
 * depends on its order: createInstallation writes the folder, databaseKey loads the key from it,
 * ShopDatabase opens with that key, and the prepared jobs then go in under one transaction. Parts,
 * quantities and prices follow from the loop counters and the demo stock, with no random choice.
 */
#include "TrialShop.h"

#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/ShopDatabase.h"
#include "data/SqlCipherFile.h"
#include "jobs/IntakeStatements.h"
#include "jobs/RepairStatements.h"

#include <sqlcipher/sqlite3.h>

namespace qinghe::killtrial {

// Keys that cannot be loaded give an empty QString and no message, so the caller learns of it only
// through what it does with the key.
QString databaseKey(const QString& dir)
{
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir);
    return keys ? keys->database : QString();
}

std::optional<std::vector<QStringList>> selectRows(SqlCipherFile& file, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::vector<QStringList> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // The text is fetched before its length: sqlite3_column_bytes then counts the bytes of
            // that UTF-8 form, and the explicit count keeps what follows an embedded NUL.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, c)) : QStringLiteral("∅"));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    // The loop also ends on an error such as a busy or damaged database; the rows read so far are
    // then dropped, so a partial result never passes for a whole one.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

bool makeTrialShop(const QString& dir, QString* error)
{
    InstallationOptions options;
    options.adminPassword = QStringLiteral("trial-pass");
    options.demo = true;
    if (!createInstallation(dir, options, error))
        return false;
    ShopDatabase db;
    if (!db.open(dir + QStringLiteral("/data/db.cdb"), databaseKey(dir))) {
        *error = QStringLiteral("the new shop does not open");
        return false;
    }
    RecordCursor parts =
        db.query(QStringLiteral("select 配件编号,名称,型号,销售价,进货价 from 配件管理 order by 配件编号"));
    // A job takes up to three neighbouring rows, wrapping at rowCount(), so three parts are the
    // fewest that stay different within one job.
    if (parts.rowCount() < 3) {
        *error = QStringLiteral("the demo shop has too few parts");
        return false;
    }
    IntakeStatements intake(db);
    RepairStatements repair(db);
    TransactionGuard transaction(db);
    for (int i = 0; i < kStreamLength; ++i) {
        JobRecord job;
        job.number = kFirstPreparedJob + i;
        job.intakeType = QStringLiteral("来店");
        job.intakeTime = QDateTime::currentDateTime();
        job.appointment = job.intakeTime;
        job.customerName = QStringLiteral("试验客户%1").arg(i);
        job.appliance = QStringLiteral("洗衣机");
        job.fault = QStringLiteral("不转");
        job.technician = QStringLiteral("王师傅");
        if (!intake.insertJob(job)) {
            *error = QStringLiteral("cannot add job %1").arg(job.number);
            return false;
        }
        // For i = 5 and 7 parts: 5 % 3 = 2 gives three lines, on rows 4, 5 and 6, with quantities
        // 2, 3 and 4.
        for (int l = 0; l <= i % 3; ++l) {
            parts.moveTo((i * 5 + l) % parts.rowCount());
            const qint64 part = parts.readInteger(QStringLiteral("配件编号"));
            const qint64 quantity = 1 + (i + l) % 4;
            const double price = parts.readDouble(QStringLiteral("销售价"));
            if (!repair.insertPart(job.number, part, parts.readText(QStringLiteral("名称")),
                                   parts.readText(QStringLiteral("型号")), price,
                                   parts.value(QStringLiteral("进货价"))) ||
                !repair.updatePartLine(job.number, part, quantity, price, price * double(quantity))) {
                *error = QStringLiteral("cannot add a part line to job %1").arg(job.number);
                return false;
            }
        }
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("cannot store the prepared jobs");
        return false;
    }
    return true;
}

} // namespace qinghe::killtrial
