#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;

namespace qinghe {

class Session;

// "系统初始化": empties the checked groups of tables and compacts the shop database. The marks that
// the emptying appends to the captions ("√" emptied, "×" left as it was) are its only report.
class InitializeWindow : public QDialog {
    Q_OBJECT
public:
    InitializeWindow(Session& session, QWidget* parent);

private:
    void setAllChecked(bool checked);
    void initialize();
    void compact();
    void reportCompaction(bool compacted);
    QCheckBox* box(const QString& objectName) const;

    Session& session_;
    std::vector<QCheckBox*> boxes_;
};

} // namespace qinghe
