/*
 * Reads and writes the customer table through the shared ShopDatabase, mapping its rows to
 * CustomerRecord and back. Reading, changing and deleting one customer all find the row by
 * numberKey, so a number is understood the same way in each. The add starts from the number in the
 * record and may store a later one when that is taken. Search only describes a list and leaves
 * running it to the caller.
 */
#include "masterdata/CustomerStatements.h"

#include "data/SchemaNames.h"
#include "masterdata/PersonRules.h"

namespace qinghe {

namespace {

// Gives the seven columns besides the number in the order both the insert and the update name
// them; moving one here means moving it in both. The number is left out since the insert needs it
// first and the update last. A gender not given is bound as −1, not NULL, and storedChoice reads
// either back as −1.
QVariantList contactColumns(const CustomerRecord& customer)
{
    return {customer.name,  customer.gender,  customer.phone, customer.mobile,
            customer.email, customer.address, customer.remark};
}

} // namespace

PageLoad CustomerStatements::firstPage(int gender)
{
    const Condition which =
        gender == 0 || gender == 1 ? Condition::equals(QStringLiteral("性别"), gender) : Condition();
    return db_.loadPage({schema::Customers::table, which, schema::Customers::number});
}

std::optional<CustomerRecord> CustomerStatements::customer(const QString& number)
{
    const RecordCursor row = db_.query(QStringLiteral("select * from 客户管理 where 客户编号=?"), {numberKey(number)});
    if (row.isEOF())
        return std::nullopt;
    CustomerRecord customer;
    customer.number = row.readText(schema::Customers::number);
    customer.name = row.readText(QStringLiteral("姓名"));
    customer.gender = storedChoice(row, QStringLiteral("性别"));
    customer.phone = row.readText(QStringLiteral("电话"));
    customer.mobile = row.readText(QStringLiteral("手机"));
    customer.email = row.readText(QStringLiteral("电子邮件"));
    customer.address = row.readText(QStringLiteral("地址"));
    customer.remark = row.readText(QStringLiteral("备注"));
    return customer;
}

ListStatement CustomerStatements::search(SearchField field, const QString& pattern)
{
    // The column name comes from this fixed table, never from the user.
    const char* column = "客户编号";
    switch (field) {
    case SearchField::Number:
        break;
    case SearchField::Name:
        column = "姓名";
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
    // No wildcard is added here, so the caller's pattern decides whether it matches a beginning or
    // anywhere.
    return {schema::Customers::table, Condition::like(QString::fromUtf8(column), pattern), schema::Customers::number};
}

QString CustomerStatements::nextNumber()
{
    return db_.nextSerial(schema::Customers::table, schema::Customers::number, schema::Customers::running);
}

bool CustomerStatements::add(const CustomerRecord& customer)
{
    // No number at all means the next one could not be read.
    if (customer.number.isEmpty())
        return false;
    // Two customers of one number would be changed and deleted together: a number another counter took
    // since it was shown gives way to the next free one.
    return !db_.insertNumbered(
                   schema::Customers::table, schema::Customers::number, schema::Customers::running, customer.number,
                   [&](const QString& shown) {
                       // Nine values for nine placeholders: the number, the seven contact columns,
                       // and the number again for the "not exists" test. A taken number inserts no
                       // row, which Rows::ExactlyOne does not accept as a success.
                       const QVariant number = numberKey(shown);
                       QVariantList values{number};
                       values << contactColumns(customer) << number;
                       return db_.write(QStringLiteral("insert into 客户管理 (客户编号, 姓名, 性别, 电话, 手机, "
                                                       "电子邮件, 地址, 备注) select ?, ?, ?, ?, ?, ?, ?, ? where "
                                                       "not exists (select 1 from 客户管理 where 客户编号=?)"),
                                        values, Rows::ExactlyOne);
                   })
                .isEmpty();
}

bool CustomerStatements::update(const CustomerRecord& customer)
{
    QVariantList values = contactColumns(customer);
    values << numberKey(customer.number);
    return db_
        .write(QStringLiteral("update 客户管理 set 姓名=?, 性别=?, 电话=?, 手机=?, 电子邮件=?, 地址=?, "
                              "备注=? where 客户编号=?"),
               values, Rows::AtLeastOne)
        .ok();
}

bool CustomerStatements::remove(const QString& number)
{
    // Rows::Any accepts zero rows, so removing a customer already gone is no failure, unlike in
    // update.
    return db_
        .deleteWhere(schema::Customers::table, Condition::equals(schema::Customers::number, numberKey(number)),
                     Rows::Any)
        .ok();
}

} // namespace qinghe
