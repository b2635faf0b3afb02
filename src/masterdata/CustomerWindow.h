#pragma once

#include "masterdata/CustomerStatements.h"
#include "ui/PickOnly.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;

namespace qinghe {

class DataGrid;
class Program;
class RecordFrame;
class RecordCursor;
class SearchBar;

// The shop's customers: list, gender filter, search, add, change, delete; the customer picker of the
// intake form.
class CustomerWindow : public QDialog {
    Q_OBJECT
public:
    CustomerWindow(Program& program, QWidget* parent);

private:
    void buildControls();
    void reloadList();
    // The form follows the list just filled (see qinghe::followReload).
    void followReload();
    void fillRow(int shopRow, const RecordCursor& rows);
    void clearContactBoxes();
    CustomerRecord typedCustomer() const;

    void currentRowChanged(int shopRow);
    void newClicked();
    void changeClicked();
    void saveClicked();
    void saveChange();
    void saveNew();
    void deleteClicked();
    void searchClicked();
    void pickCustomer();

    Program& program_;
    // Opened as a picker for a user without the window's right.
    PickOnly pickOnly_{false, QString()};
    std::unique_ptr<CustomerStatements> statements_;
    std::unique_ptr<RecordEditor> editor_;
    RequiredFields required_;

    QComboBox* displayFilter_ = nullptr;
    SearchBar* search_ = nullptr;
    DataGrid* grid_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* gender_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* remark_ = nullptr;
    RecordFrame* form_ = nullptr;
};

} // namespace qinghe
