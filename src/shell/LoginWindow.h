#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qinghe {

class Program;

// The first window: opens the account stores, lists the accounts and checks a name and password.
// A successful sign-in fills the login context and closes the window; the program then prepares
// the main window.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(Program& program);
    // False when a store did not open; the window has then reported it and is closing.
    bool storesOpened() const { return storesOpened_; }

private:
    void signIn();
    void quit();
    bool openStoresAndList();

    Program& program_;
    QLabel* picture_;
    QComboBox* userName_;
    QLineEdit* password_;
    QPushButton* signInButton_;
    QPushButton* quitButton_;
    bool storesOpened_ = false;
};

} // namespace qinghe
