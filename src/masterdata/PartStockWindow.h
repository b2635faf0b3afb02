#pragma once

#include "masterdata/PartStockStatements.h"
#include "ui/PickOnly.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;

namespace qinghe {

class DataGrid;
class Program;
class RecordFrame;
class RecordCursor;
class SearchBar;

// The parts stock: list, alarm list, search, add, change, delete, restock; the part picker of the
// repair window.
class PartStockWindow : public QDialog {
    Q_OBJECT
public:
    PartStockWindow(Program& program, QWidget* parent);
    ~PartStockWindow() override;

    // Shows the stock's total value and the first 100 parts again, while the display filter reads "全部".
    void reloadPartList();
    // Puts the grid back on a row (at the purchase price column) and shows that row's part.
    void returnToRow(int shopRow);

private:
    void buildControls();
    void showAlarmList();
    void showNormalList();
    void fillRow(int shopRow, const RecordCursor& rows, int lastColumn);
    void clearPartBoxes(bool withOperator);
    PartValues typedPart() const;

    void currentRowChanged(int shopRow);
    void partNameChosen();
    void newClicked();
    void changeClicked();
    void saveClicked();
    void saveChange();
    void saveNew();
    void deleteClicked();
    void searchClicked();
    void gridMenuRequested(const QPoint& position);
    void restockChosen();
    void pickPart();

    Program& program_;
    // Opened as a picker for a user without the window's right.
    PickOnly pickOnly_{false, QString()};
    std::unique_ptr<PartStockStatements> statements_;
    std::unique_ptr<RecordEditor> editor_;
    RequiredFields required_;

    QComboBox* displayFilter_ = nullptr;
    SearchBar* search_ = nullptr;
    QLineEdit* total_ = nullptr;
    DataGrid* grid_ = nullptr;
    QLineEdit* partNumber_ = nullptr;
    QComboBox* name_ = nullptr;
    QComboBox* model_ = nullptr;
    QLineEdit* alarmLevel_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLabel* purchasePriceCaption_ = nullptr;
    QLineEdit* purchasePrice_ = nullptr;
    QLineEdit* salePrice_ = nullptr;
    QComboBox* supplier_ = nullptr;
    QComboBox* operator_ = nullptr;
    RecordFrame* form_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QAction* restockAction_ = nullptr;
};

} // namespace qinghe
