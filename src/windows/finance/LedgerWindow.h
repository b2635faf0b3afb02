#pragma once

#include "finance/LedgerRules.h"
#include "finance/LedgerStatements.h"
#include "ui/ListRequest.h"
#include "ui/RecordWindow.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace qinghe {

class LedgerListModel;
class Session;

// Income and expense by day, month or year, with totals and net profit. Its entry mode (new or modify)
// lasts from one opening to the next; the entry boxes are open only between 新建 or 修改 and the save.
class LedgerWindow : public RecordWindow {
    Q_OBJECT
public:
    // `request` asks for the rows of its statement (one employee's entries) instead of this month's.
    LedgerWindow(Session& session, ListRequest request, QWidget* parent);
    ~LedgerWindow() override;

private:
    void buildControls();
    QWidget* buildFilters();
    QWidget* buildEntryForm();
    QWidget* buildButtons();
    void fillCustomers();

    // The entry in the entry boxes, and its statements. Entries are found by their running number.
    bool showRecord(qint64 key) override;
    void clearForm(Clearing clearing) override;
    void setEntryControlsEnabled(bool enabled);
    LedgerEntry typedEntry() const;
    QString nextNumber() override;
    Outcome addRecord() override;
    Outcome changeRecord(qint64 key) override;
    Outcome removeRecord(qint64 key) override;

    // The ledger's entry states: 新建 and 修改 open the entry boxes, a save closes them (a change also when
    // a check refuses it), and a delete closes them first.
    void startAdding() override;
    void startChanging() override;
    void saveClicked() override;
    void deleteClicked() override;
    void added(bool stored) override;
    void changed(bool stored) override;
    bool confirmDelete(int shopRow) override;

    // The list: the period and kind the radio buttons choose, or the statement of the request.
    LedgerPeriod period() const;
    LedgerKind kind() const;
    void listChosen() override;
    void listShownAgain() override;
    void fill(const ListStatement& statement);
    void openJob();

    Session& session_;
    LedgerStatements statements_;
    LedgerListModel* model_;
    // The statement the list shows (a filter's, or the one the window was opened on).
    std::optional<ListStatement> shown_;

    QRadioButton* todayButton_ = nullptr;
    QRadioButton* monthButton_ = nullptr;
    QRadioButton* yearButton_ = nullptr;
    QDateEdit* periodDate_ = nullptr;
    QRadioButton* allButton_ = nullptr;
    QRadioButton* incomeButton_ = nullptr;
    QRadioButton* expenseButton_ = nullptr;
    QRadioButton* jobsButton_ = nullptr;
    QRadioButton* restockButton_ = nullptr;
    QLineEdit* voucherEdit_ = nullptr;
    QDateEdit* entryDate_ = nullptr;
    QComboBox* customerCombo_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    QLineEdit* noteEdit_ = nullptr;
};

} // namespace qinghe
