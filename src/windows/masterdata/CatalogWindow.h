#pragma once

#include "masterdata/CatalogStatements.h"

#include <QDialog>
#include <QSize>

#include <memory>

class QLineEdit;
class QPushButton;

namespace qinghe {

class DataGrid;
class Session;

// What tells the two catalogue windows apart; everything else they share.
struct CatalogLook {
    QString objectName;
    QString title;
    QSize size;
    QString categoryHeader;
    QString duplicateMessage;
    QString addCategoryButton;              // objectName of the add-category button
    QString newModelButton;                 // objectName of the new-model button
    bool addCategoryOnEnterRelease = false; // Enter in the category box acts when released, not when pressed
    bool selectModelTextOnClick = false;    // a left click in the model box selects its whole text
    CatalogTables tables;
};

// A two-level catalogue: category names on the left, the current category's models on the right.
// The model list always shows the models of the category that is current in the grid, so the model
// buttons act on what is shown.
class CatalogWindow : public QDialog {
    Q_OBJECT
public:
    CatalogWindow(Session& session, QWidget* parent, const CatalogLook& look);
    ~CatalogWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Lists the categories again with none current.
    void fillCategories();
    // Makes the row current (none for a row that is not a data row) and lists its models.
    void chooseCategory(int shopRow);
    int rowOf(const QString& category) const;
    void showModels();
    void addCategory();
    void deleteCategory();
    void addModel();
    void deleteModel();

    Session& session_;
    const CatalogLook look_;
    std::unique_ptr<CatalogStatements> statements_;

    DataGrid* categories_ = nullptr;
    DataGrid* models_ = nullptr;
    QLineEdit* categoryBox_ = nullptr;
    QLineEdit* modelBox_ = nullptr;
    QPushButton* addCategoryButton_ = nullptr;
    QPushButton* deleteCategoryButton_ = nullptr;
    QPushButton* newModelButton_ = nullptr;
    QPushButton* deleteModelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    // Enter went down in the category box: only its own release adds, never the release of an Enter
    // that closed a message box.
    bool categoryEnterDown_ = false;
};

// "家电信息": appliance names (家电) and their models (家电型号).
class ApplianceCatalogWindow : public CatalogWindow {
    Q_OBJECT
public:
    ApplianceCatalogWindow(Session& session, QWidget* parent);
};

// "配件信息": part names (配件) and their models (型号).
class PartCatalogWindow : public CatalogWindow {
    Q_OBJECT
public:
    PartCatalogWindow(Session& session, QWidget* parent);
};

} // namespace qinghe
