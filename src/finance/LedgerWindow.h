#pragma once

#include "finance/LedgerRules.h"
#include "finance/LedgerStatements.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qinghe {

class DataGrid;
class Program;
class RecordCursor;

// Income and expense by day, month or year, with totals and net profit.
class LedgerWindow : public QDialog {
    Q_OBJECT
public:
    LedgerWindow(Program& program, QWidget* parent);
    ~LedgerWindow() override;

private:
    void buildControls();
    QWidget* buildFilters();
    QWidget* buildEntryForm();
    QWidget* buildButtons();
    void fillCustomers();

    LedgerPeriod period() const;
    LedgerKind kind() const;

    void reload();
    void fill(const ListStatement& statement);
    void showEntry(int shopRow);
    void setEntryControlsEnabled(bool enabled);
    LedgerEntry typedEntry() const;

    void startNew();
    void startModify();
    void save();
    void saveNew();
    void saveChanges();
    void deleteEntry();
    void openJob();

    Program& program_;
    LedgerStatements statements_;
    qint64 shownRowId_ = 0; // 编号 of the entry in the entry controls; 0 when none
    // Whether 保存 adds a new entry or changes the shown one. It belongs to the program's run, not
    // to one opening of the window (Program::ledgerEntryMode keeps it between openings).
    RecordEditor editor_;
    RequiredFields newChecks_;
    RequiredFields changeChecks_;

    QRadioButton* todayButton_ = nullptr;
    QRadioButton* monthButton_ = nullptr;
    QRadioButton* yearButton_ = nullptr;
    QDateEdit* periodDate_ = nullptr;
    QRadioButton* allButton_ = nullptr;
    QRadioButton* incomeButton_ = nullptr;
    QRadioButton* expenseButton_ = nullptr;
    QRadioButton* jobsButton_ = nullptr;
    QRadioButton* restockButton_ = nullptr;
    DataGrid* grid_ = nullptr;
    QLineEdit* voucherEdit_ = nullptr;
    QDateEdit* entryDate_ = nullptr;
    QComboBox* customerCombo_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    QLineEdit* noteEdit_ = nullptr;
};

} // namespace qinghe
