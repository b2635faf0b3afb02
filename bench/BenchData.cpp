/*
 * Writes a made-up shop row by row, drawing its values from a random generator with a fixed seed.
 * generateShop opens the database file, wraps the work in one transaction and hands a FileShop to
 * generateRows, which knows just the ShopWriter and RowWriter interfaces and so can fill another
 * store too. Each row is a chain of binds in column order that ends with step, and a false step
 * ends the whole run. Lists, employees, customers and parts go in first, because the jobs point to
 * them by number and copy their names, phones and prices.
 */
#include "BenchData.h"

#include "EngineConnection.h"

#include "data/TextForms.h"
#include "jobs/JobRules.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>

#include <array>
#include <random>
#include <vector>

namespace qinghe::bench {

namespace {

// One prepared insert of the file, bound column by column and stepped per row.
class Insert final : public RowWriter {
public:
    // The result of the prepare is not looked at here: a failure leaves stmt_ null, and the first
    // step then returns false with the engine's message.
    Insert(sqlite3* db, const char* sql) : db_(db) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // Finalizing a null statement does nothing. The statement has to go before its connection
    // closes; the writers in generateRows are locals, so they are gone before generateShop
    // commits.
    ~Insert() override { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement a second time.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    RowWriter& text(const QString& value) override
    {
        // The UTF-8 bytes die when this method returns, so SQLITE_TRANSIENT makes SQLite take its
        // own copy. Parameters count from 1, hence the increment before the bind.
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(stmt_, ++at_, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    RowWriter& integer(qint64 value) override
    {
        sqlite3_bind_int64(stmt_, ++at_, value);
        return *this;
    }
    RowWriter& real(double value) override
    {
        sqlite3_bind_double(stmt_, ++at_, value);
        return *this;
    }
    RowWriter& null() override
    {
        sqlite3_bind_null(stmt_, ++at_);
        return *this;
    }
    // Runs the insert and makes the statement ready for the next row. SQLite keeps the bound
    // values across a reset, so a row that skipped its last columns would repeat those of the row
    // before: bind every column each time, with null() where there is no value.
    bool step(QString* error) override
    {
        at_ = 0;
        const bool done = stmt_ && sqlite3_step(stmt_) == SQLITE_DONE;
        // Read before the reset and before another call on the connection can replace the message.
        if (!done)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(stmt_);
        return done;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Number of the last bound column in the current row; 0 before the first bind.
    int at_ = 0;
};

// Makes one Insert per statement on a connection it borrows, so the connection must outlive the
// shop and the writers it hands out.
class FileShop final : public ShopWriter {
public:
    explicit FileShop(sqlite3* db) : db_(db) {}
    std::unique_ptr<RowWriter> rows(const char* insert) override { return std::make_unique<Insert>(db_, insert); }

private:
    sqlite3* db_;
};

// The shop's vocabulary. Names of people are common surnames and given names; makers are made up.
const QStringList kSurnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱",
                            "高", "林", "何", "郭", "马", "罗", "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于",
                            "董", "萧", "程", "曹", "袁", "邓", "许", "傅", "沈", "曾", "彭", "吕"};
const QStringList kGivenNames{"伟",   "芳",   "娜",   "秀英", "敏", "静", "丽", "强",   "磊",   "军",
                              "洋",   "勇",   "艳",   "杰",   "娟", "涛", "明", "超",   "秀兰", "霞",
                              "平",   "刚",   "桂英", "建华", "文", "华", "红", "建国", "玉兰", "志强",
                              "海燕", "晓东", "春梅", "国庆", "丹", "鹏", "辉", "宁",   "斌",   "波",
                              "建军", "丽华", "晓明", "婷",   "雪", "琳", "浩", "宇",   "欣",   "子涵"};
const QStringList kIntakeKinds{"用户送修", "上门维修", "厂家派单", "二次返修"};
const QStringList kBrands{"海河", "美达", "金松", "东岳", "华菱", "松川", "青峰", "北辰", "南星", "远帆",
                          "明川", "长岭", "白鹭", "天禾", "鸿运", "三和", "佳音", "新宇", "康达", "绿源"};
const QStringList kMachines{"空调",   "冰箱",   "洗衣机", "电视机", "微波炉", "热水器",
                            "油烟机", "燃气灶", "电饭煲", "饮水机", "消毒柜", "电风扇"};
// Runs parallel to kMachines, twelve entries each: the prefix at an index belongs to the machine
// at that index. A machine added to one list needs its prefix at the same place in the other.
const QStringList kModelPrefixes{"KFR-", "BCD-", "XQB", "LED", "WD", "JSQ", "CXW-", "JZT-", "CFXB", "YR", "ZTP", "FS"};
const QStringList kLooks{"良好", "轻微划痕", "外壳破损", "有污渍", "面板缺角", "八成新"};
const QStringList kAccessories{"无", "遥控器", "电源线", "遥控器,电源线", "说明书", "底座", "保修卡"};
const QStringList kFaults{"不开机",   "不制冷",   "漏水",     "噪音大",   "不加热", "显示E1", "无图像有声音",
                          "自动断电", "不排水",   "指示灯闪", "不脱水",   "制热差", "有异味", "遥控失灵",
                          "门关不严", "漏电跳闸", "转盘不转", "点火不着", "吸力小", "出水慢"};
const QStringList kWarranties{"保内", "保外", "合同保修", "维修保修", "无保修", "待查"};
const QStringList kCauses{"电源板损坏",   "压缩机故障", "传感器老化", "主板电容鼓包", "排水泵堵塞",   "加热管烧断",
                          "电机轴承磨损", "门封条老化", "冷媒泄漏",   "保险管熔断",   "线路接触不良", "用户使用不当"};
const QStringList kFollowUpForms{"电话回访", "上门回访", "短信回访"};
const QStringList kFollowUpResults{"满意", "基本满意", "不满意，已再次上门", "很满意，服务及时"};
const QStringList kRemarks{"客户要求上午上门", "已告知收费标准", "旧件已交还客户", "客户自行送来",
                           "需预约后上门",     "老客户",         "下次保养提醒",   "配件需订货"};
const QStringList kDistricts{"西湖区", "上城区", "拱墅区", "滨江区", "萧山区", "余杭区"};
const QStringList kRoads{"文三路", "体育场路", "延安路", "庆春路", "莫干山路", "江南大道", "人民路", "解放路"};
const QStringList kPartNames{"电源板", "主板",   "压缩机", "温控器", "排水泵", "加热管", "电机",   "门封条",
                             "遥控器", "保险管", "传感器", "电容",   "继电器", "风扇",   "显示板", "进水阀"};
const QStringList kSuppliers{"顺达电子", "恒通配件", "华南电器配件", "东方机电", "新兴五金"};
const QStringList kPositions{"经理", "技术员", "前台", "仓管", "会计"};

struct Customer {
    QString name, phone, mobile, email, address;
};

// Derives a customer from the number alone, so a job can rebuild the very values of its customer's
// row without keeping customers in memory. The 40 surnames and 50 given names give 2000 full
// names, after which they repeat: customer 120 has surname 120 % 40 = 0 and given name 120 / 40 =
// 3, and so has customer 2120.
Customer customerOf(qint64 c)
{
    // Scatters neighbouring numbers over 0 to 1000000006; customer 1 gives 654435747. The product
    // fits in 64 bits up to about 3.4 billion customers, and a negative number would give negative
    // list indexes below.
    const qint64 h = c * 2654435761LL % 1000000007LL;
    return {kSurnames[c % kSurnames.size()] + kGivenNames[(c / kSurnames.size()) % kGivenNames.size()],
            QStringLiteral("0571-8%1").arg(h % 10000000, 7, 10, QLatin1Char('0')),
            QStringLiteral("13%1%2").arg(h % 10).arg((h * 7 + c) % 100000000, 8, 10, QLatin1Char('0')),
            QStringLiteral("kh%1@163.com").arg(c),
            QStringLiteral("杭州市%1%2%3号")
                .arg(kDistricts[h % kDistricts.size()], kRoads[(h / 7) % kRoads.size()])
                .arg(1 + h % 300)};
}

// The factors 7 and 11 share no divisor with the list sizes 40 and 50, so the 36 employees all get
// different surnames. Numbers 20 to 36 carry the suffix, which gives a search for it 17
// technicians to match.
QString employeeName(int e)
{
    return kSurnames[(e * 7) % kSurnames.size()] + kGivenNames[(e * 11) % kGivenNames.size()] +
           (e >= 20 ? QStringLiteral("师傅") : QString());
}

} // namespace

bool generateShop(const QString& dbPath, const QString& key, qint64 jobs, ShopShape* shape, QString* error)
{
    EngineConnection engine;
    if (!engine.open(dbPath, key, 256 * 1024, error))
        return false;
    // A file being filled for the first time: no journal worth keeping, no sync per page.
    if (!engine.exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF; BEGIN", error))
        return false;
    FileShop shop(engine.handle());
    return generateRows(shop, jobs, shape, error) && engine.exec("COMMIT; PRAGMA journal_mode = WAL", error);
}

// Returns false with *error set at the first failed row. *shape is assigned after the last job, so
// a failed run leaves it as it was. Dates are laid out from the moment of the run, the other
// values from the seed and the row numbers.
bool generateRows(ShopWriter& shop, qint64 jobs, ShopShape* shape, QString* error)
{
    // One generator serves all draws below, so adding, removing or moving a draw changes the
    // values of the rows that follow it.
    std::mt19937_64 random(20121217);
    // Returns a reference into the list, which must not be empty because its size is the divisor.
    const auto pick = [&](const QStringList& list) -> const QString& { return list[random() % list.size()]; };
    // Gives 0 to n - 1. A bound under 1 counts as 1 and gives 0, which avoids a division by zero
    // but still uses up a draw.
    const auto below = [&](qint64 n) { return qint64(random() % quint64(std::max<qint64>(1, n))); };

    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    // At least one customer, so that a shop of fewer than four jobs has someone to assign them to;
    // 110000 jobs give 27500.
    const qint64 customers = std::max<qint64>(1, jobs / 4);
    const int employees = 36;
    const int parts = 2000;

    // Basic lists, so the intake window's boxes offer what the jobs hold.
    const std::pair<const char*, const QStringList*> lists[] = {
        {"insert or ignore into 品牌 values (?)", &kBrands},
        {"insert or ignore into 外观 values (?)", &kLooks},
        {"insert or ignore into 附件 values (?)", &kAccessories},
        {"insert or ignore into 职务 values (?)", &kPositions},
        {"insert or ignore into 进货商 values (?)", &kSuppliers},
        {"insert or ignore into 家电 values (?)", &kMachines},
        {"insert or ignore into 配件 values (?)", &kPartNames}};
    // The inserts say "or ignore", so a value the list holds already is passed over instead of
    // ending the run.
    for (const auto& [sql, values] : lists) {
        const std::unique_ptr<RowWriter> insert = shop.rows(sql);
        for (const QString& value : *values)
            if (!insert->text(value).step(error))
                return false;
    }
    {
        const std::unique_ptr<RowWriter> fault = shop.rows("insert or ignore into 故障 values (?, ?)");
        const std::unique_ptr<RowWriter> model = shop.rows("insert into 家电型号 values (?, ?)");
        for (int m = 0; m < kMachines.size(); ++m) {
            // The fault list is kept per machine: 12 machines with 20 faults each make 240 rows.
            for (const QString& f : kFaults)
                if (!fault->text(kMachines[m]).text(f).step(error))
                    return false;
            // Eight models per machine, numbered 25, 35 and so on to 95. The jobs draw from the
            // same eight numbers and add a suffix.
            for (int n = 0; n < 8; ++n)
                if (!model->text(kMachines[m]).text(kModelPrefixes[m] + QString::number(25 + n * 10)).step(error))
                    return false;
        }
    }

    const std::unique_ptr<RowWriter> employee =
        shop.rows("insert into 员工管理 (员工编号, 姓名, 年龄, 性别, 职务, 电话, 手机, 电子邮件, 学历, 身份证, "
                  "地址, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int e = 1; e <= employees; ++e) {
        // Phone and address come from customer numbers 900001 and up, which lie beyond the real
        // customers as long as there are no more than 900000 of them, about 3.6 million jobs. The
        // name in c is not used.
        const Customer c = customerOf(900000 + e);
        if (!employee->integer(e)
                 .text(employeeName(e))
                 .text(QString::number(22 + e % 30))
                 .integer(e % 2)
                 .integer(e % kPositions.size())
                 .text(c.phone)
                 .text(c.mobile)
                 .text(QStringLiteral("yg%1@163.com").arg(e))
                 .integer(e % 4)
                 .text(QStringLiteral("3301061985%1").arg(e * 7919 % 100000000, 8, 10, QLatin1Char('0')))
                 .text(c.address)
                 .text(pick(kRemarks))
                 .step(error))
            return false;
    }

    const std::unique_ptr<RowWriter> customer =
        shop.rows("insert into 客户管理 (客户编号, 姓名, 性别, 电话, 手机, 电子邮件, 地址, 备注) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Numbers run from 1 without gaps, which is what lets a job pick a customer with 1 +
    // below(customers).
    for (qint64 n = 1; n <= customers; ++n) {
        const Customer c = customerOf(n);
        if (!customer->integer(n)
                 .text(c.name)
                 .integer(n % 2)
                 .text(c.phone)
                 .text(c.mobile)
                 .text(c.email)
                 .text(c.address)
                 .text(pick(kRemarks))
                 .step(error))
            return false;
    }

    // What a job's part line copies from the part, kept in memory so the lines need no query.
    struct Part {
        QString name, model;
        double purchase, sale;
    };
    std::vector<Part> partList;
    const std::unique_ptr<RowWriter> part =
        shop.rows("insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价, 进货商, 操作员) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int p = 1; p <= parts; ++p) {
        // Part p lands at index p - 1 of partList. Part 1 costs 8 + 1 = 9.0 and sells at 20 + 1.6
        // = 21.6; the sale price stays above the purchase price for each p.
        const Part made{kPartNames[p % kPartNames.size()],
                        kModelPrefixes[p % kModelPrefixes.size()] + QString::number(100 + p), 8.0 + p % 90,
                        20.0 + p % 90 * 1.6};
        partList.push_back(made);
        // Alarm lines run from 5 to 10. below(alarm) ends at alarm - 1, so every twentieth part is
        // truly short, 100 of the 2000, while the others start at the alarm line itself and reach
        // 59 above it.
        const int alarm = 5 + p % 6;
        // About one part in twenty is below its alarm line.
        const qint64 stock = p % 20 == 0 ? below(alarm) : alarm + below(60);
        if (!part->integer(p)
                 .text(made.name)
                 .text(made.model)
                 .integer(alarm)
                 .integer(stock)
                 .real(made.purchase)
                 .real(made.sale)
                 .text(kSuppliers[p % kSuppliers.size()])
                 .text(QStringLiteral("admin"))
                 .step(error))
            return false;
    }

    // The four writers from here on are prepared once and stepped for job after job. This one
    // takes 27 values, and the branches in the loop must bind the same number of columns on either
    // side, or the later values shift.
    const std::unique_ptr<RowWriter> job =
        shop.rows("insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 联系电话, 手机, 电子邮件, "
                  "地址, 维修品牌, 维修机器, 维修型号, 机器外观, 随机附件, 报修故障, 保修类型, 维修人员, 序列号, "
                  "维修状态, 购机时间, 厂家单号, 故障原因, 完成时间, 回访形式, 回访人, 回访结果, 备注) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::unique_ptr<RowWriter> fee =
        shop.rows("insert into 费用 (业务编号, 配件费用, 维修费, 服务费, 合计, 费用说明) values (?, ?, ?, ?, ?, ?)");
    const std::unique_ptr<RowWriter> line =
        shop.rows("insert into 检修配件 (业务编号, 配件编号, 名称, 型号, 数量, 价格, 总汇, 进货价, 扣除) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::unique_ptr<RowWriter> ledger =
        shop.rows("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工, 备注) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");

    // Ten years of 365 days in seconds. It is 64 bits wide because span * j reaches about 3.5e13
    // at 110000 jobs.
    const qint64 span = 10LL * 365 * 24 * 3600;
    ShopShape made;
    made.jobs = jobs;
    made.customers = customers;
    for (qint64 j = 1; j <= jobs; ++j) {
        // Spreads the jobs evenly, with the last one falling on now: 110000 jobs lie about 2867
        // seconds apart, some 30 a day. Multiplying before dividing keeps the spacing from being
        // rounded away.
        QDateTime received = now.addSecs(-span + span * j / jobs);
        // Puts the job into opening hours, 8:00:00 to 18:59:59. Job numbers therefore rise with
        // the date but not with the time of day.
        received.setTime(QTime(8 + int(below(11)), int(below(60)), int(below(60))));
        // A time drawn for today can lie ahead of the clock; such a job becomes a minute old.
        if (received > now)
            received = now.addSecs(-60);
        const qint64 c = 1 + below(customers);
        const Customer who = customerOf(c);
        // One index chooses both the machine and its model prefix, so the two fit together.
        const int machine = int(below(kMachines.size()));
        const QString technician = employeeName(1 + int(below(employees)));

        // About 3 % unfinished: half of those overdue, a fifth due today (at 00:00 or later that day).
        const bool unfinished = below(1000) < 30;
        // Status 4 stands for completed throughout this loop; unfinished jobs draw 0 to 3 instead.
        int status = 4;
        QDateTime appointment(received.date().addDays(1 + below(3)),
                              below(2) ? QTime(0, 0) : QTime(9 + int(below(9)), 0));
        if (unfinished) {
            status = int(below(4));
            ++made.unfinished;
            const qint64 kind = below(10);
            // A job received today has no earlier day to be due on, so it falls through to the
            // next branch. For one received ten days ago, below(10) adds 0 to 9 days, which ends
            // at yesterday.
            if (kind < 5 && received.date() < today) {
                appointment = QDateTime(received.date().addDays(below(received.date().daysTo(today))), QTime(0, 0));
                ++made.overdue;
            } else if (kind < 7) {
                // Kind 5 is due at midnight, the others that come here at half past an hour from 9
                // to 17. Jobs received today with a kind under 5 land here too and are counted as
                // due today.
                appointment = QDateTime(today, kind == 5 ? QTime(0, 0) : QTime(9 + int(below(9)), 30));
                ++made.dueToday;
            } else {
                appointment = QDateTime(today.addDays(1 + below(14)), QTime(0, 0));
            }
        }
        const bool completed = status == 4;
        const QDateTime finished = received.addSecs(3600 * (20 + below(200)));
        // About one completed job in five has a follow-up; an unfinished one never has.
        const bool followedUp = completed && below(5) == 0;
        // Machine 0 with a draw of 3 becomes KFR-55GW or KFR-55A.
        const QString model = kModelPrefixes[machine] + QString::number(25 + below(8) * 10) +
                              (below(2) ? QStringLiteral("GW") : QStringLiteral("A"));
        // Binds the first 22 columns; the customer's fields are copied into the job. The factor
        // 7919 shares no divisor with 100000000, so the eight serial digits do not repeat before
        // job 100000000; job 1 ends in 00007919.
        job->integer(j)
            .text(pick(kIntakeKinds))
            .text(sqlDateTime(received))
            .text(sqlDateTime(appointment))
            .text(who.name)
            .text(who.phone)
            .text(who.mobile)
            .text(who.email)
            .text(who.address)
            .text(pick(kBrands))
            .text(kMachines[machine])
            .text(model)
            .text(pick(kLooks))
            .text(pick(kAccessories))
            .text(pick(kFaults))
            .text(pick(kWarranties))
            .text(technician)
            .text(
                QStringLiteral("SN%1%2").arg(received.date().year()).arg(j * 7919 % 100000000, 8, 10, QLatin1Char('0')))
            .integer(status)
            .text(sqlDate(received.date().addDays(-30 - below(2000))))
            .text(QStringLiteral("CJ%1").arg(j * 104729 % 1000000000, 9, 10, QLatin1Char('0')))
            .text(pick(kCauses));
        if (completed)
            job->text(sqlDateTime(finished));
        else
            job->null();
        // Form, person and result of the follow-up go together: three values or three nulls.
        if (followedUp)
            job->text(pick(kFollowUpForms)).text(employeeName(1 + int(below(employees)))).text(pick(kFollowUpResults));
        else
            job->null().null().null();
        if (!job->text(pick(kRemarks)).step(error))
            return false;

        // Part lines for about half of the jobs, taken out of stock when the job was settled.
        double partsFee = 0;
        const int lines = below(2) ? 1 + int(below(3)) : 0;
        // A job lists a part once: its lines are neighbouring parts from one random start.
        const qint64 firstPart = below(parts);
        for (int l = 0; l < lines; ++l) {
            // Wraps at the end of the parts: a start of 1999 gives parts 2000, 1 and 2.
            const qint64 p = 1 + (firstPart + l) % parts;
            const Part& used = partList[size_t(p - 1)];
            const qint64 quantity = 1 + below(2);
            // Adds up the same products that the lines store as their totals, so the fee row
            // agrees with its lines.
            partsFee += used.sale * double(quantity);
            if (!line->integer(j)
                     .integer(p)
                     .text(used.name)
                     .text(used.model)
                     .integer(quantity)
                     .real(used.sale)
                     .real(used.sale * double(quantity))
                     .real(used.purchase)
                     .integer(completed ? 1 : 0)
                     .step(error))
                return false;
        }
        // Repair fees run from 30 to 300 and service fees from 0 to 50, in tens. Each job gets a
        // fee row, finished or not, and one without part lines has a parts fee of 0.
        const double repairFee = 30 + 10 * double(below(28));
        const double serviceFee = 10 * double(below(6));
        if (!fee->integer(j)
                 .real(partsFee)
                 .real(repairFee)
                 .real(serviceFee)
                 .real(partsFee + repairFee + serviceFee)
                 .text(pick(kRemarks))
                 .step(error))
            return false;
        // A completed job's income is booked on the day it was finished, with the fee row's total
        // as the amount and the job number as its source. Type 0 is income here, 1 the expense
        // below.
        if (completed && !ledger->text(incomeVoucher(finished.date(), j))
                              .text(sqlDate(finished.date()))
                              .integer(0)
                              .text(who.name)
                              .real(partsFee + repairFee + serviceFee)
                              .text(QStringLiteral("维修业务"))
                              .text(QString::number(j))
                              .text(technician)
                              .text(QString())
                              .step(error))
            return false;
        // An expense now and then: restocking, rent, tools.
        if (j % 40 == 0 && !ledger->text(dateLiteral(received.date()) + QStringLiteral(" Z") + QString::number(j))
                                .text(sqlDate(received.date()))
                                .integer(1)
                                .text(kSuppliers[j % kSuppliers.size()])
                                .real(50 + double(below(2000)))
                                .text(QStringLiteral("配件进货"))
                                .text(QString())
                                .text(QStringLiteral("admin"))
                                .text(pick(kRemarks))
                                .step(error))
            return false;
    }
    *shape = made;
    return true;
}

} // namespace qinghe::bench
