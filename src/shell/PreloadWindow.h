#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace qinghe {

class MainWindow;
class Program;

// Shown for a second after sign-in while the main window is prepared, hidden, behind it.
class PreloadWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreloadWindow(Program& program);
    MainWindow* mainWindow() const { return main_; }

private:
    void applyPermissions();
    void showMain();

    Program& program_;
    QPointer<MainWindow> main_;
    QLabel* progress_;
    QTimer* timer_;
};

} // namespace qinghe
