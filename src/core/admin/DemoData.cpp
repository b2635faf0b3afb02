/*
 * Fills a shop database with a made-up but coherent set of records, dated relative to today so
 * that reminders and reports have something to show. fillDemoShop first writes the lookup lists,
 * parts, staff and customers, then thirty repair jobs that draw on them, then corrects the stock
 * and adds hand-made ledger entries. All of it runs inside one transaction that is committed as
 * the last step, and each SQL statement goes through run, which turns a failure into the caller's
 * error text. Numbers for parts, staff, customers and jobs count from 1, and no existing rows are
 * looked for.
 */
#include "admin/DemoData.h"

#include "data/SoftSettings.h"
#include "jobs/JobWarranty.h"

#include "data/ShopDatabase.h"
#include "data/TextForms.h"

#include <QDateTime>

namespace qinghe {

namespace {

// One stocked part. The kParts rows fill it by position, so the field order must stay as it is.
struct Part {
    const char* name;
    const char* model;
    // Stored as 警戒线 beside the stock. Some rows start under it, such as WK-2 with 3 in stock
    // against 5.
    int alarm;
    int stock;
    // Purchase price of one piece; the difference to price is the margin booked when a job is
    // settled.
    double cost;
    double price;
    const char* supplier;
};

// A part's 配件编号 is its position here plus one, and the jobs rely on that when they pick parts by
// index. The supplier texts repeat entries of kSuppliers.
const Part kParts[] = {
    {"压缩机", "QP-90", 2, 5, 320, 480, "华南制冷配件行"},
    {"启动电容", "CBB61-4.5uF", 10, 36, 3.5, 12, "顺达电子"},
    {"温控器", "WK-2", 5, 3, 18, 45, "顺达电子"},
    {"洗衣机排水阀", "PS-12", 4, 9, 22, 50, "城东五金电器"},
    {"微波炉磁控管", "2M219J", 2, 1, 85, 160, "华南制冷配件行"},
    {"遥控器", "KT-E08", 5, 14, 9, 25, "城东五金电器"},
    {"保险管", "5A/250V", 20, 80, 0.4, 2, "顺达电子"},
    {"电源板", "TV-P42", 2, 2, 95, 180, "顺达电子"},
    {"冷凝风扇电机", "YDK-25", 3, 6, 65, 120, "华南制冷配件行"},
    {"热水器加热管", "JR-1500W", 3, 2, 40, 90, "城东五金电器"},
};

const char* const kBrands[] = {"海河", "美嘉", "格润", "长宏", "新峰", "小禾"};
const char* const kLooks[] = {"外观完好", "轻微划痕", "外壳破损", "面板发黄"};
const char* const kAccessories[] = {"无", "遥控器", "电源线", "包装箱", "说明书"};
const char* const kTitles[] = {"店长", "维修技师", "前台接待", "学徒"};
const char* const kFaults[] = {"不制冷", "不开机", "有异响", "漏水", "不加热", "遥控失灵", "显示异常"};
const char* const kCauses[] = {"启动电容损坏", "电源板烧毁", "温控器失灵", "排水阀堵塞", "磁控管老化", "保险管熔断"};
const char* const kSuppliers[] = {"华南制冷配件行", "顺达电子", "城东五金电器"};

// An appliance with exactly three models, which the job loop picks with i % 3.
struct Appliance {
    const char* name;
    const char* models[3];
};
const Appliance kAppliances[] = {
    {"空调", {"KFR-26GW", "KFR-35GW", "KFR-72LW"}}, {"冰箱", {"BCD-180", "BCD-215", "BCD-458"}},
    {"洗衣机", {"XQB60", "XQG70", "XQB80"}},        {"电视机", {"LED32", "LED42", "LED55"}},
    {"微波炉", {"WP700", "WP800", "WD900"}},        {"热水器", {"DSZF-50", "DSZF-60", "JSQ20"}},
};

struct Person {
    const char* name;
    // 0 or 1, written unchanged to 性别; the staff loop uses the same two values.
    int sex;
    const char* phone;
    const char* mobile;
    const char* address;
};
const Person kCustomers[] = {
    {"王建国", 1, "0571-86011234", "13805710001", "城西路12号3单元"},
    {"李秀英", 0, "0571-86022345", "13905710002", "解放街88号"},
    {"张伟", 1, "", "13605710003", "新华小区5幢201"},
    {"刘芳", 0, "0571-86044567", "", "江滨花园9幢"},
    {"陈志强", 1, "", "13705710005", "文一路150号"},
    {"杨丽", 0, "0571-86066789", "15805710006", "翠苑三区21幢"},
    {"赵磊", 1, "", "15905710007", "古荡新村7幢"},
    {"黄梅", 0, "0571-86088901", "13505710008", "湖墅南路33号"},
    {"周海涛", 1, "", "18605710009", "德胜东村11幢"},
    {"吴晓燕", 0, "0571-86000012", "18705710010", "朝晖六区2幢"},
    {"徐明", 1, "", "13305710011", "三墩镇兰里路6号"},
    {"孙静", 0, "0571-86000034", "13105710012", "紫金港路99号"},
};
// These must equal the names the staff loop stores, since jobs refer to a technician by name and
// not by number.
const char* const kTechnicians[] = {"何师傅", "马师傅", "郑小军"};

// Runs one statement with its values bound to the placeholders. On failure it writes through error
// without testing it, so callers must pass a valid pointer; on success error is left untouched.
bool run(ShopDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    if (db.write(sql, values, Rows::Any))
        return true;
    *error = QStringLiteral("写入演示数据失败：") + db.errorText();
    return false;
}

// Reads the literal as UTF-8, which the Chinese texts in the tables above need to come through
// intact.
QString u(const char* text) { return QString::fromUtf8(text); }

} // namespace

bool fillDemoShop(ShopDatabase& db, QString* error)
{
    // Stands before the first insert, so every early return below leaves without reaching
    // commit().
    TransactionGuard transaction(db);
    // Fills a lookup table that has a single column. The table name is pasted into the SQL because
    // a placeholder can stand only for a value, so pass fixed names here. The generic parameter
    // keeps the array type, which lets lists of different lengths share the loop.
    const auto list = [&](const char* table, const auto& values) {
        for (const char* v : values)
            if (!run(db, QStringLiteral("insert into %1 values (?)").arg(u(table)), {u(v)}, error))
                return false;
        return true;
    };
    if (!list("品牌", kBrands) || !list("外观", kLooks) || !list("附件", kAccessories) || !list("职务", kTitles) ||
        !list("进货商", kSuppliers))
        return false;
    // Faults and causes share the table 故障; the first column tells them apart.
    for (const char* f : kFaults)
        if (!run(db, QStringLiteral("insert into 故障 values ('故障', ?)"), {u(f)}, error))
            return false;
    for (const char* c : kCauses)
        if (!run(db, QStringLiteral("insert into 故障 values ('原因', ?)"), {u(c)}, error))
            return false;
    for (const Appliance& a : kAppliances) {
        if (!run(db, QStringLiteral("insert into 家电 values (?)"), {u(a.name)}, error))
            return false;
        for (const char* m : a.models)
            if (!run(db, QStringLiteral("insert into 家电型号 values (?, ?)"), {u(a.name), u(m)}, error))
                return false;
    }

    const QDate today = QDate::currentDate();
    // Sixty days back is also the intake date of the oldest job, so the stock purchases are dated
    // no later than any job.
    const QDate opening = today.addDays(-60);
    int partNumber = 0;
    for (const Part& p : kParts) {
        ++partNumber;
        // Each part gets its name, its model, its stock row and a ledger entry for buying that
        // stock. Type 1 is money going out: the first part books 5 * 320 = 1600.
        if (!run(db, QStringLiteral("insert or ignore into 配件 values (?)"), {u(p.name)}, error) ||
            !run(db, QStringLiteral("insert into 型号 values (?, ?)"), {u(p.name), u(p.model)}, error) ||
            !run(db,
                 QStringLiteral(
                     "insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价, 进货商, 操作员) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, 'admin')"),
                 {partNumber, u(p.name), u(p.model), p.alarm, p.stock, p.cost, p.price, u(p.supplier)}, error) ||
            !run(db,
                 QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工) "
                                "values (?, ?, 1, '无', ?, '配件续货', ?, 'admin')"),
                 {dateLiteral(opening) + QLatin1Char(' ') + QString::number(partNumber), opening, p.stock * p.cost,
                  QString::number(partNumber)},
                 error))
            return false;
    }

    const char* const staff[][4] = {{"何志明", "42", "0", "本科"},
                                    {"马国栋", "35", "1", "专科"},
                                    {"郑小军", "23", "1", "中专"},
                                    {"林婷", "27", "2", "专科"},
                                    {"钱多多", "19", "3", "高中"}};
    const QStringList education{u("本科"), u("专科"), u("中专"), u("高中"), u("初中"), u("无")};
    int employee = 0;
    for (const auto& s : staff) {
        ++employee;
        // The first two are stored under the names used in kTechnicians instead of those in staff;
        // the third already matches.
        const QString name = employee == 1 ? u("何师傅") : employee == 2 ? u("马师傅") : u(s[0]);
        if (!run(db,
                 QStringLiteral("insert into 员工管理 (员工编号, 姓名, 年龄, 性别, 职务, 电话, 手机, 学历, 地址) "
                                "values (?, ?, ?, ?, ?, '', ?, ?, ?)"),
                 {employee, name, u(s[1]), employee == 4 ? 0 : 1, QString::fromUtf8(s[2]).toInt(),
                  QStringLiteral("1390000%1").arg(employee, 4, 10, QLatin1Char('0')), education.indexOf(u(s[3])),
                  u("本市")},
                 error))
            return false;
    }

    int customer = 0;
    for (const Person& c : kCustomers) {
        ++customer;
        if (!run(db,
                 QStringLiteral("insert into 客户管理 (客户编号, 姓名, 性别, 电话, 手机, 电子邮件, 地址, 备注) "
                                "values (?, ?, ?, ?, ?, '', ?, '')"),
                 {customer, u(c.name), c.sex, u(c.phone), u(c.mobile), u(c.address)}, error))
            return false;
    }

    // Thirty jobs: the oldest are settled, the newest still wait; two appointments fall due today at
    // midnight, a few are overdue, and one is due later today (which neither reminder counts).
    const char* const intakeTypes[] = {"用户送修", "上门接机", "上门维修", "安装业务"};
    const char* const warranties[] = {"保内", "保外", "待查", "合同保修"};
    const int statuses[30] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 30; ++i) {
        const int job = i + 1;
        // Each divisor equals the length of its array, here and in the picks below. Shortening an
        // array without changing its divisor would read past the end.
        const Person& c = kCustomers[i % 12];
        const Appliance& a = kAppliances[i % 6];
        const int status = statuses[i];
        // Waiting jobs came in 9 to 0 days ago (i from 20 to 29), the others 60 to 22 days ago in
        // steps of two, so a higher job number never has an earlier intake day.
        const int daysAgo = status == 0 ? 29 - i : (30 - i) * 2;
        QDateTime intake(today.addDays(-daysAgo), QTime(9 + i % 8, (i * 7) % 60));
        // Only the last job comes in today, at 14:23; a run earlier in the day would otherwise
        // give it an intake in the future.
        if (intake > QDateTime::currentDateTime())
            intake = QDateTime(today, QTime(0, 5));
        QDateTime appointment(intake.date().addDays(3), QTime(0, 0));
        if (i == 20 || i == 21)
            appointment = QDateTime(today, QTime(0, 0));
        else if (i == 22)
            appointment = QDateTime(today, QTime(10, 0));
        else if (i == 16 || i == 23)
            appointment = QDateTime(today.addDays(-2), QTime(14, 0));
        const QString tech = u(kTechnicians[i % 3]);
        const QString fault = u(kFaults[i % 7]);
        if (!run(
                db,
                QStringLiteral(
                    "insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, 手机, 电子邮件, "
                    "地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, 保修类型, 维修人员, "
                    "序列号, 维修状态, 购机时间, 厂家单号) values (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, '')"),
                {job, u(intakeTypes[i % 4]), intake, appointment, u(c.name), u(c.phone), u(c.mobile), u(c.address),
                 u(kBrands[i % 6]), u(a.name), u(a.models[i % 3]), u(kLooks[i % 4]), u(kAccessories[i % 5]), fault,
                 u(warranties[i % 4]), tech, QStringLiteral("SN%1").arg(20230000 + job * 37), status,
                 QDate(today.year() - 1 - i % 3, 1 + i % 12, 1 + i % 27)},
                error))
            return false;
        // Waiting jobs end here, with no parts, fees or cause recorded.
        if (status == 0)
            continue;

        // Parts used on some of the jobs that reached the bench.
        double partsFee = 0;
        // What the shop earns on the parts; it stays 0 for jobs that used none.
        double margin = 0;
        if (i % 2 == 0) {
            const int p = i % 10;
            const Part& part = kParts[p];
            const int quantity = 1 + i % 2;
            partsFee = part.price * quantity;
            margin = (part.price - part.cost) * quantity;
            if (!run(db,
                     QStringLiteral(
                         "insert into 检修配件 (业务编号, 配件编号, 名称, 型号, 数量, 价格, 总汇, 进货价, 扣除) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {job, p + 1, u(part.name), u(part.model), quantity, part.price, partsFee, part.cost,
                      status == 4 ? 1 : 0},
                     error))
                return false;
        }
        const double repairFee = 30 + (i % 5) * 10;
        // Falls on the jobs whose intake type is 上门接机, the second of the four.
        const double serviceFee = i % 4 == 1 ? 20 : 0;
        if (!run(db,
                 QStringLiteral("insert into 费用 (业务编号, 配件费用, 维修费, 服务费, 合计, 费用说明) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {job, partsFee, repairFee, serviceFee, partsFee + repairFee + serviceFee,
                  serviceFee > 0 ? u("含上门费") : QString()},
                 error) ||
            !run(db, QStringLiteral("update 维修业务 set 故障原因 = ? where 业务编号 = ?"), {u(kCauses[i % 6]), job},
                 error))
            return false;
        // Only settled jobs go on to get a completion time, income, a warranty end and, for the
        // first four, a follow-up call.
        if (status != 4)
            continue;

        // The last settled job came in 44 days ago, so every completion date lies in the past.
        const QDateTime done(intake.date().addDays(4), QTime(16, 30));
        if (!run(db, QStringLiteral("update 维修业务 set 完成时间 = ? where 业务编号 = ?"), {done, job}, error) ||
            !run(db,
                 QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工) "
                                "values (?, ?, 0, ?, ?, '维修业务', ?, ?)"),
                 {dateLiteral(done) + QLatin1Char(' ') + QString::number(job), done.date(), u(c.name),
                  margin + repairFee + serviceFee, QString::number(job), tech},
                 error))
            return false;
        // Settled with the shop's usual warranty, so the board's 在保 box has jobs to list.
        if (!JobWarranty(db).keepEnd(job, JobWarranty::endOf(done.date(), SoftSettings::kDefaultWarrantyDays))) {
            *error = QStringLiteral("写入演示数据失败：") + db.errorText();
            return false;
        }
        if (i < 4 &&
            !run(db,
                 QStringLiteral(
                     "update 维修业务 set 回访形式 = ?, 回访人 = ?, 回访结果 = ?, 备注 = ? where 业务编号 = ?"),
                 {u("电话回访"), u("林婷"), i % 2 ? u("基本满意") : u("非常满意"), u("客户表示使用正常"), job}, error))
            return false;
    }
    // Deduct what settled jobs took from stock.
    if (!run(db,
             QStringLiteral("update 配件管理 set 数量 = 数量 - coalesce((select sum(数量) from 检修配件 "
                            "where 检修配件.配件编号 = 配件管理.配件编号 and 扣除 = 1), 0)"),
             {}, error))
        return false;

    // A few everyday entries made by hand.
    const struct {
        int daysAgo;
        // 0 for money received, 1 for money spent, as in the ledger entries above.
        int kind;
        const char* who;
        double amount;
        const char* remark;
    } manual[] = {{25, 1, "物业公司", 1800, "店面房租"},
                  {20, 1, "供电局", 236.5, "电费"},
                  {12, 0, "城西小学", 300, "批量空调清洗"},
                  {5, 1, "快递公司", 45, "配件快递费"}};
    int n = 0;
    for (const auto& m : manual) {
        const QDate d = today.addDays(-m.daysAgo);
        if (!run(db,
                 QStringLiteral(
                     "insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工, 备注) "
                     "values (?, ?, ?, ?, ?, '', '', '', ?)"),
                 {dateLiteral(d) + QStringLiteral("-0") + QString::number(++n), d, m.kind, u(m.who), m.amount,
                  u(m.remark)},
                 error))
            return false;
    }
    // The commit can fail after every insert has succeeded, so its result decides what the caller
    // is told.
    if (!transaction.commit()) {
        *error = QStringLiteral("写入演示数据失败：无法提交");
        return false;
    }
    return true;
}

} // namespace qinghe
