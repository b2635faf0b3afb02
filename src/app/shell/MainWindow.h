#pragma once

#include "reminders/ReminderCounts.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QPushButton;

namespace qinghe {

class ClickLabel;
class Program;

// The hub of a signed-in user: today's reminders, the shop's name, the navigation to every other
// window, the system menu, log-off and the close procedure with the exit window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Program& program);
    ~MainWindow() override;
    bool databaseOpened() const { return databaseOpened_; }

    void countReminders();
    // Dresses the window from the settings file and sets the purchase-price switch; again after each save.
    void applySettings();
    void setDateText(const QString& text);
    // Disables what the scheme forbids; flags[n] is flag n, true = forbidden.
    void applyPermissions(const std::array<bool, 16>& flags);
    void setUserLabels(const QString& userName, const QString& schemeName);

    void closeRequest();
    void logOff();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addButton(const QString& name, const QString& caption);
    ClickLabel* addCount(const QString& name);
    void buildMenu();
    void buildPanel();
    void openReminderList(Reminder reminder);
    void openSettings();
    // The reminders counted again after a window opened from here closes.
    void recountAfterWindow();
    void centrePanel();

    Program& program_;
    bool databaseOpened_ = false;
    bool closing_ = false;
    QWidget* central_ = nullptr;
    QWidget* panel_ = nullptr;  // 图片框2
    QLabel* picture_ = nullptr; // 图片框1
    QLabel* calendar_ = nullptr;
    QLabel* shopName_ = nullptr;
    QLabel* shopPhone_ = nullptr;
    QLabel* shopAddress_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLabel* schemeLabel_ = nullptr;
    ClickLabel* lowStock_ = nullptr;
    ClickLabel* waiting_ = nullptr;
    ClickLabel* overdue_ = nullptr;
    ClickLabel* due_ = nullptr;
    ClickLabel* forCollection_ = nullptr;
    QAction* initializeAction_ = nullptr;
    QAction* backupAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* logAction_ = nullptr;
    QPixmap background_;
};

} // namespace qinghe
