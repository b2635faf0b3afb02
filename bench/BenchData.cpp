#include "BenchData.h"

#include "data/ShopDatabase.h"
#include "data/TextForms.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace qinghe::bench {

bool generateShop(ShopDatabase& db, int jobs, QString* error)
{
    QRandomGenerator random(20121217);
    const QStringList names{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    const QStringList appliances{"空调", "冰箱", "洗衣机", "电视机", "微波炉", "热水器"};
    const int customers = std::max(1, jobs / 4);
    const int parts = 2000;
    TransactionGuard transaction(db);
    const auto run = [&](const QString& sql, const QVariantList& values) {
        if (db.execute(sql, values))
            return true;
        *error = db.errorText();
        return false;
    };
    for (int c = 1; c <= customers; ++c)
        if (!run(QStringLiteral(
                     "insert into 客户管理 (客户编号, 姓名, 性别, 电话, 手机, 地址) values (?, ?, ?, ?, ?, ?)"),
                 {c, names[c % 10] + QString::number(c), c % 2, QStringLiteral("0571-%1").arg(c),
                  QStringLiteral("138%1").arg(c, 8, 10, QLatin1Char('0')), QStringLiteral("城西路%1号").arg(c)}))
            return false;
    for (int p = 1; p <= parts; ++p)
        if (!run(QStringLiteral(
                     "insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价, 进货商, 操作员) "
                     "values (?, ?, ?, ?, ?, ?, ?, '顺达电子', 'admin')"),
                 {p, QStringLiteral("配件%1").arg(p), QStringLiteral("M-%1").arg(p), 5, int(random.bounded(40)),
                  10.0 + p % 50, 20.0 + p % 80}))
            return false;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 span = 10LL * 365 * 24 * 3600;
    for (int j = 1; j <= jobs; ++j) {
        const QDateTime received = now.addSecs(-span + span * j / jobs);
        const int status = j > jobs - 200 ? int(random.bounded(4)) : 4;
        const int customer = 1 + int(random.bounded(customers));
        if (!run(
                QStringLiteral(
                    "insert into 维修业务 (业务编号, 接修类型, 接修日期, 预约时间, 客户名称, 手机, 维修机器, "
                    "报修故障, 维修人员, 维修状态, 完成时间) values (?, '用户送修', ?, ?, ?, ?, ?, '不开机', '何师傅', "
                    "?, ?)"),
                {j, received, QDateTime(received.date().addDays(3), QTime(0, 0)),
                 names[customer % 10] + QString::number(customer), QStringLiteral("138%1").arg(customer),
                 appliances[j % 6], status, status == 4 ? QVariant(received.addDays(4)) : QVariant()}))
            return false;
        const double partsFee = j % 3 == 0 ? 40.0 : 0.0;
        if (!run(QStringLiteral("insert into 费用 values (?, ?, 30, 10, ?, '')"), {j, partsFee, partsFee + 40}))
            return false;
        if (j % 3 == 0 && !run(QStringLiteral("insert into 检修配件 values (?, ?, '配件', 'M', 2, 20, 40, 12, ?)"),
                               {j, 1 + j % parts, status == 4 ? 1 : 0}))
            return false;
        if (status == 4 &&
            !run(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 收入类型, 收入编号, 员工) "
                                "values (?, ?, 0, '客户', ?, '维修业务', ?, '何师傅')"),
                 {dateLiteral(received.addDays(4)) + QLatin1Char(' ') + QString::number(j), received.addDays(4).date(),
                  partsFee > 0 ? 56.0 : 40.0, QString::number(j)}))
            return false;
    }
    if (!transaction.commit()) {
        *error = db.errorText();
        return false;
    }
    return true;
}

} // namespace qinghe::bench
