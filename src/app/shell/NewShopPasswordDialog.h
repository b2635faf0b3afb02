#pragma once

#include <QDialog>

class QLabel;

namespace qinghe {

// Shows the first password of "admin" of a shop just made, once: the text can be selected, and
// "复制" puts it on the clipboard. Nothing keeps it after the window closes.
class NewShopPasswordDialog : public QDialog {
    Q_OBJECT
public:
    NewShopPasswordDialog(const QString& shopDir, const QString& password, QWidget* parent);

private:
    QLabel* copied_ = nullptr;
};

} // namespace qinghe
