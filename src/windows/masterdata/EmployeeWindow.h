#pragma once

#include "masterdata/ContactBoxes.h"
#include "masterdata/EmployeeStatements.h"
#include "ui/RecordWindow.h"

class QComboBox;
class QLineEdit;

namespace qinghe {

class EmployeeListModel;
class Session;

// The shop's employees: list, gender filter, search, add, change, delete; a double-click shows the
// ledger entries booked under the employee's name.
class EmployeeWindow : public RecordWindow {
    Q_OBJECT
public:
    EmployeeWindow(Session& session, QWidget* parent);

private:
    void buildControls();

    // The employee in the form, and its statements.
    bool showRecord(qint64 key) override;
    void clearForm(Clearing clearing) override;
    EmployeeRecord typedEmployee(const QString& number) const;
    QString nextNumber() override;
    Outcome addRecord() override;
    Outcome changeRecord(qint64 key) override;
    Outcome removeRecord(qint64 key) override;
    // The lists, all without a row limit: by gender, searches.
    void listAll(const ListStatement& statement);
    void listChosen() override;
    void search(const QString& value) override;
    void showLedger();

    Session& session_;
    EmployeeStatements statements_;
    EmployeeListModel* model_;

    QLineEdit* number_ = nullptr;
    QComboBox* gender_ = nullptr;
    QLineEdit* age_ = nullptr;
    QComboBox* jobTitle_ = nullptr;
    QComboBox* education_ = nullptr;
    QLineEdit* idCard_ = nullptr;
    ContactBoxes contacts_;
};

} // namespace qinghe
