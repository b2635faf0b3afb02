#pragma once

#include "finance/LedgerRules.h"
#include "finance/LedgerStatements.h"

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

    // Whether 保存 adds a new entry or changes the shown one. It belongs to the program's run, not
    // to one opening of the window.
    enum class EntryMode { New, Modify };

private:
    void buildControls();
    QWidget* buildFilters();
    QWidget* buildEntryForm();
    QWidget* buildButtons();

    LedgerPeriod period() const;
    LedgerKind kind() const;
    EntryMode entryMode() const;
    void setEntryMode(EntryMode mode);

    void reload();
    void fill(RecordCursor& rows);
    void showTotals();
    void showEntry(int shopRow);
    void setEntryControlsEnabled(bool enabled);
    LedgerEntry typedEntry() const;
    bool amountTyped() const;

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
