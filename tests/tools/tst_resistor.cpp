// The resistor identifier, driven by the pointer on its real colour cells: the value line and
// tolerance the clicks assemble, the bands painted on the drawn resistor, the hover hints, which
// cells each column offers, and ResistorKind.
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "tools/ResistorWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The value line's labels, left to right.
const QStringList kPieces{"标签29", "标签25", "标签26", "标签24", "标签27", "标签23", "标签22", "标签1"};
// One hint label for each column of cells: first digit, second digit, third digit, multiplier,
// tolerance. The hover test walks this list to prove that the hints other than the expected one
// are gone.
const QStringList kHints{"标签17", "标签18", "标签19", "标签20", "标签21"};
// The table's row names, top to bottom, in 标签5 to 标签16.
const QStringList kRowNames{"Black(黑色)",  "Brown(棕色)", "Red(红色)",  "Orange(橙色)",
                            "Yellow(黄色)", "Green(绿色)", "Blue(蓝色)", "Purple(紫色)",
                            "Gray(灰色)",   "White(白色)", "Gold(金色)", "Silver(银色)"};

// Colours are compared as strings with what QColor::name() returns, so they must stay in lowercase
// #rrggbb form.
const QString kBrown = QStringLiteral("#800000");
const QString kBlack = QStringLiteral("#000000");
const QString kRed = QStringLiteral("#ff0000");
const QString kOrange = QStringLiteral("#ff8000");
const QString kGold = QStringLiteral("#d8d800");
const QString kHidden; // a band the mode does not show

// Maps a widget's rectangle into the window's coordinates, so that widgets with different parents
// can be compared. The window must be an ancestor of the widget, as mapTo requires.
QRect rectIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// Both ends are included: cellRange(6, 14) gives nine names, 外形框6 to 外形框14.
QStringList cellRange(int first, int last)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << QStringLiteral("外形框%1").arg(n);
    return names;
}

} // namespace

// Qt Test calls init and cleanup around every data row, so each row starts from a freshly opened
// window and no clicks carry over. A slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class ResistorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Opened on *inst_, so it is released before the installation.
    std::unique_ptr<Program> program_;
    std::unique_ptr<ResistorWindow> window_;

    void openWindow()
    {
        // On a reopen the new window is built before the assignment destroys the old one. State
        // kept outside the window object would therefore show up in the new one, which the
        // "reopened" row checks.
        window_ = std::make_unique<ResistorWindow>(nullptr);
        showActive(window_.get());
    }
    QWidget* cell(const QString& name) { return child<QWidget>(window_.get(), name); }
    QLabel* label(const QString& name) { return child<QLabel>(window_.get(), name); }

    // What the value line reads: its shown labels, left to right.
    QString valueText()
    {
        // Joins the pieces that are shown, in the order of kPieces. Hidden labels may still hold
        // old text, so visibility decides what counts as part of the value.
        QString text;
        for (const QString& name : kPieces)
            if (QLabel* piece = label(name); piece && piece->isVisibleTo(window_.get()))
                text += piece->text();
        return text;
    }
    // Where the shown pieces of the value line do not run on into each other; empty when they read as
    // one value.
    QString valueLineFlaw()
    {
        // The last shown piece. Hidden labels are skipped without updating it, so each gap is
        // measured between neighbours the user really sees.
        const QLabel* previous = nullptr;
        for (const QString& name : kPieces) {
            const QLabel* piece = label(name);
            if (!piece || !piece->isVisibleTo(window_.get()))
                continue;
            // Narrower cuts the text, wider leaves a gap (an empty piece too).
            if (piece->width() != piece->fontMetrics().horizontalAdvance(piece->text()))
                return name + QStringLiteral(" is not as wide as its text");
            // QRect::right() is the last pixel inside the rectangle, hence the + 1: a piece at x
            // 10 with width 8 ends at 17, and the next must start at 18.
            if (previous && piece->x() != previous->geometry().right() + 1)
                return name + QStringLiteral(" stands apart");
            previous = piece;
        }
        return {};
    }
    // The colour painted at the middle of each band, or kHidden.
    QStringList bandColours()
    {
        // The colours come from a rendering of the picture with its children, not from widget
        // properties, so a band that is covered or painted wrongly is noticed. A missing picture
        // or band gives an empty list, which cannot match the five expected entries.
        QWidget* picture = child<QWidget>(window_.get(), QStringLiteral("图片框1"));
        if (!picture)
            return {};
        const QImage painted = picture->grab().toImage();
        QStringList colours;
        for (int band = 1; band <= 5; ++band) {
            QWidget* shape = child<QWidget>(picture, QStringLiteral("外形框%1").arg(band));
            if (!shape)
                return {};
            // A hidden band still takes its place in the list, so entry 0 is always band 1 and a
            // four-band row expects kHidden in the third place. The shape's geometry is in the
            // picture's coordinates, the same as the grabbed image.
            colours << (shape->isVisibleTo(picture) ? painted.pixelColor(shape->geometry().center()).name() : kHidden);
        }
        return colours;
    }
    // A mode button, a reopening of the window, or a left click on a colour cell.
    void step(const QString& what)
    {
        // The three command words are tried first; anything else is taken as a cell's object name.
        if (what == QStringLiteral("四环"))
            click(child<QPushButton>(window_.get(), QStringLiteral("超级按钮1")));
        else if (what == QStringLiteral("五环"))
            click(child<QPushButton>(window_.get(), QStringLiteral("超级按钮2")));
        else if (what == QStringLiteral("reopen"))
            openWindow();
        else if (QWidget* target = cell(what))
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

private Q_SLOTS:
    void init()
    {
        inst_ = std::make_unique<TestInstallation>();
        program_ = openTestProgram(*inst_, new ScriptedPrompts);
        // A failure here leaves init before the window is opened, and Qt Test then does not run
        // the test function.
        QVERIFY(program_);
        openWindow();
    }

    void cleanup()
    {
        // Released in the reverse order of init, since the program was opened on the installation.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void opensFromTheMainWindowInFiveBandMode()
    {
        // Drops the window from init, so the only one in play is the one the main window opens.
        window_.reset();
        MainWindow main(*program_);
        main.show();
        ModalDriver driver;
        QString title;
        QString kindAtOpen;
        QString kindAfterFourBand;
        QStringList hintsShown;
        // The handler has to be registered before the click that opens the dialog. It only records
        // what it sees into locals: a failing QCOMPARE inside the lambda would return from the
        // lambda alone, not from the test.
        driver.whenModal(QStringLiteral("ResistorWindow"), [&](QWidget* window) {
            title = window->windowTitle();
            kindAtOpen = static_cast<ResistorWindow*>(window)->resistorKind();
            for (const QString& name : kHints)
                if (child<QLabel>(window, name)->isVisibleTo(window))
                    hintsShown << name;
            // Clicked only after the opening kind and hints are recorded, so both states are
            // captured from one dialog.
            click(child<QPushButton>(window, QStringLiteral("超级按钮1")));
            kindAfterFourBand = static_cast<ResistorWindow*>(window)->resistorKind();
            static_cast<QDialog*>(window)->reject();
        });
        click(child<QPushButton>(&main, QStringLiteral("按钮_电阻辨识")));
        // The recorded values mean something only once the handler has run, so this check comes
        // before the comparisons.
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(title, QStringLiteral("色环电阻辨识器"));
        QCOMPARE(kindAtOpen, kFiveBandKind);
        QCOMPARE(hintsShown, QStringList());
        QCOMPARE(kindAfterFourBand, kFourBandKind);
    }

    void clicksAssembleTheValue_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QStringList>("bands");
        QTest::addColumn<QString>("kind");

        // With no clicks the bands read 1, 0, 2 and orange: 102 × 1000 = 102K, with brown for 1%.
        QTest::newRow("opening: a whole five-band resistor")
            << QStringList{} << "102K"
            << "1%" << QStringList{kBrown, kBlack, kRed, kOrange, kBrown} << kFiveBandKind;
        // Four-band mode has two digits: 10 × 100 = 1000, shown as 1.0K. The third band is hidden.
        QTest::newRow("four-band brown black red gold")
            << QStringList{"四环", "外形框6", "外形框15", "外形框44", "外形框39"} << "1.0K"
            << "5%" << QStringList{kBrown, kBlack, kHidden, kRed, kGold} << kFourBandKind;
        // The same 1000 ohms from three digits, 100 × 10, keeps one more place: 1.00K.
        QTest::newRow("five-band brown black black brown brown")
            << QStringList{"五环", "外形框6", "外形框15", "外形框24", "外形框43", "外形框33"} << "1.00K"
            << "1%" << QStringList{kBrown, kBlack, kBlack, kBrown, kBrown} << kFiveBandKind;
        // 47 × 0.01 = 0.47. No tolerance cell is clicked, so the opening brown band and 1% remain.
        QTest::newRow("four-band yellow purple silver")
            << QStringList{"四环", "外形框9", "外形框22", "外形框50"} << "0.47"
            << "1%" << QStringList{"#ffff00", "#800080", kHidden, "#c0c0c0", kBrown} << kFourBandKind;
        // 47 × 0.1 = 4.7, so the leading "0." that silver needed must go when gold replaces it.
        QTest::newRow("four-band silver then gold drops the 0.")
            << QStringList{"四环", "外形框9", "外形框22", "外形框50", "外形框49"} << "4.7"
            << "1%" << QStringList{"#ffff00", "#800080", kHidden, kGold, kBrown} << kFourBandKind;
        // The clicks set 999 with a blue multiplier and silver tolerance. Changing mode puts
        // digits and multiplier back to brown, black, red, while the 10% stays.
        QTest::newRow("four-band after five-band white digits starts over, tolerance kept")
            << QStringList{"外形框14", "外形框51", "外形框52", "外形框48", "外形框40", "四环"} << "1.0K"
            << "10%" << QStringList{kBrown, kBlack, kHidden, kRed, "#c0c0c0"} << kFourBandKind;
        QTest::newRow("five-band after four-band silver has no 0. prefix")
            << QStringList{"四环", "外形框50", "五环"} << "102K"
            << "1%" << QStringList{kBrown, kBlack, kRed, kOrange, kBrown} << kFiveBandKind;
        QTest::newRow("five-band after four-band yellow has no K suffix")
            << QStringList{"四环", "外形框46", "五环"} << "102K"
            << "1%" << QStringList{kBrown, kBlack, kRed, kOrange, kBrown} << kFiveBandKind;
        // The yellow digit and gold tolerance are lost with the old window. Brown then multiplies
        // the opening three digits: 102 × 10 = 1020, or 1.02K.
        QTest::newRow("reopened after four-band reads five-band multipliers")
            << QStringList{"四环", "外形框9", "外形框39", "reopen", "外形框43"} << "1.02K"
            << "1%" << QStringList{kBrown, kBlack, kRed, kBrown, kBrown} << kFiveBandKind;
    }
    void clicksAssembleTheValue()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, value);
        QFETCH(QString, tolerance);
        QFETCH(QStringList, bands);
        QFETCH(QString, kind);
        for (const QString& what : steps)
            step(what);
        QCOMPARE(valueText(), value);
        // Retried while events are processed, because the labels may take their final widths and
        // positions only after the last click has returned.
        QTRY_COMPARE(valueLineFlaw(), QString());
        QCOMPARE(label(QStringLiteral("标签28"))->text(), tolerance);
        QCOMPARE(bandColours(), bands);
        QCOMPARE(window_->resistorKind(), kind);
    }

    void hoverShowsOneReadableHintOverItsColumn_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("text");

        QTest::newRow("first digit brown") << QStringList{} << "外形框6"
                                           << "标签17"
                                           << "1";
        QTest::newRow("second digit white") << QStringList{} << "外形框51"
                                            << "标签18"
                                            << "9";
        QTest::newRow("third digit gray") << QStringList{} << "外形框32"
                                          << "标签19"
                                          << "8";
        QTest::newRow("multiplier blue") << QStringList{} << "外形框48"
                                         << "标签20"
                                         << "×1000000";
        QTest::newRow("four-band multiplier gold") << QStringList{"四环"} << "外形框49"
                                                   << "标签20"
                                                   << "10";
        QTest::newRow("tolerance blue") << QStringList{} << "外形框36"
                                        << "标签21"
                                        << "0.25%";
        QTest::newRow("tolerance silver") << QStringList{} << "外形框40"
                                          << "标签21"
                                          << "10%";
    }
    void hoverShowsOneReadableHintOverItsColumn()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, hovered);
        QFETCH(QString, hint);
        QFETCH(QString, text);
        for (const QString& what : steps)
            step(what);
        // Another column's hint first, which the hover must take away. The pointer starts off the
        // cells, so each move is a move.
        QLabel* rowName = label(QStringLiteral("标签5"));
        QTest::mouseMove(rowName, rowName->rect().center());
        // The hint shown first must belong to another column. Rows for the first digit start from
        // a tolerance cell, all others from a first digit cell.
        const bool firstColumn = hint == QStringLiteral("标签17");
        QWidget* other = cell(firstColumn ? QStringLiteral("外形框40") : QStringLiteral("外形框6"));
        QTest::mouseMove(other, other->rect().center());
        // Waits until the other hint is really up; otherwise finding it hidden later would prove
        // nothing.
        QTRY_VERIFY(label(firstColumn ? QStringLiteral("标签21") : QStringLiteral("标签17"))->isVisible());

        QWidget* target = cell(hovered);
        QTest::mouseMove(target, target->rect().center());
        QLabel* shown = label(hint);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->text(), text);
        for (const QString& name : kHints)
            if (name != hint)
                QVERIFY2(!label(name)->isVisible(), qPrintable(name));
        // Whole at our font, inside the window, and over the hovered cell's column.
        const QRect hintRect = rectIn(shown, window_.get());
        const QRect cellRect = rectIn(target, window_.get());
        // Wider than the text is allowed here, unlike on the value line, where pieces must join
        // exactly.
        QVERIFY(shown->width() >= shown->fontMetrics().horizontalAdvance(text));
        QVERIFY(window_->rect().contains(hintRect));
        // Overlap test on inclusive edges: a hint at 100..160 passes over a cell at 150..180,
        // while one at 100..140 fails.
        QVERIFY2(hintRect.left() <= cellRect.right() && hintRect.right() >= cellRect.left(),
                 qPrintable(QStringLiteral("hint %1..%2, cell %3..%4")
                                .arg(hintRect.left())
                                .arg(hintRect.right())
                                .arg(cellRect.left())
                                .arg(cellRect.right())));
    }

    // The two lists run in parallel: rows[i] names the row on which cells[i] must stand, so they
    // need equal lengths.
    void eachColumnHasExactlyItsCells_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("rows");

        const QStringList digits = kRowNames.mid(0, 10);
        // A first digit cannot be zero, so black is left out: nine cells for brown to white.
        QTest::newRow("first digit") << cellRange(6, 14) << digits.mid(1);
        // The white cell is numbered apart from the other nine, so 外形框51 is appended last to pair
        // with the last row name. The third digit does the same with 外形框52.
        QTest::newRow("second digit") << cellRange(15, 23) + QStringList{"外形框51"} << digits;
        QTest::newRow("third digit") << cellRange(24, 32) + QStringList{"外形框52"} << digits;
        // Black to blue, then gold and silver: seven and two rows for nine cells.
        QTest::newRow("multiplier") << cellRange(42, 50) << kRowNames.mid(0, 7) + kRowNames.mid(10);
        QTest::newRow("tolerance") << cellRange(33, 40)
                                   << QStringList{"Brown(棕色)",  "Red(红色)",  "Green(绿色)", "Blue(蓝色)",
                                                  "Purple(紫色)", "Gray(灰色)", "Gold(金色)",  "Silver(银色)"};
    }
    void eachColumnHasExactlyItsCells()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, rows);
        QWidget* window = window_.get();
        QHash<QString, QRect> rowRects;
        for (int i = 0; i < kRowNames.size(); ++i) {
            // Row names start at 标签5, so index 0 is black in 标签5 and index 11 is silver in 标签16.
            QLabel* rowName = label(QStringLiteral("标签%1").arg(i + 5));
            QVERIFY(rowName);
            QCOMPARE(rowName->text(), kRowNames[i]);
            rowRects.insert(rowName->text(), rectIn(rowName, window));
        }
        QVERIFY(cell(cells.first()));
        // The first cell sets the column's centre, and the others must match it to the pixel.
        const int columnX = rectIn(cell(cells.first()), window).center().x();
        for (int i = 0; i < cells.size(); ++i) {
            QWidget* box = cell(cells[i]);
            QVERIFY(box);
            const QRect boxRect = rectIn(box, window);
            QVERIFY2(box->isVisible() && boxRect.center().x() == columnX, qPrintable(cells[i]));
            const QRect rowRect = rowRects.value(rows[i]);
            // Only the cell's centre has to fall within the row label's height, so cell and label
            // may differ in size.
            QVERIFY2(rowRect.top() <= boxRect.center().y() && boxRect.center().y() <= rowRect.bottom(),
                     qPrintable(cells[i] + QStringLiteral(" is not on the row ") + rows[i]));
        }
        // No other cell stands in the column.
        QStringList inColumn;
        QWidget* picture = child<QWidget>(window, QStringLiteral("图片框1"));
        // The search also reaches the bands drawn inside the picture, which share the name
        // pattern, so children of the picture are skipped. 外形框41 is in none of the column lists
        // and is skipped by name.
        for (QWidget* widget : window->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^外形框\\d+$"))))
            if (widget->parentWidget() != picture && widget->objectName() != QStringLiteral("外形框41") &&
                rectIn(widget, window).center().x() == columnX)
                inColumn << widget->objectName();
        // Search order need not follow cell numbers, so both lists are sorted before comparing.
        // This must come after the loop above, which pairs cells with rows by index.
        inColumn.sort();
        cells.sort();
        QCOMPARE(inColumn, cells);
    }
};

// Supplies main() with an application object and runs the test slots. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ResistorTest)
#include "tst_resistor.moc"
