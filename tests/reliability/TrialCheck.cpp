/*
 * Turns a shop on disk into a map of texts, and works out from the child's printed lines what that
 * map should be, so that a trial can compare the two with ==. readShopState checks the database
 * and the rule on finished jobs, then adds the rows the given kind touches; applyWrite moves such
 * a map one write further. Both must build the same key and text for a row, down to blanks,
 * decimals and hex case, so a change of format in one needs the same change in the other. The
 * rename kind goes to readSchemeState and applyRename instead.
 */
#include "TrialCheck.h"

#include "RenameTrial.h"
#include "TrialShop.h"

#include "data/InstallationKeys.h"
#include "data/SqlCipherFile.h"
#include "data/UserStore.h"

#include <tuple>

namespace qinghe::killtrial {

namespace {

QString unhex(const QString& text) { return QString::fromUtf8(QByteArray::fromHex(text.toLatin1())); }

// SQL that yields a column's stored bytes as upper-case hex, so a blank, comma or NUL inside a
// text cannot be confused with the separators around it. A NULL column gives an empty text, the
// same as an empty one.
QString hexOfColumn(const QString& column) { return QStringLiteral("hex(cast(%1 as blob))").arg(column); }

bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

} // namespace

std::optional<ShopState> readShopState(const QString& dir, const QString& kind, QString* error)
{
    // Rename trials leave here, so the job rule below is not applied to them by this function.
    if (kind == kRenameKind)
        return readSchemeState(dir, error);
    SqlCipherFile file;
    if (!file.open(dir + QStringLiteral("/data/db.cdb"), databaseKey(dir))) {
        *error = QStringLiteral("the shop does not open: ") + file.errorText();
        return std::nullopt;
    }
    // Also receives the report of the two record stores in the accounts part below.
    QString report;
    if (!file.integrityCheck(&report)) {
        *error = QStringLiteral("integrity_check: ") + report;
        return std::nullopt;
    }
    // Runs one query and fills *error when it fails, so callers only have to return nullopt.
    const auto rows = [&](const QString& sql) {
        auto result = selectRows(file, sql);
        if (!result)
            *error = QStringLiteral("a check's statement failed: %1 (%2)").arg(sql, file.errorText());
        return result;
    };

    // Completed ⇔ one settlement income ⇔ every part line deducted ⇔ one settlement line in the job's
    // history ⇔ one warranty end, and never a line deducted twice (a line is marked once; its part's
    // stock is checked against the lines below).
    const auto jobs = rows(
        QStringLiteral(
            "select j.业务编号, ifnull(j.维修状态,-1)=4, "
            "(select count(*) from 日常收支 e where e.收入类型='维修业务' and e.收入编号=cast(j.业务编号 as text)), "
            "(select count(*) from 检修配件 p where p.业务编号=j.业务编号), "
            "(select count(*) from 检修配件 p where p.业务编号=j.业务编号 and p.扣除=1), "
            "(select count(*) from 业务记录 h where h.业务编号=j.业务编号 and h.事件='结算'), "
            "(select count(*) from 保修 w where w.业务编号=j.业务编号) "
            "from 维修业务 j where j.业务编号>=%1")
            .arg(kFirstPreparedJob));
    if (!jobs)
        return std::nullopt;
    ShopState state;
    // Columns in order: job number, completed, income rows, part lines, deducted part lines,
    // settlement lines, warranty ends. A NULL status is read as -1 and so counts as not completed.
    for (const QStringList& job : *jobs) {
        const bool completed = job[1] == QLatin1String("1");
        const QString once = completed ? QStringLiteral("1") : QStringLiteral("0");
        // The figures are compared as texts. A completed job with three part lines must read 1, 1,
        // 3, 3, 1, 1 after its number, and a waiting one 0, 0, 3, 0, 0, 0; a settlement stored
        // halfway fits neither.
        const bool consistent =
            job[5] == once && job[6] == once &&
            (completed ? job[2] == once && job[3] == job[4] : job[2] == once && job[4] == QLatin1String("0"));
        if (!consistent) {
            *error = QStringLiteral("job %1: completed %2, %3 income rows, %4 of %5 part lines deducted, "
                                    "%6 settlement lines in its history, %7 warranty ends")
                         .arg(job[0], job[1], job[2], job[4], job[3], job[5], job[6]);
            return std::nullopt;
        }
        // Each prepared job has passed the rule above, whatever the kind, but only the settle kind
        // keeps jobs in the state, and only those its stream settles: 1000 to 1199.
        if (kind == QLatin1String("settle") && job[0].toLongLong() < kFirstPreparedJob + kStreamLength)
            state[QStringLiteral("job ") + job[0]] = completed ? QStringLiteral("settled") : QStringLiteral("waiting");
    }

    // Adding the deductions back makes the figure immune to settlements: stock 10 with a line of 2
    // settled becomes 8 + 2, still 10. If stock moved without its line being marked, or the
    // reverse, the sum would shift and the comparison fail. The row count is in the text so that a
    // doubled part shows.
    if (kind == QLatin1String("settle") || kind == QLatin1String("restock")) {
        // Each part's stock plus what the settled jobs' deducted lines took out of it.
        const auto parts = rows(QStringLiteral("select 配件编号, count(*), sum(数量) + ifnull((select sum(p.数量) from "
                                               "检修配件 p where p.配件编号=m.配件编号 "
                                               "and p.扣除=1 and p.业务编号>=%1), 0) from 配件管理 m group by 配件编号")
                                    .arg(kFirstPreparedJob));
        if (!parts)
            return std::nullopt;
        for (const QStringList& part : *parts)
            state[QStringLiteral("part ") + part[0]] =
                part[1] + QStringLiteral(" row(s), stock before deductions ") + part[2];
    }
    // A part without such purchases has no key here, which is why applyWrite starts a missing one
    // from zero. The two decimals match the format it writes.
    if (kind == QLatin1String("restock")) {
        // Every restock books its purchase: the part's stock and its expense rows move together.
        const auto purchases = rows(QStringLiteral("select 收入编号, count(*), printf('%.2f', sum(金额)) from 日常收支 "
                                                   "where 类型=1 and 收入类型='配件续货' group by 收入编号"));
        if (!purchases)
            return std::nullopt;
        for (const QStringList& part : *purchases)
            state[QStringLiteral("purchases ") + part[0]] = part[1] + QLatin1Char(' ') + part[2];
    }
    // The fields come in the order in which applyWrite joins them: date, kind, customer, amount,
    // note. The KT- filter keeps to vouchers named as the ledger stream names them, and a voucher
    // stored twice would read "2 row(s)".
    if (kind == QLatin1String("ledger")) {
        const auto entries =
            rows(QStringLiteral("select 单据编号, count(*), group_concat(substr(日期,1,10)||' '||类型||' '||%1"
                                "||' '||printf('%.2f',金额)||' '||%2) from 日常收支 "
                                "where 单据编号 like 'KT-%' group by 单据编号")
                     .arg(hexOfColumn(QStringLiteral("客户")), hexOfColumn(QStringLiteral("备注"))));
        if (!entries)
            return std::nullopt;
        for (const QStringList& entry : *entries)
            state[QStringLiteral("voucher ") + entry[0]] = entry[1] + QStringLiteral(" row(s): ") + entry[2];
    }
    // Jobs from 1200 up lie above the prepared ones, so only those registered later are listed.
    if (kind == QLatin1String("intake")) {
        const auto intake = rows(QStringLiteral("select 业务编号, count(*), group_concat(%1||' '||%2||' '||%3||' '||"
                                                "ifnull(维修状态,'∅')) from 维修业务 where 业务编号>=%4 "
                                                "group by 业务编号")
                                     .arg(hexOfColumn(QStringLiteral("客户名称")),
                                          hexOfColumn(QStringLiteral("报修故障")), hexOfColumn(QStringLiteral("地址")))
                                     .arg(kFirstPreparedJob + kStreamLength));
        if (!intake)
            return std::nullopt;
        for (const QStringList& job : *intake)
            state[QStringLiteral("job ") + job[0]] = job[1] + QStringLiteral(" row(s): ") + job[2];
    }
    if (kind == QLatin1String("accounts")) {
        const QString storeKey = InstallationKeys::load(dir).value_or(InstallationKeys{}).store;
        // Both stores open with the same key; the column that holds the name comes from each
        // store's field definitions.
        for (const auto& [what, path, column] :
             {std::tuple{QStringLiteral("user"), QStringLiteral("data/user.cdb"), UserStore::kName},
              std::tuple{QStringLiteral("scheme"), QStringLiteral("data/QX.cdb"),
                         PermissionStore::fields().front().name}}) {
            SqlCipherFile store;
            if (!store.open(dir + u'/' + path, storeKey) || !store.integrityCheck(&report)) {
                *error = QStringLiteral("%1 does not open or is damaged: %2 %3").arg(path, store.errorText(), report);
                return std::nullopt;
            }
            // The table's name is read from the file itself, so the query below does not depend on
            // it.
            const QString table = store.scalar(QStringLiteral("select name from sqlite_master where type='table'"));
            const auto names = selectRows(store, QStringLiteral("select \"%1\", count(*) from \"%2\" where \"%1\" "
                                                                "like 'kt-%' group by 1")
                                                     .arg(column, table));
            if (!names) {
                *error = QStringLiteral("cannot list %1: %2").arg(path, store.errorText());
                return std::nullopt;
            }
            // Gives keys such as "user kt-user-5", the form applyWrite builds from an account
            // line. Only the number of records per name is compared, not their other fields.
            for (const QStringList& row : *names)
                state[what + u' ' + row[0]] = row[1] + QStringLiteral(" record(s)");
        }
    }
    return state;
}

// Returns false with *error when the write cannot be read or does not fit the state. The state may
// then have gained an empty entry, since operator[] adds a missing key, so a caller should not go
// on using it.
bool applyWrite(ShopState& state, const QString& write, QString* error)
{
    // Splitting at blanks works because free texts arrive as hex. Even an empty write gives one
    // part, so w[0] exists.
    const QStringList w = write.split(QLatin1Char(' '));
    if (w[0] == kRenameKind)
        return applyRename(state, w, error);
    // The child prints lower-case hex while SQLite's hex() returns upper case, so "e5bca0" has to
    // become "E5BCA0" before it can match.
    const auto hexUpper = [](const QString& h) { return unhex(h).toUtf8().toHex().toUpper(); };
    if (w[0] == QLatin1String("settle") && w.size() == 2) {
        QString& job = state[QStringLiteral("job ") + w[1]];
        // A second settlement of the same job, or one of a job not in the state, is refused here.
        if (job != QLatin1String("waiting"))
            return fail(error, QStringLiteral("settles job %1, which is %2").arg(w[1], job));
        job = QStringLiteral("settled"); // its parts' stock before deductions does not change
        return true;
    }
    if (w[0] == QLatin1String("restock") && w.size() == 3) {
        QString& part = state[QStringLiteral("part ") + w[1]];
        const QString prefix = QStringLiteral("1 row(s), stock before deductions ");
        // The prefix demands exactly one row for the part, so an unknown or doubled part is an
        // error.
        if (!part.startsWith(prefix))
            return fail(error, QStringLiteral("restocks part %1, which is %2").arg(w[1], part));
        part = prefix + QString::number(part.mid(prefix.size()).toLongLong() + w[2].toLongLong());
        QString& purchases = state[QStringLiteral("purchases ") + w[1]];
        const QStringList figures = purchases.isEmpty() ? QStringList{QStringLiteral("0"), QStringLiteral("0")}
                                                        : purchases.split(QLatin1Char(' '));
        // The 2.5 is the price the restock stream passes, and the two must change together. For a
        // part with stock 10 and no purchases, "restock 3 -2" gives stock 8 and purchases "1
        // -5.00".
        purchases = QStringLiteral("%1 %2")
                        .arg(figures.value(0).toLongLong() + 1)
                        .arg(figures.value(1).toDouble() + double(w[2].toLongLong()) * 2.5, 0, 'f', 2);
        return true;
    }
    if (w[0] == QLatin1String("ledger") && w.size() >= 3) {
        const QString key = QStringLiteral("voucher ") + w[2];
        if (w[1] == QLatin1String("remove")) {
            state.erase(key);
            return true;
        }
        // Insert and update carry eight words: ledger, action, voucher, date, kind, customer,
        // amount, note.
        if (w.size() != 8)
            return fail(error, QStringLiteral("cannot read the write: ") + write);
        // Only an insert needs the voucher to be absent; an update replaces the whole text under
        // the same key.
        if (w[1] == QLatin1String("insert") && state.count(key))
            return fail(error, QStringLiteral("voucher %1 inserted twice").arg(w[2]));
        state[key] =
            QStringLiteral("1 row(s): %1 %2 %3 %4 %5")
                .arg(w[3], w[4], QString::fromLatin1(hexUpper(w[5])), w[6], QString::fromLatin1(hexUpper(w[7])));
        return true;
    }
    if (w[0] == QLatin1String("intake") && w.size() == 6) {
        const QString key = QStringLiteral("job ") + w[2];
        if (w[1] == QLatin1String("insert") && state.count(key))
            return fail(error, QStringLiteral("job %1 registered twice").arg(w[2]));
        // The closing 0 stands where the reader puts 维修状态, so both a new and an updated job are
        // expected to have that status.
        state[key] = QStringLiteral("1 row(s): %1 %2 %3 0")
                         .arg(QString::fromLatin1(hexUpper(w[3])), QString::fromLatin1(hexUpper(w[4])),
                              QString::fromLatin1(hexUpper(w[5])));
        return true;
    }
    if (w[0] == QLatin1String("account") && w.size() == 3) {
        const QString key = w[1] + u' ' + w[2];
        if (state.count(key))
            return fail(error, QStringLiteral("%1 added twice").arg(key));
        state[key] = QStringLiteral("1 record(s)");
        return true;
    }
    // Reached by an unknown first word and by a known one with the wrong number of words.
    return fail(error, QStringLiteral("cannot read the write: ") + write);
}

} // namespace qinghe::killtrial
