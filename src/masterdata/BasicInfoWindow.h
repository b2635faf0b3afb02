#pragma once

#include "ui/PickOnly.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace qinghe {

class BasicInfoStatements;
class DataGrid;
class Program;
struct WordCategory;

// The seven word lists (brands, appearances, accessories, job titles, faults, causes, suppliers):
// add, rename, delete. Opened on the category Program::handOffNumber names; a double-click on a fault
// or a cause hands it to the intake form or the job detail waiting beneath, and closes.
class BasicInfoWindow : public QDialog {
    Q_OBJECT
public:
    BasicInfoWindow(Program& program, QWidget* parent);
    ~BasicInfoWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // The category of the current row of the category list; null on none.
    const WordCategory* currentCategory() const;
    void showEntries();
    void entryChanged(int shopRow);
    void addClicked();
    void renameClicked();
    void deleteClicked();
    void pickEntry(int shopRow);

    Program& program_;
    // Opened as a picker for a user without the window's right.
    PickOnly pickOnly_{false, QString()};
    std::unique_ptr<BasicInfoStatements> statements_;

    DataGrid* categories_ = nullptr;
    DataGrid* entries_ = nullptr;
    QLineEdit* content_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
