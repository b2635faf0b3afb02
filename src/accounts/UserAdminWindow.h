#pragma once

#include "accounts/UserAccounts.h"

#include <QDialog>

class QPushButton;

namespace qinghe {

class DataGrid;
class Program;

// The shop's accounts: the list (passwords never shown), new, modify and delete.
class UserAdminWindow : public QDialog {
    Q_OBJECT
public:
    UserAdminWindow(Program& program, QWidget* parent);

    // Lists every account again, in store order.
    void fillList();

private:
    void newClicked();
    void modifyClicked();
    void deleteClicked();
    void openEditor();

    Program& program_;
    UserAccounts accounts_;
    DataGrid* grid_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
