/*
 * Holds the table and column names of the shop database as constants, in one namespace per table,
 * where `table` is the table itself and the others are its columns; Lists holds table names alone.
 * uniqueKeys() puts these strings into SQL unquoted, so each must stay a plain identifier.
 * Changing one renames nothing in the database, and SQL that spells the names itself, such as the
 * index steps and announcedTables(), has to change with it.
 */
#pragma once

#include <QString>

// The shop database's tables and columns by name, for the code that passes them as values (lists,
// conditions, keys, number series). The statements themselves still read as SQL with the same names.
namespace qinghe::schema {

// 维修业务: the repair jobs.
namespace Jobs {
inline const QString table = QStringLiteral("维修业务");
// Fees::job and PartLines::job carry the same column text, so a statement joining these tables
// must qualify it with the table name.
inline const QString number = QStringLiteral("业务编号");
inline const QString intakeKind = QStringLiteral("接修类型");
// Indexed, as is 完成时间, so that reports can read a period as a range; wrapping the column in a
// function would bypass the index.
inline const QString received = QStringLiteral("接修日期");
inline const QString appointment = QStringLiteral("预约时间");
// Holds a name, not a 客户编号, which is the unique key of the customers.
inline const QString customer = QStringLiteral("客户名称");
// The customers' and employees' tables call theirs 电话, so the constants of one table don't fit
// another.
inline const QString phone = QStringLiteral("联系电话");
inline const QString mobile = QStringLiteral("手机");
inline const QString email = QStringLiteral("电子邮件");
inline const QString address = QStringLiteral("地址");
inline const QString brand = QStringLiteral("维修品牌");
inline const QString appliance = QStringLiteral("维修机器");
inline const QString model = QStringLiteral("维修型号");
inline const QString looks = QStringLiteral("机器外观");
inline const QString accessories = QStringLiteral("随机附件");
inline const QString fault = QStringLiteral("报修故障");
inline const QString warranty = QStringLiteral("保修类型");
inline const QString technician = QStringLiteral("维修人员");
inline const QString serial = QStringLiteral("序列号");
// The index of unfinished jobs covers rows where this differs from 4. A query has to state that
// condition too, or the engine can't use the index.
inline const QString status = QStringLiteral("维修状态");
inline const QString bought = QStringLiteral("购机时间");
inline const QString makerNumber = QStringLiteral("厂家单号");
inline const QString cause = QStringLiteral("故障原因");
inline const QString completed = QStringLiteral("完成时间");
inline const QString followUpForm = QStringLiteral("回访形式");
inline const QString followUpBy = QStringLiteral("回访人");
inline const QString followUpResult = QStringLiteral("回访结果");
inline const QString remark = QStringLiteral("备注");
// A column apart from 业务编号; the unique key and the change announcements both use 业务编号, not this
// one.
inline const QString running = QStringLiteral("流水号");
} // namespace Jobs

// 费用: one row of fees per job.
namespace Fees {
inline const QString table = QStringLiteral("费用");
// Unique in this table, so a second fee row for a job is refused once the unique index exists.
inline const QString job = QStringLiteral("业务编号");
inline const QString partsFee = QStringLiteral("配件费用");
inline const QString repairFee = QStringLiteral("维修费");
inline const QString serviceFee = QStringLiteral("服务费");
inline const QString total = QStringLiteral("合计");
inline const QString note = QStringLiteral("费用说明");
} // namespace Fees

// 检修配件: the parts a job uses, each part once.
namespace PartLines {
inline const QString table = QStringLiteral("检修配件");
// Repeats for each part of a job; only together with 配件编号 is it unique. A part used twice in a job
// is therefore one row with a larger 数量, not two rows.
inline const QString job = QStringLiteral("业务编号");
inline const QString part = QStringLiteral("配件编号");
// 名称, 型号, 数量 and 进货价 are also columns of 配件管理. The line has its own, so a join with Parts must say
// which table is meant.
inline const QString name = QStringLiteral("名称");
inline const QString model = QStringLiteral("型号");
inline const QString quantity = QStringLiteral("数量");
inline const QString price = QStringLiteral("价格");
inline const QString total = QStringLiteral("总汇");
inline const QString purchasePrice = QStringLiteral("进货价");
inline const QString deducted = QStringLiteral("扣除");
} // namespace PartLines

// 客户管理: the customers.
namespace Customers {
inline const QString table = QStringLiteral("客户管理");
// Under a unique index that lets nulls repeat: customers without a number don't collide with each
// other.
inline const QString number = QStringLiteral("客户编号");
inline const QString name = QStringLiteral("姓名");
inline const QString gender = QStringLiteral("性别");
inline const QString phone = QStringLiteral("电话");
inline const QString mobile = QStringLiteral("手机");
inline const QString email = QStringLiteral("电子邮件");
inline const QString address = QStringLiteral("地址");
inline const QString remark = QStringLiteral("备注");
inline const QString running = QStringLiteral("流水号");
} // namespace Customers

// 员工管理: the staff.
namespace Employees {
inline const QString table = QStringLiteral("员工管理");
// Unique like the customers' number, with the same leave for nulls.
inline const QString number = QStringLiteral("员工编号");
inline const QString name = QStringLiteral("姓名");
inline const QString age = QStringLiteral("年龄");
inline const QString gender = QStringLiteral("性别");
// The same text as Lists::positions, which names a table; here it is a column.
inline const QString position = QStringLiteral("职务");
inline const QString phone = QStringLiteral("电话");
inline const QString mobile = QStringLiteral("手机");
inline const QString email = QStringLiteral("电子邮件");
inline const QString education = QStringLiteral("学历");
inline const QString idCard = QStringLiteral("身份证");
inline const QString address = QStringLiteral("地址");
inline const QString remark = QStringLiteral("备注");
inline const QString running = QStringLiteral("流水号");
} // namespace Employees

// 配件管理: the parts in stock.
namespace Parts {
inline const QString table = QStringLiteral("配件管理");
// PartLines::part refers to parts by this text. It is the unique key and also what announcements
// of stock changes name.
inline const QString number = QStringLiteral("配件编号");
inline const QString name = QStringLiteral("名称");
inline const QString model = QStringLiteral("型号");
inline const QString alarm = QStringLiteral("警戒线");
inline const QString quantity = QStringLiteral("数量");
inline const QString purchasePrice = QStringLiteral("进货价");
inline const QString salePrice = QStringLiteral("销售价");
// Lists::suppliers has the same text but names a table.
inline const QString supplier = QStringLiteral("进货商");
inline const QString operatorName = QStringLiteral("操作员");
// The running column is 编号 here and in the ledger, but 流水号 for jobs, customers and employees, so
// code working on several tables must take it from the right namespace.
inline const QString running = QStringLiteral("编号");
} // namespace Parts

// 日常收支: the ledger of income and expense.
namespace Ledger {
inline const QString table = QStringLiteral("日常收支");
// Unique except for rows whose 收入类型 is 配件续货, so a lookup by voucher may return several restock
// rows.
inline const QString voucher = QStringLiteral("单据编号");
inline const QString date = QStringLiteral("日期");
inline const QString kind = QStringLiteral("类型");
inline const QString customer = QStringLiteral("客户");
inline const QString amount = QStringLiteral("金额");
// Decides whether the voucher key covers a row: changing it away from 配件续货 brings the row under
// the key, and the change fails if its 单据编号 is already taken.
inline const QString incomeKind = QStringLiteral("收入类型");
inline const QString incomeNumber = QStringLiteral("收入编号");
inline const QString employee = QStringLiteral("员工");
inline const QString remark = QStringLiteral("备注");
// Announcements of ledger changes name rows by this column, since 单据编号 can repeat.
inline const QString running = QStringLiteral("编号");
} // namespace Ledger

// The word lists and catalogues, each a table of names.
namespace Lists {
// Each constant in this group is a whole table, to be used where the other groups use `table`.
inline const QString brands = QStringLiteral("品牌");
inline const QString looks = QStringLiteral("外观");
inline const QString accessories = QStringLiteral("附件");
inline const QString positions = QStringLiteral("职务");
inline const QString faults = QStringLiteral("故障");
inline const QString suppliers = QStringLiteral("进货商");
inline const QString appliances = QStringLiteral("家电");
inline const QString applianceModels = QStringLiteral("家电型号");
inline const QString partNames = QStringLiteral("配件");
// Also the column text of Parts::model and PartLines::model, so its place in the statement decides
// which is meant.
inline const QString partModels = QStringLiteral("型号");
} // namespace Lists

} // namespace qinghe::schema
