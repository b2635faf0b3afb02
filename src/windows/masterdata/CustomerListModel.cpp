/*
 * Turns stored customers into grid rows and hands a row's contact data back for a pick. Headers
 * and row texts are both written in the order of the Column enum, so a column that is added or
 * moved must change in all three places, or contact reads the wrong cell.
 */
#include "masterdata/CustomerListModel.h"

#include "data/RecordCursor.h"
#include "data/TextForms.h"
#include "masterdata/PersonRules.h"

namespace qinghe {

CustomerListModel::CustomerListModel(QObject* parent) : GridModel(parent) { setHeaders(headers()); }

QStringList CustomerListModel::headers()
{
    return {QStringLiteral("客户编号"), QStringLiteral("姓名"),     QStringLiteral("性别"), QStringLiteral("联系电话"),
            QStringLiteral("手机"),     QStringLiteral("电子邮件"), QStringLiteral("地址"), QStringLiteral("备注")};
}

void CustomerListModel::writeCustomer(int row, const RecordCursor& customer)
{
    const auto read = [&customer](const char* column) { return customer.readText(QString::fromUtf8(column)); };
    const QString number = read("客户编号");
    setRowTexts(row, {kCodePrefix + number, read("姓名"), genderText(storedChoice(customer, QStringLiteral("性别"))),
                      read("电话"), read("手机"), read("电子邮件"), read("地址"), read("备注")});
    // The key is the bare number without "KH-". A number that does not parse sets no key for the
    // row.
    if (const std::optional<qint64> key = parseWholeNumber(number))
        setRowKey(row, *key);
}

CustomerListModel::Contact CustomerListModel::contact(int row) const
{
    return {text(row, Name), text(row, Phone), text(row, Mobile), text(row, Email), text(row, Address)};
}

} // namespace qinghe
