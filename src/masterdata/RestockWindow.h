#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qinghe {

class PartStockWindow;
class Program;

// Restocks one part of the stock window beneath it: the part number and purchase price come in
// PassedValues, the grid row to return to in HandOffNumber.
class RestockWindow : public QDialog {
    Q_OBJECT
public:
    RestockWindow(Program& program, PartStockWindow& stock);

private:
    void restock();

    Program& program_;
    PartStockWindow& stock_;
    QComboBox* operator_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QCheckBox* bookExpense_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
