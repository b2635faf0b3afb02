#pragma once

#include <QLineEdit>

namespace qinghe {

// The boxes of the contact data customers and employees share (name, telephone, mobile, e-mail, address,
// remark), with their objectNames and lengths.
struct ContactBoxes {
    // Made in three steps, so that a window puts its own boxes between them in its form's Tab order.
    void makeName(QWidget* form);
    void makeNumbers(QWidget* form); // telephone, mobile and e-mail
    void makeAddress(QWidget* form); // address and remark

    // Shows a person's contact data, or reads it back as typed.
    template <class Person> void show(const Person& person) const
    {
        name->setText(person.name);
        phone->setText(person.phone);
        mobile->setText(person.mobile);
        email->setText(person.email);
        address->setText(person.address);
        remark->setText(person.remark);
    }
    template <class Person> void read(Person& person) const
    {
        person.name = name->text();
        person.phone = phone->text();
        person.mobile = mobile->text();
        person.email = email->text();
        person.address = address->text();
        person.remark = remark->text();
    }
    void clear() const
    {
        for (QLineEdit* box : {address, mobile, phone, remark, email, name})
            box->clear();
    }

    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* mobile = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* remark = nullptr;
};

} // namespace qinghe
