#pragma once

#include "masterdata/EmployeeStatements.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;

namespace qinghe {

class DataGrid;
class Program;
class RecordFrame;
class RecordCursor;
class SearchBar;

// The shop's employees: list, gender filter, search, add, change, delete; a double-click shows the
// ledger entries booked under the employee's name.
class EmployeeWindow : public QDialog {
    Q_OBJECT
public:
    EmployeeWindow(Program& program, QWidget* parent);

private:
    void buildControls();
    void reloadList();
    // The form follows the list just filled (see qinghe::followReload).
    void followReload();
    void fillGrid(const ListStatement& statement);
    void fillRow(int shopRow, const RecordCursor& rows);
    void clearForm(bool withNumber);
    EmployeeRecord typedEmployee() const;

    void currentRowChanged(int shopRow);
    void newClicked();
    void changeClicked();
    void saveClicked();
    void saveChange();
    void saveNew();
    void deleteClicked();
    void searchClicked();
    void showLedger();

    Program& program_;
    std::unique_ptr<EmployeeStatements> statements_;
    std::unique_ptr<RecordEditor> editor_;
    RequiredFields required_;
    QStringList jobTitles_; // read once, when the window opens

    QComboBox* displayFilter_ = nullptr;
    SearchBar* search_ = nullptr;
    DataGrid* grid_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* gender_ = nullptr;
    QLineEdit* age_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    QComboBox* jobTitle_ = nullptr;
    QComboBox* education_ = nullptr;
    QLineEdit* idCard_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* remark_ = nullptr;
    RecordFrame* form_ = nullptr;
};

} // namespace qinghe
