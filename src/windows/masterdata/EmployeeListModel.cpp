/*
 * Turns stored employees into grid rows, with words in place of the stored gender, job title and
 * education. The job titles must be set before rows are written: the word is put into the row at
 * that moment, and a later setJobTitles does not change rows already there.
 */
#include "masterdata/EmployeeListModel.h"

#include "data/RecordCursor.h"
#include "data/TextForms.h"
#include "masterdata/PersonRules.h"

namespace qinghe {

EmployeeListModel::EmployeeListModel(QObject* parent) : GridModel(parent) { setHeaders(headers()); }

QStringList EmployeeListModel::headers()
{
    return {QStringLiteral("员工编号"), QStringLiteral("姓名"),     QStringLiteral("年龄"), QStringLiteral("性别"),
            QStringLiteral("职务"),     QStringLiteral("联系电话"), QStringLiteral("手机"), QStringLiteral("电子邮件"),
            QStringLiteral("学历"),     QStringLiteral("身份证"),   QStringLiteral("地址"), QStringLiteral("备注")};
}

void EmployeeListModel::writeEmployee(int row, const RecordCursor& employee)
{
    const auto read = [&employee](const char* column) { return employee.readText(QString::fromUtf8(column)); };
    const auto choice = [&employee](const char* column) { return storedChoice(employee, QString::fromUtf8(column)); };
    const QString number = read("员工编号");
    // The texts follow the Column enum one for one, as the headers do.
    setRowTexts(row, {kCodePrefix + number, read("姓名"), read("年龄"), genderText(choice("性别")),
                      itemText(jobTitles_, choice("职务")), read("电话"), read("手机"), read("电子邮件"),
                      itemText(educationItems(), choice("学历")), read("身份证"), read("地址"), read("备注")});
    // The key is the number without "YG-"; one that does not parse sets no key.
    if (const std::optional<qint64> key = parseWholeNumber(number))
        setRowKey(row, *key);
}

} // namespace qinghe
