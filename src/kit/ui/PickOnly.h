#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

namespace qinghe {

class Prompts;

// A window that another window opens as a picker, for a user whose scheme forbids the window's own
// right: picking works, adding, changing and deleting do not. A line in the window says so, the
// writing controls are disabled with the same words as their tooltip, and every write handler asks
// refuses() first, so no other way in (a key, a menu) writes either.
class PickOnly {
public:
    // `right` is the right's name as the scheme editor shows it ("客户管理").
    PickOnly(bool active, QString right);

    bool active() const { return active_; }
    QString text() const;
    // The notice line (objectName 标签_只能选择), hidden when the user has the right.
    QLabel* notice(QWidget* parent) const;
    void disable(std::initializer_list<QWidget*> controls) const;
    // True, after telling the user, when the window may not write.
    bool refuses(Prompts& prompts, QWidget* window) const;

private:
    bool active_;
    QString right_;
};

} // namespace qinghe
