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
    // Opens the account stores and lists the accounts; when a store does not open, says so and closes.
    bool openStoresAndList();

private:
    void signIn();
    void quit();

    Program& program_;
    QLabel* picture_;
    QComboBox* userName_;
    QLineEdit* password_;
    QPushButton* signInButton_;
    QPushButton* quitButton_;
};

} // namespace qinghe
