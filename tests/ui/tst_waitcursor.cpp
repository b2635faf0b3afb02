// The wait cursor around a search: up while the window's search runs, the ordinary arrow over a
// message shown meanwhile, and gone afterwards.
#include "ui/SearchBar.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace qinghe;

namespace {

int cursorShape() { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; }

} // namespace

class WaitCursorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchShowsTheWaitCursorAndGivesItBack()
    {
        QWidget window;
        SearchBar bar({QStringLiteral("组_字段"), QStringLiteral("编_搜索"), QStringLiteral("按钮_开始"),
                       QStringLiteral("标_数量")},
                      {QStringLiteral("名称")}, &window);
        QList<int> during;
        connect(&bar, &SearchBar::searchRequested, this, [&] {
            during << cursorShape();
            const NormalCursor message;
            during << cursorShape();
        });
        bar.button()->click();
        QTest::keyClick(bar.textBox(), Qt::Key_Return);
        QCOMPARE(during, (QList<int>{Qt::WaitCursor, Qt::ArrowCursor, Qt::WaitCursor, Qt::ArrowCursor}));
        QCOMPARE(cursorShape(), -1);

        // Without a wait cursor up, a message leaves the cursor alone.
        {
            const NormalCursor message;
            QCOMPARE(cursorShape(), -1);
        }
    }
};

QTEST_MAIN(WaitCursorTest)
#include "tst_waitcursor.moc"
