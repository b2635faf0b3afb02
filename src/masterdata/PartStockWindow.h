#pragma once

#include "masterdata/PartListModel.h"
#include "masterdata/PartStockStatements.h"
#include "ui/ListRequest.h"
#include "ui/RecordWindow.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace qinghe {

class PartPickTarget;
class Program;

// The parts stock: list, alarm list, search, add, change, delete, restock; the part picker of the
// repair window.
class PartStockWindow : public RecordWindow {
    Q_OBJECT
public:
    // `request` asks for the alarm list (its statement) instead of the normal list; a double-click on a
    // part hands it to `pickTarget` (the repair window that opened this one), when there is one.
    PartStockWindow(Program& program, ListRequest request, PartPickTarget* pickTarget, QWidget* parent);

    // Shows the stock's total value and the first 100 parts again, while the display filter reads "全部".
    void reloadPartList();

protected:
    Prompts& prompts() override;
    bool showRecord(qint64 key) override;
    void clearForm(Clearing clearing) override;
    QString nextNumber() override;
    Outcome addRecord() override;
    Outcome changeRecord(qint64 key) override;
    Outcome removeRecord(qint64 key) override;
    void listChosen() override;
    void search(const QString& value) override;

private:
    void buildControls();
    void showAlarmList(const ListStatement& statement);
    RowWriter writer(PartListModel::Column lastColumn);
    PartValues typedPart(const QString& number) const;
    // Puts the grid back on a row (at the purchase price column) and shows that row's part as stored.
    void returnToRow(int shopRow);

    void partNameChosen();
    void gridMenuRequested(const QPoint& position);
    void restockChosen();
    void pickPart();

    Program& program_;
    PartPickTarget* pickTarget_;
    PartStockStatements statements_;
    PartListModel* model_;
    // The last column the list shows (the alarm list and a search show fewer).
    PartListModel::Column listedUpTo_ = PartListModel::Operator;

    QLineEdit* total_ = nullptr;
    QLineEdit* partNumber_ = nullptr;
    QComboBox* name_ = nullptr;
    QComboBox* modelBox_ = nullptr;
    QLineEdit* alarmLevel_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLabel* purchasePriceCaption_ = nullptr;
    QLineEdit* purchasePrice_ = nullptr;
    QLineEdit* salePrice_ = nullptr;
    QComboBox* supplier_ = nullptr;
    QComboBox* operator_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QAction* restockAction_ = nullptr;
};

} // namespace qinghe
