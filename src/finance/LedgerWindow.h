#pragma once

#include <QDialog>

namespace qinghe {

class Program;

// Income and expense by day, month or year, with totals and net profit.
class LedgerWindow : public QDialog {
    Q_OBJECT
public:
    LedgerWindow(Program& program, QWidget* parent);
    ~LedgerWindow() override;

private:
    Program& program_;
};

} // namespace qinghe
