/*
 * Maps EmployeeRecord to and from the employee table and describes the employee and ledger lists.
 * The static methods only build a ListStatement and touch no database; the others run on the
 * shared ShopDatabase at once. One helper fixes the order of values for both add and update, and
 * numberKey gives the bound form of the number wherever a single row is meant. Gender, job title
 * and education travel as list positions, not as texts.
 */
#include "masterdata/EmployeeStatements.h"

#include "data/SchemaNames.h"
#include "masterdata/PersonRules.h"

namespace qinghe {

namespace {

// The order follows the column lists of the insert and the update, not EmployeeRecord: the job
// title comes after the gender and the education after the email. A value out of place could end
// up stored under another column. Choices not made are bound as −1.
QVariantList personColumns(const EmployeeRecord& employee)
{
    return {employee.name,  employee.age,       employee.gender, employee.jobTitle, employee.phone, employee.mobile,
            employee.email, employee.education, employee.idCard, employee.address,  employee.remark};
}

} // namespace

ListStatement EmployeeStatements::list(int gender)
{
    // Only 0 and 1 filter; another value leaves the condition empty, so −1 lists everyone.
    const Condition which =
        gender == 0 || gender == 1 ? Condition::equals(QStringLiteral("性别"), gender) : Condition();
    return {schema::Employees::table, which, schema::Employees::number};
}

std::optional<EmployeeRecord> EmployeeStatements::employee(const QString& number)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 员工管理 where 员工编号=?"), {numberKey(number)});
    if (row.isEOF())
        return std::nullopt;
    EmployeeRecord employee;
    employee.number = row.readText(schema::Employees::number);
    employee.name = row.readText(QStringLiteral("姓名"));
    employee.age = row.readText(QStringLiteral("年龄"));
    employee.gender = storedChoice(row, QStringLiteral("性别"));
    // storedChoice keeps NULL apart from 0, which is the first item of a list.
    employee.jobTitle = storedChoice(row, QStringLiteral("职务"));
    employee.education = storedChoice(row, QStringLiteral("学历"));
    employee.phone = row.readText(QStringLiteral("电话"));
    employee.mobile = row.readText(QStringLiteral("手机"));
    employee.email = row.readText(QStringLiteral("电子邮件"));
    employee.idCard = row.readText(QStringLiteral("身份证"));
    employee.address = row.readText(QStringLiteral("地址"));
    employee.remark = row.readText(QStringLiteral("备注"));
    return employee;
}

ListStatement EmployeeStatements::search(SearchField field, const QString& pattern)
{
    // The column name comes from this fixed table, never from the user.
    const char* column = "员工编号";
    switch (field) {
    case SearchField::Number:
        break;
    case SearchField::Name:
        column = "姓名";
        break;
    case SearchField::Age:
        column = "年龄";
        break;
    case SearchField::Mobile:
        column = "手机";
        break;
    case SearchField::Phone:
        column = "电话";
        break;
    case SearchField::Email:
        column = "电子邮件";
        break;
    }
    return {schema::Employees::table, Condition::like(QString::fromUtf8(column), pattern), schema::Employees::number};
}

QString EmployeeStatements::nextNumber()
{
    return db_.nextSerial(schema::Employees::table, schema::Employees::number, schema::Employees::running);
}

bool EmployeeStatements::add(const EmployeeRecord& employee)
{
    // No number at all means the next one could not be read.
    if (employee.number.isEmpty())
        return false;
    // Two employees of one number would be changed and deleted together: a number another counter took
    // since it was shown gives way to the next free one.
    return !db_.insertNumbered(
                   schema::Employees::table, schema::Employees::number, schema::Employees::running, employee.number,
                   [&](const QString& shown) {
                       // Thirteen values: the number, the eleven of personColumns and the number
                       // again for the "not exists" test. The key is made from `shown`, not from
                       // employee.number, because the number tried may differ from the one in the
                       // record.
                       const QVariant number = numberKey(shown);
                       QVariantList values{number};
                       values << personColumns(employee) << number;
                       return db_.write(QStringLiteral("insert into 员工管理 (员工编号, 姓名, 年龄, 性别, 职务, 电话, "
                                                       "手机, 电子邮件, 学历, 身份证, 地址, 备注) select ?, ?, ?, ?, "
                                                       "?, ?, ?, ?, ?, ?, ?, ? where not exists (select 1 from "
                                                       "员工管理 where 员工编号=?)"),
                                        values, Rows::ExactlyOne);
                   })
                .isEmpty();
}

bool EmployeeStatements::update(const EmployeeRecord& employee)
{
    QVariantList values = personColumns(employee);
    // The number goes last, where the update's where clause has its placeholder; it picks the row
    // and is not changed itself.
    values << numberKey(employee.number);
    return db_
        .write(QStringLiteral("update 员工管理 set 姓名=?, 年龄=?, 性别=?, 职务=?, 电话=?, 手机=?, "
                              "电子邮件=?, 学历=?, 身份证=?, 地址=?, 备注=? where 员工编号=?"),
               values, Rows::AtLeastOne)
        .ok();
}

bool EmployeeStatements::remove(const QString& number)
{
    return db_
        .deleteWhere(schema::Employees::table, Condition::equals(schema::Employees::number, numberKey(number)),
                     Rows::Any)
        .ok();
}

ListStatement EmployeeStatements::ledgerOf(const QString& name)
{
    // Entries are matched by the exact name, not the number, so two employees of one name share
    // this list.
    return {schema::Ledger::table, Condition::equals(schema::Ledger::employee, name), schema::Ledger::running};
}

} // namespace qinghe
