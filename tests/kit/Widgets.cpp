/*
 * Drives widgets with simulated input and says why when it cannot. The input helpers first check
 * that their target exists and can be used, then record a failure through failTest() and return
 * false. Recording does not stop the running test, so a caller has to check the result. Clicks in
 * item views go through cellPoint(), which turns a model cell into a point of the viewport.
 */
#include "kit/Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace qinghe::testkit {

// The failure is reported at this place in the kit, not at the calling test, so the text has to
// say by itself what went wrong.
void failTest(const QString& why)
{
    qWarning("%s", qPrintable(why));
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

QWidget* topLevel(const QString& objectName)
{
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != objectName)
            continue;
        if (widget->isVisible())
            return widget;
        // The search goes on after a hidden match, as a visible one may follow; among several
        // hidden ones the last is returned.
        hidden = widget;
    }
    return hidden;
}

QWidget* visibleTopLevel(const QString& objectName)
{
    QWidget* widget = topLevel(objectName);
    return widget && widget->isVisible() ? widget : nullptr;
}

void deleteTopLevelWindows()
{
    // Deleting a window deletes the windows it owns as well. The guarded pointers to those turn
    // null, and deleting null does nothing, where plain pointers would be deleted twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (QTest::qWaitForWindowActive(window))
        return true;
    failTest(QStringLiteral("%1 never became the active window").arg(window->objectName()));
    return false;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) { return QTest::qWaitFor(condition, timeoutMs); }

bool click(QAbstractButton* button)
{
    if (!button) {
        failTest(QStringLiteral("click: no button"));
        return false;
    }
    // isVisibleTo() asks whether the button would show if its window did, so a button of a window
    // not yet shown passes.
    if (!button->isEnabled() || !button->isVisibleTo(button->window())) {
        failTest(QStringLiteral("click: button \"%1\" (%2) is disabled or hidden")
                     .arg(button->objectName(), button->text()));
        return false;
    }
    button->click();
    return true;
}

bool typeInto(QWidget* widget, const QString& text)
{
    // A combo box that is not editable has no line edit, so it ends in the failure for a missing
    // widget.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        widget = combo->lineEdit();
    if (!widget) {
        failTest(QStringLiteral("typeInto: nothing to type into"));
        return false;
    }
    if (!widget->isEnabled()) {
        failTest(QStringLiteral("typeInto: \"%1\" is disabled").arg(widget->objectName()));
        return false;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        if (line->isReadOnly()) {
            failTest(QStringLiteral("typeInto: \"%1\" is read-only").arg(line->objectName()));
            return false;
        }
        line->selectAll();
    } else if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    } else {
        failTest(QStringLiteral("typeInto: \"%1\" is no edit box").arg(widget->objectName()));
        return false;
    }
    // Deletes the selected old text. With an empty `text` this is the whole effect: the box is
    // cleared.
    QTest::keyClick(widget, Qt::Key_Backspace);
    // Plain ASCII comes as key presses; Chinese comes the way an input method commits it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Control characters such as a line break are not printable, so they are committed like
        // Chinese text, not pressed as keys.
        if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // A character beyond U+FFFF takes two QChars and must be committed whole: U+20BB7 is D842
        // DFB7, so length is 2 and i moves one further at the end of the pass. A high surrogate
        // that ends the text goes alone, which keeps mid() and i in range.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(i, length));
        QApplication::sendEvent(widget, &commit);
        i += length - 1;
    }
    return true;
}

bool pick(QComboBox* combo, const QString& itemText)
{
    if (!combo) {
        failTest(QStringLiteral("pick: no combo box"));
        return false;
    }
    const int index = combo->findText(itemText, Qt::MatchExactly);
    if (index < 0) {
        failTest(QStringLiteral("pick: \"%1\" has no item \"%2\"").arg(combo->objectName(), itemText));
        return false;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex() never emits the activated signals, which Qt keeps for a user's choice, so
    // they are emitted by hand. This also happens when the item was already the current one.
    Q_EMIT combo->activated(index);
    Q_EMIT combo->textActivated(itemText);
    return true;
}

namespace {

bool cellPoint(QAbstractItemView* view, int modelRow, int column, QPoint* point)
{
    if (!view || !view->model()) {
        failTest(QStringLiteral("no item view"));
        return false;
    }
    const QModelIndex index = view->model()->index(modelRow, column);
    if (!index.isValid()) {
        failTest(QStringLiteral("\"%1\" has no cell %2,%3").arg(view->objectName()).arg(modelRow).arg(column));
        return false;
    }
    // Scrolling comes first, because visualRect() depends on the scroll position.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // The rectangle is empty for a hidden row or column. Otherwise the centre decides, as that is
    // the point that gets clicked.
    if (rect.isEmpty() || !view->viewport()->rect().contains(rect.center())) {
        failTest(
            QStringLiteral("cell %1,%2 of \"%3\" is not on screen").arg(modelRow).arg(column).arg(view->objectName()));
        return false;
    }
    *point = rect.center();
    return true;
}

} // namespace

bool clickCell(QAbstractItemView* view, int modelRow, int column)
{
    QPoint point;
    if (!cellPoint(view, modelRow, column, &point))
        return false;
    // Item views receive their mouse events on the viewport, and visualRect() is in its
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    return true;
}

bool doubleClickCell(QAbstractItemView* view, int modelRow, int column)
{
    QPoint point;
    if (!cellPoint(view, modelRow, column, &point))
        return false;
    // A person's double-click starts with a click that selects the cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    return true;
}

// Caption and hint must agree for one of the three states. A caption 取消 with an empty hint gives
// "取消/", so a failed comparison shows what the form said. When a widget is missing, child() has
// recorded the failure and the result is empty.
QString shownEditingState(QWidget* window)
{
    auto* newButton = child<QPushButton>(window, QStringLiteral("按钮_新建"));
    auto* hintLabel = child<QLabel>(window, QStringLiteral("标签_操作"));
    if (!newButton || !hintLabel)
        return {};
    const QString caption = newButton->text();
    const QString hint = hintLabel->text();
    if (caption == QStringLiteral("取消") && hint == QStringLiteral("您正在【添加】记录！添加完成点击【保存】即可。"))
        return QStringLiteral("adding");
    if (caption == QStringLiteral("新建") && hint == QStringLiteral("您正在【修改】记录！修改完成点击【保存】即可。"))
        return QStringLiteral("changing");
    if (caption == QStringLiteral("新建") && hint.isEmpty())
        return QStringLiteral("browsing");
    return caption + QLatin1Char('/') + hint;
}

} // namespace qinghe::testkit
