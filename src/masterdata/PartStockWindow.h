#pragma once

#include <QDialog>

namespace qinghe {

class Program;

// The parts stock: list, alarm list, search, add, change, delete, restock; the part picker of the
// repair window.
class PartStockWindow : public QDialog {
    Q_OBJECT
public:
    PartStockWindow(Program& program, QWidget* parent);
    ~PartStockWindow() override;

private:
    Program& program_;
};

} // namespace qinghe
