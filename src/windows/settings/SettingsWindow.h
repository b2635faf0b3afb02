#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qinghe {

class Session;

// 软件信息设置: edits the shop's settings file. The page "软件信息" saves the software's and the shop's names, the
// telephone, the address and the three picture paths; the page "其他设置" saves whether purchase
// prices are shown, which the parts stock window follows from its next opening. Only the super
// user gets here (the main window checks).
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(Session& session, QWidget* parent);

    // The file choice of the three "更换" buttons, in Qt's form.
    static inline const QString kPictureFilter = QStringLiteral("图片文件 (*.jpg *.bmp *.png *.gif)");

Q_SIGNALS:
    // The settings file was written: whoever shows its values reads them again.
    void saved();

public Q_SLOTS:
    // Closing with edits not yet saved asks first.
    void reject() override;

private:
    QWidget* buildInfoPage();
    QWidget* buildOtherPage();
    void load();
    void choosePicture(QLineEdit* box);
    void fillDefaults();
    bool saveInfo();
    bool saveOther();
    // What the page shows, to tell edits from what the file holds.
    QStringList pageValues(int page) const;
    bool pageEdited(int page) const { return pageValues(page) != savedValues_[page]; }
    void markSaved(int page) { savedValues_[page] = pageValues(page); }
    void leavePage(int page);

    Session& session_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* softwareName_ = nullptr;
    QLineEdit* shopName_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* loginPicture_ = nullptr;
    QLineEdit* windowPicture_ = nullptr;
    QLineEdit* backgroundPicture_ = nullptr;
    QRadioButton* showPrices_ = nullptr;
    QRadioButton* hidePrices_ = nullptr;
    QSpinBox* warrantyDays_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    // Each page's values as the file holds them (read or last saved), in the order pageValues() gives.
    QStringList savedValues_[2];
    int currentPage_ = 0;
};

} // namespace qinghe
