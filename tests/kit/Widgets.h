#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;

// Small helpers for driving windows the way a person would. The ones that look for something
// record a test failure when it is not there, naming what was missing, and return nullptr or false.
namespace qinghe::testkit {

// Records a failure of the running test (usable from any helper or modal action).
void failTest(const QString& why);

// The descendant of `root` with this objectName and type.
template <class T = QWidget> T* child(QWidget* root, const QString& objectName)
{
    T* found = root ? root->findChild<T*>(objectName) : nullptr;
    if (!found)
        failTest(QStringLiteral("no %1 named \"%2\" in %3")
                     .arg(QString::fromLatin1(T::staticMetaObject.className()), objectName,
                          root ? root->objectName() : QStringLiteral("(no window)")));
    return found;
}

// The top-level widget with this objectName (a visible one first), or nullptr; never fails by itself.
QWidget* topLevel(const QString& objectName);
// The visible top-level widget with this objectName, or nullptr.
QWidget* visibleTopLevel(const QString& objectName);
// Deletes every top-level window, whatever step a whole-program test stopped at (one window may own others).
void deleteTopLevelWindows();

// Shows a window and makes it the active one, as focus checks need; a failure names the window.
bool showActive(QWidget* window);

// Runs the event loop until `condition` holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// Clicks an enabled, visible button; a missing, hidden or disabled one is a failure.
bool click(QAbstractButton* button);

// Replaces the text of an edit box, an editable combo box or a text edit by typing, so validators,
// length limits and the edit signals act as they do for a person.
bool typeInto(QWidget* widget, const QString& text);

// Chooses the item with this text as a person would (activated is emitted).
bool pick(QComboBox* combo, const QString& itemText);

// Clicks or double-clicks the cell of a (visible) item view, in the model's row numbering.
bool clickCell(QAbstractItemView* view, int modelRow, int column = 0);
bool doubleClickCell(QAbstractItemView* view, int modelRow, int column = 0);

// A record window's editing state as its form shows it, by the caption of 按钮_新建 and the hint
// 标签_操作: "adding", "changing" or "browsing"; the two texts where they make none of these.
QString shownEditingState(QWidget* window);

} // namespace qinghe::testkit
