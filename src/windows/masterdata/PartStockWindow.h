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
class Session;

// The parts stock: list, alarm list, search, add, change, delete, restock; the part picker of the
// repair window.
class PartStockWindow : public RecordWindow {
    Q_OBJECT
public:
    // `request` asks for the alarm list (its statement) instead of the normal list; a double-click on a
    // part hands it to `pickTarget` (the repair window that opened this one), when there is one.
    PartStockWindow(Session& session, ListRequest request, PartPickTarget* pickTarget, QWidget* parent);

    // Shows the stock's total value and the first 100 parts again, while the display filter reads "全部".
    void reloadPartList();

private:
    void buildControls();

    // The part in the form, and its statements.
    bool showRecord(qint64 key) override;
    void clearForm(Clearing clearing) override;
    void partNameChosen();
    PartValues typedPart(const QString& number) const;
    QString nextNumber() override;
    Outcome addRecord() override;
    Outcome changeRecord(qint64 key) override;
    Outcome removeRecord(qint64 key) override;
    // The lists: the first 100 parts, the alarm list, searches.
    RowWriter writer(PartListModel::Column lastColumn);
    void listChosen() override;
    void showAlarmList(const ListStatement& statement);
    void search(const QString& value) override;
    // Puts the grid back on a row (at the purchase price column) and shows that row's part as stored.
    void returnToRow(int shopRow);

    void gridMenuRequested(const QPoint& position);
    void restockChosen();
    void pickPart();

    Session& session_;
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
