#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace qinghe {

class MainWindow;
class Program;

// Shown for a second after sign-in while the main window is prepared, hidden, behind it. It is on
// screen before the database is opened: the preparation starts once it has been drawn, and the main
// window shows a second after it appeared or when the preparation is done, whichever is later.
class PreloadWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreloadWindow(Program& program);
    MainWindow* mainWindow() const { return main_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Stage { Waiting, Preparing, Prepared };

    void prepare();
    void tick();
    void applyPermissions();
    void showMain();

    Program& program_;
    QPointer<MainWindow> main_;
    QLabel* progress_;
    QTimer* timer_;
    Stage stage_ = Stage::Waiting;
    bool prepareQueued_ = false;
    bool tickCame_ = false;
};

} // namespace qinghe
