// The record-window kit on its own: editing states, required boxes, the search rule and the list fill.
#include "data/RecordCursor.h"
#include "data/ShopDatabase.h"
#include "kit/ScriptedPrompts.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/GridFill.h"
#include "ui/RecordEditor.h"
#include "ui/RequiredFields.h"
#include "ui/SearchBar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

// Tries the parts that record windows are built from on plain widgets: the editing state with its
// button and hint, the check of required boxes, the search bar and the filling of a grid. The
// class has no members and no init or cleanup, so every slot builds what it needs and none depends
// on another having run. The two slots with a _data partner run once per row of it and fetch its
// columns by name. Where a box would be reported to the user, ScriptedPrompts stands in, and its
// texts are compared as a list.
class RecordKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One editor goes through all the steps, so each starts from the state the step before it
    // left. That is why browse comes last: its empty hint shows that the text set by startChanging
    // is cleared again.
    void editorShowsEachState()
    {
        QWidget form;
        auto* newButton = namedButton(QStringLiteral("按钮_新建"), RecordEditor::kNewCaption, &form);
        auto* hint = new QLabel(&form);
        RecordEditor editor({newButton, hint});
        QCOMPARE(editor.state(), RecordEditor::State::Browsing);

        const struct {
            void (RecordEditor::*step)();
            RecordEditor::State state;
            const char* caption;
            QString hint;
        } steps[] = {
            {&RecordEditor::startAdding, RecordEditor::State::Adding, "取消", RecordEditor::kAddingHint},
            {&RecordEditor::startChanging, RecordEditor::State::Changing, "新建", RecordEditor::kChangingHint},
            {&RecordEditor::browse, RecordEditor::State::Browsing, "新建", QString()},
        };
        for (const auto& step : steps) {
            (editor.*step.step)();
            QCOMPARE(editor.state(), step.state);
            QCOMPARE(editor.isEditing(), step.state != RecordEditor::State::Browsing);
            QCOMPARE(newButton->text(), QString::fromUtf8(step.caption));
            QCOMPARE(hint->text(), step.hint);
        }

        // A window that shows nothing of the state still keeps it.
        RecordEditor bare(RecordEditor::Look{}, RecordEditor::State::Changing);
        // The look is empty, with neither button nor label, and the start is Changing, so Adding
        // can only come from this call.
        bare.startAdding();
        QCOMPARE(bare.state(), RecordEditor::State::Adding);
    }

    void requiredBoxesInOrder_data()
    {
        QTest::addColumn<QStringList>("texts"); // name, quantity, price, kind ("" = none chosen)
        QTest::addColumn<QString>("message");
        QTest::newRow("all there") << QStringList{"电阻", "3", "1.5", "收入"} << QString();
        QTest::newRow("spaces are no name") << QStringList{"  ", "3", "1.5", "收入"} << "请输入名称！";
        QTest::newRow("a lone minus is no number") << QStringList{"电阻", "-", "1.5", "收入"} << "请输入数量";
        // The same "1.5" stands in the price box, where it passes; only the kind given to add
        // tells the two apart.
        QTest::newRow("a decimal is no whole number") << QStringList{"电阻", "1.5", "1.5", "收入"} << "请输入数量";
        QTest::newRow("a lone point is no price") << QStringList{"电阻", "3", ".", "收入"} << "请输入价格";
        QTest::newRow("nothing chosen") << QStringList{"电阻", "3", "1.5", ""} << "类型不能为空!";
        // All four boxes fail here, yet one message is expected: the check stops at the first.
        QTest::newRow("first missing wins") << QStringList{"", "", "", ""} << "请输入名称！";
    }
    void requiredBoxesInOrder()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        QWidget form;
        auto* name = editableCombo(QStringLiteral("name"), &form);
        auto* quantity = numberBox(QStringLiteral("quantity"), NumberKind::Integer, &form);
        auto* price = numberBox(QStringLiteral("price"), NumberKind::Decimal, &form);
        auto* kind = new QComboBox(&form);
        kind->setObjectName(QStringLiteral("kind"));
        setListItems(kind, {QStringLiteral("收入"), QStringLiteral("支出")});
        form.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check at the end needs this window active first.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));

        name->setEditText(texts[0]);
        // setText does not ask a validator as typing does, so "-" and "1.5" get into the
        // whole-number box and the check itself has to refuse them.
        quantity->setText(texts[1]);
        price->setText(texts[2]);
        // Neither item is empty, so findText gives -1 for "", and index -1 leaves the list with
        // nothing chosen.
        kind->setCurrentIndex(kind->findText(texts[3]));
        RequiredFields required;
        required.add(name, QStringLiteral("请输入名称！"))
            .add(quantity, QStringLiteral("请输入数量"), RequiredFields::Kind::WholeNumber)
            .add(price, QStringLiteral("请输入价格"), RequiredFields::Kind::Decimal)
            .add(kind, QStringLiteral("类型不能为空!"), RequiredFields::Kind::Chosen);
        ScriptedPrompts prompts;
        QCOMPARE(required.check(prompts, &form), message.isEmpty());
        QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(prompts.last().title, QStringLiteral("信息："));
            QWidget* missing = required.firstMissing();
            // The focus may sit on the missing box or on a widget inside it, such as the line edit
            // of an editable combo.
            QVERIFY(missing == QApplication::focusWidget() || missing->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void searchBarValueAndCount()
    {
        QWidget window;
        SearchBar bar(
            {QStringLiteral("组_查找"), QStringLiteral("编_查找"), QStringLiteral("按_查找"), QStringLiteral("页数")},
            {QStringLiteral("配件编号"), QStringLiteral("名称")}, &window);
        bar.setCodeField(0, QStringLiteral("PJ-"));
        QCOMPARE(bar.button()->objectName(), QStringLiteral("按_查找"));
        QCOMPARE(bar.button()->text(), QStringLiteral("开始"));
        // The spy has to exist before the click, as it counts only signals sent after it connects.
        QSignalSpy requested(&bar, &SearchBar::searchRequested);
        bar.button()->click();
        QCOMPARE(requested.count(), 1);

        ScriptedPrompts prompts;
        // An empty box gives no value at all, not an empty string, and prompts once.
        QCOMPARE(bar.searchValue(prompts, &window), std::nullopt);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("搜索条件不能为空！")});

        // The code field is searched by the number after a typed prefix, in half-width; others as typed.
        bar.textBox()->setText(QStringLiteral("ｐｊ－７"));
        // The first field is still chosen, the one with the prefix. Full-width "ｐｊ－７" becomes
        // "pj-7", matches "PJ-" whatever its case, and leaves "7".
        QCOMPARE(bar.searchValue(prompts, &window), QStringLiteral("7"));
        bar.fieldList()->setCurrentIndex(1);
        QCOMPARE(bar.searchValue(prompts, &window), QStringLiteral("ｐｊ－７"));

        bar.showFound(0);
        QCOMPARE(bar.countLabel()->text(), QStringLiteral("没有搜索到相关记录"));
        bar.showFound(12);
        QCOMPARE(bar.countLabel()->text(), QStringLiteral("共搜索到12条记录"));
    }

    void refillListsInStatementOrder_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("listed");
        // A limit of 0 means no limit.
        QTest::newRow("all") << 0 << QStringList{"1", "2", "3", "4", "5"};
        // A limit keeps the end of the list, still in the statement's order: of 1 to 5, the last
        // three are 3, 4, 5.
        QTest::newRow("last three") << 3 << QStringList{"3", "4", "5"};
        QTest::newRow("more than there are") << 9 << QStringList{"1", "2", "3", "4", "5"};
    }
    void refillListsInStatementOrder()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, listed);
        // Declared before the database so that it is destroyed after it: the folder goes only once
        // the database object is gone.
        QTemporaryDir dir;
        ShopDatabase db;
        QString error;
        QVERIFY2(ShopDatabase::create(dir.filePath(QStringLiteral("db.cdb")), QStringLiteral("k"), &error),
                 qPrintable(error));
        QVERIFY(db.open(dir.filePath(QStringLiteral("db.cdb")), QStringLiteral("k")));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(db.write(QStringLiteral("insert into 品牌 values (?)"), {QString::number(i)}));
        RecordCursor rows = db.query(QStringLiteral("select 品牌 from 品牌 order by rowid"));

        DataGrid grid;
        grid.setColumns({QStringLiteral("品牌")});
        grid.setRowCount(4); // rows left from an earlier list go
        // The result is the number of rows listed, not the limit: with limit 9 and five records it
        // is 5.
        QCOMPARE(refillGrid(
                     grid, rows, [&](int row, const RecordCursor& brand) { grid.setText(row, 0, brand.readText(0)); },
                     limit),
                 listed.size());
        QStringList shown;
        // Row 0 is the header, so the records start at row 1 and five of them make a rowCount of
        // 6.
        for (int row = 1; row < grid.rowCount(); ++row)
            shown << grid.text(row, 0);
        QCOMPARE(shown, listed);
    }
};

QTEST_MAIN(RecordKitTest)
#include "tst_recordkit.moc"
