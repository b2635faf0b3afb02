/*
 * Builds the database that the trial's clients race on. setUpShop runs its steps in a fixed order:
 * an optional drop and create, the shop's own schema, the seeded parts, jobs and lines in one
 * transaction, then the trial's tables over a second, plain connection. That last step has to
 * follow the commit, because it copies the seeded stock and the highest job number from another
 * session, which sees committed rows only.
 */
#include "CounterShop.h"

#include "data/PgConnection.h"
#include "data/ShopDatabase.h"

#include <cstdio>

namespace qinghe::countertrial {

namespace {

// Returns false so that a failing step can report and leave in a single return statement.
bool complain(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", what.toUtf8().constData(), why.toUtf8().constData());
    return false;
}

bool recreateDatabase(const ServerAddress& server)
{
    // PostgreSQL refuses to drop the database a session is connected to, so the work is done from
    // the server's "postgres" database.
    ServerAddress maintenance = server;
    maintenance.database = QStringLiteral("postgres");
    PgConnection admin;
    if (!admin.open(maintenance))
        return complain(QStringLiteral("connect"), admin.errorText());
    // The name is the caller's own; quoted as a name, it cannot be more than one.
    QString name = server.database;
    name.replace(u'"', QStringLiteral("\"\""));
    // Sent one by one because PostgreSQL allows neither statement inside a transaction block.
    // FORCE ends sessions still connected to the old database, which would otherwise block the
    // drop.
    for (const QString& sql : {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name),
                               QStringLiteral("CREATE DATABASE \"%1\"").arg(name)})
        if (!admin.write(sql).ok())
            return complain(sql, admin.errorText());
    return true;
}

// The trigger records a line only when 扣除 turns to 1 from something else, NULL counting as 0. A
// settlement that marks a line already at 1 therefore adds no row, while 0 to 1, back to 0 and to
// 1 again adds two.
const char* const kTrialTables = "CREATE TABLE trial_start (part bigint PRIMARY KEY, stock bigint NOT NULL);"
                                 "CREATE TABLE trial_deductions (part bigint NOT NULL, quantity bigint NOT NULL);"
                                 "CREATE FUNCTION trial_deducted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "INSERT INTO trial_deductions VALUES (NEW.配件编号, NEW.数量); RETURN NULL; END $$;"
                                 "CREATE TRIGGER trial_deducted AFTER UPDATE OF 扣除 ON 检修配件 FOR EACH ROW "
                                 "WHEN (coalesce(OLD.扣除, 0) <> 1 AND NEW.扣除 = 1) EXECUTE FUNCTION trial_deducted();"
                                 "INSERT INTO trial_start SELECT 配件编号, 数量 FROM 配件管理;"
                                 "CREATE TABLE trial_size (seeded_jobs bigint NOT NULL);"
                                 "INSERT INTO trial_size SELECT max(业务编号) FROM 维修业务";

} // namespace

bool setUpShop(const ServerAddress& server, const ShopSize& size, bool recreate)
{
    if (recreate && !recreateDatabase(server))
        return false;
    QString error;
    if (!ShopDatabase::create(server, &error))
        return complain(QStringLiteral("create"), error);
    ShopDatabase db;
    if (!db.open(server))
        return complain(QStringLiteral("open"), db.errorText());
    TransactionGuard transaction(db);
    for (int part = 1; part <= size.parts; ++part)
        if (!db.write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) "
                                     "values (?,?,?,5,1000,10,15)"),
                      {part, QStringLiteral("配件%1").arg(part), QStringLiteral("M-%1").arg(part)}))
            return complain(QStringLiteral("part"), db.errorText());
    for (int job = 1; job <= size.jobs; ++job) {
        if (!db.write(QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修人员,维修状态,接修日期,预约时间) "
                                     "values (?,?,'李师傅',1,'2024-03-05 09:00:00','2024-03-06 09:00:00')"),
                      {job, QStringLiteral("客户%1").arg(job)}))
            return complain(QStringLiteral("job"), db.errorText());
        // Two lines, their parts listed in either order, so settlements cross on them.
        const int first = (job % size.parts) + 1;
        // With 12 parts, job 1 lists parts 2 and 11 and job 10 lists 11 and 2, so two settlements
        // can want the same rows in opposite order.
        const int second = ((job * 7 + 3) % size.parts) + 1;
        // When both formulas give the same part, the next one is taken: with 9 parts, job 1 gets 2
        // twice and uses 2 and 3. This needs at least two parts, otherwise the wrap-around returns
        // to the same one.
        for (const int part : {first, second == first ? (first % size.parts) + 1 : second})
            if (!db.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,数量,价格,总汇,进货价,扣除) "
                                         "values (?,?,'件',?,15,?,10,0)"),
                          {job, part, 1 + job % 3, 15 * (1 + job % 3)}))
                return complain(QStringLiteral("line"), db.errorText());
    }
    if (!transaction.commit())
        return complain(QStringLiteral("commit"), db.errorText());
    db.close();
    PgConnection pg;
    if (!pg.open(server) || !pg.executeScript(QString::fromUtf8(kTrialTables)))
        return complain(QStringLiteral("trial tables"), pg.errorText());
    return true;
}

} // namespace qinghe::countertrial
