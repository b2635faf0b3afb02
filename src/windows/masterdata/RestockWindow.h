#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qinghe {

class Session;

// The part a restock is for: its number and the purchase price of one piece, as the stock grid holds them.
struct RestockPart {
    qint64 partNumber = 0;
    QString purchasePrice;
};

// What the parts stock window hands the restock dialog.
struct RestockRequest {
    RestockPart passedValues;
    int handOffNumber = 0; // the stock grid's row to return to after a restock
};

// Restocks one part: adds the quantity typed to its stock and books the purchase. The dialog stays open for
// another restock; each one stored is announced by restocked(), for the stock window to show.
class RestockWindow : public QDialog {
    Q_OBJECT
public:
    RestockWindow(Session& session, RestockRequest request, QWidget* parent);

Q_SIGNALS:
    // A restock was stored; `handOffNumber` is the request's row.
    void restocked(int handOffNumber);

private:
    void restock();

    Session& session_;
    RestockRequest request_;
    QComboBox* operator_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QCheckBox* bookExpense_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
