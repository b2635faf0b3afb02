#pragma once

#include <QDialog>

class QLabel;

namespace qinghe {

class Program;

// Asked when the main window closes: back up and exit, exit, or return. The choice is the window's
// result; closing the window by its frame returns.
class ExitWindow : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Return, ExitWithoutBackup, BackupAndExit };

    ExitWindow(Program& program, QWidget* parent);
    Choice choice() const { return choice_; }
    QString archivePath() const;

private:
    void backupAndExit();

    Program& program_;
    QLabel* archive_;
    Choice choice_ = Choice::Return;
};

} // namespace qinghe
