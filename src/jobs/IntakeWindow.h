#pragma once

#include <QDialog>

namespace qinghe {

class Program;

// Registers a new repair job, or changes the intake data of one (IntakeMode 1 or 2).
class IntakeWindow : public QDialog {
    Q_OBJECT
public:
    IntakeWindow(Program& program, QWidget* parent);

    // Written by the customer picker: the customer's name, telephone, mobile, e-mail and address.
    void receiveCustomer(const QString& name, const QString& phone, const QString& mobile, const QString& email,
                         const QString& address);
    // Written by the fault picker.
    void receiveFault(const QString& fault);

private:
    Program& program_;
};

} // namespace qinghe
