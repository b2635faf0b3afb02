#pragma once

#include "ui/PickOnly.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace qinghe {

class BasicInfoStatements;
class DataGrid;
class Session;
struct WordCategory;

// What the window that opens the word lists asks of them.
struct BasicInfoRequest {
    // The categories by their row in the category list, as the shop's windows have always numbered them.
    static constexpr int kBrandsCategory = 1;
    static constexpr int kFaultsCategory = 5;
    static constexpr int kCausesCategory = 6;

    // The category the window starts on; a number outside the list starts on the brands.
    int handOffNumber = kBrandsCategory;
    // Opened to pick a word of that category: a double-click on one of its words picks it and closes.
    bool picks = false;

    static BasicInfoRequest pick(int category) { return {category, true}; }
};

// The seven word lists (brands, appearances, accessories, job titles, faults, causes, suppliers):
// add, rename, delete. Opened to pick a fault or a cause, a double-click on one hands it to the
// window that asked (entryPicked) and closes.
class BasicInfoWindow : public QDialog {
    Q_OBJECT
public:
    BasicInfoWindow(Session& session, BasicInfoRequest request, QWidget* parent);
    ~BasicInfoWindow() override;

Q_SIGNALS:
    // A word of the category the window was opened to pick from was double-clicked.
    void entryPicked(const QString& word);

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

    Session& session_;
    BasicInfoRequest request_;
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
