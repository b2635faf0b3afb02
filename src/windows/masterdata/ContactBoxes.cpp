/*
 * Creates the line edits for a person's contact data as children of the given form, with fixed
 * object names.
 */
#include "masterdata/ContactBoxes.h"

#include "ui/Controls.h"

namespace qinghe {

namespace {

// The form owns the box and deletes it. Typed or pasted text longer than maxLength characters is
// cut off.
QLineEdit* textBox(const QString& objectName, int maxLength, QWidget* form)
{
    auto* box = named(new QLineEdit(form), objectName);
    box->setMaxLength(maxLength);
    return box;
}

} // namespace

void ContactBoxes::makeName(QWidget* form) { name = named(new QLineEdit(form), QStringLiteral("编_姓名")); }

void ContactBoxes::makeNumbers(QWidget* form)
{
    phone = textBox(QStringLiteral("编_电话"), 15, form);
    mobile = numberBox(QStringLiteral("编_手机"), NumberKind::Integer, form, 11);
    email = textBox(QStringLiteral("编_电子邮件"), 255, form);
}

void ContactBoxes::makeAddress(QWidget* form)
{
    address = textBox(QStringLiteral("编_地址"), 250, form);
    remark = textBox(QStringLiteral("编_备注"), 250, form);
}

} // namespace qinghe
