#pragma once

#include <QDialog>

namespace qinghe {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent);
};

} // namespace qinghe
