// The appliance and part catalogues: categories and their models against the shop database, the
// category delete that takes its models in one transaction, and what tells the twins apart.
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "masterdata/CatalogWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// What the tests need to know of each twin.
struct Twin {
    // Picks the window class in open(), and states which way the differences in
    // whatTellsTheTwinsApart() must fall: false for appliances, true for parts.
    bool part = false;
    QString mainButton;
    QString objectName;
    QString title;
    QSize size;
    QString header;
    QString duplicateMessage;
    QString addCategoryButton;
    QString newModelButton;
    QString categoryTable;
    QString modelTable;
    QStringList categories;  // as stored, in stored order
    QStringList firstModels; // of the first category, in stored order
};

// The fields are filled by position, so a new field in Twin must be added at the same place here
// and in kParts. The last two lists repeat the rows that kCatalogues inserts, in the same order;
// change one and the other must follow.
const Twin kAppliances{false,
                       QStringLiteral("按钮_家电信息"),
                       QStringLiteral("ApplianceCatalogWindow"),
                       QStringLiteral("家电信息"),
                       QSize(443, 325),
                       QStringLiteral("家电名称"),
                       QStringLiteral("重复数据！添加失败！"),
                       QStringLiteral("超级按钮_增加类别"),
                       QStringLiteral("按钮_元件新增"),
                       QStringLiteral("家电"),
                       QStringLiteral("家电型号"),
                       {QStringLiteral("电视机"), QStringLiteral("冰箱"), QStringLiteral("Air")},
                       {QStringLiteral("TV-2"), QStringLiteral("TV-1")}};

// Differs from the appliances in more than its table names: the window is 3 pixels higher (328
// against 325), and the message for a duplicate puts its words in another order. Keep such
// near-equal texts apart when editing.
const Twin kParts{true,
                  QStringLiteral("按钮_配件信息"),
                  QStringLiteral("PartCatalogWindow"),
                  QStringLiteral("配件信息"),
                  QSize(443, 328),
                  QStringLiteral("配件名称"),
                  QStringLiteral("数据重复！添加失败！"),
                  QStringLiteral("超级按钮_配件增加类别"),
                  QStringLiteral("按钮_元件新增1"),
                  QStringLiteral("配件"),
                  QStringLiteral("型号"),
                  {QStringLiteral("压缩机"), QStringLiteral("电容"), QStringLiteral("Belt")},
                  {QStringLiteral("YS-2"), QStringLiteral("YS-1")}};

// Stored in an order their indexes would not give, and a model filed under a name no category has.
const char* const kCatalogues[] = {
    "insert into 家电 (名称) values ('电视机'), ('冰箱'), ('Air')",
    "insert into 家电型号 (名称, 型号) values ('电视机', 'TV-2'), ('冰箱', 'BX-9'), ('电视机', 'TV-1'), "
    "('空调', 'KT-1')",
    "insert into 配件 (名称) values ('压缩机'), ('电容'), ('Belt')",
    "insert into 型号 (名称, 型号) values ('压缩机', 'YS-2'), ('电容', '100uF'), ('压缩机', 'YS-1')",
};

// Row 0 holds no data, so reading starts at 1. A grid without data rows gives an empty list, which
// the tests compare with QStringList().
QStringList gridColumn(const DataGrid* grid)
{
    QStringList texts;
    for (int row = 1; row < grid->rowCount(); ++row)
        texts << grid->text(row, 0);
    return texts;
}

// Gives the first match from the top, so of two equal texts the upper row is meant. Because the
// search starts at row 1, 0 is free to mean that the text is not listed.
int rowWith(const DataGrid* grid, const QString& text)
{
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->text(row, 0) == text)
            return row;
    return 0;
}

// The row found counts from 1 and clickCell() wants the model's own row, hence toModelRow(). If
// the text is missing nothing is clicked and the result is false, so callers wrap this in QVERIFY.
bool chooseText(DataGrid* grid, const QString& text)
{
    const int row = rowWith(grid, text);
    return row > 0 && clickCell(grid, grid->toModelRow(row));
}

} // namespace

// QTest::addColumn<Twin>() and QFETCH need the type known to Qt's meta system. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace and before the
// first use.
Q_DECLARE_METATYPE(Twin)

class CatalogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Declared after the installation it runs on and before the window that takes a reference to
    // it, so that plain member destruction also goes window, program, installation.
    std::unique_ptr<Program> program_;
    // Created in init() and handed to openTestProgram(); cleanup() does not delete it. Use it only
    // while program_ is alive.
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<CatalogWindow> window_;

    ShopDatabase& db() { return program_->database(); }
    // A failing QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller runs on to its next line.
    void exec(const QString& sql)
    {
        QVERIFY2(db().write(sql), qPrintable(db().errorText() + QStringLiteral(": ") + sql));
    }
    // Reads whatever the first column is called, so a query may select an expression such as 名称 ||
    // '/' || 型号 without giving it an alias.
    QStringList stored(const QString& sql)
    {
        const RecordCursor rows = db().query(sql);
        return rows.columnTexts(rows.columnNames().value(0));
    }
    // Sorting by rowid keeps the order in which the rows went in, so a comparison with
    // twin.categories also notices a category that was deleted and stored again.
    QStringList storedCategories(const Twin& twin)
    {
        return stored(QStringLiteral("select 名称 from %1 order by rowid").arg(twin.categoryTable));
    }
    // Every model as "category/model", in stored order.
    QStringList storedModels(const Twin& twin)
    {
        return stored(QStringLiteral("select 名称 || '/' || 型号 from %1 order by rowid").arg(twin.modelTable));
    }

    // Needs the program_ that init() sets up. The window has no parent and belongs to window_; the
    // pointer returned is valid until window_ is reset or assigned again.
    CatalogWindow* open(const Twin& twin)
    {
        if (twin.part)
            window_ = std::make_unique<PartCatalogWindow>(*program_, nullptr);
        else
            window_ = std::make_unique<ApplianceCatalogWindow>(*program_, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    // Both twins use the object name 配件表格 for their category grid, the appliance window too, so
    // this needs no Twin. The same holds for the model grid below.
    DataGrid* categories() { return child<DataGrid>(window_.get(), QStringLiteral("配件表格")); }
    DataGrid* models() { return child<DataGrid>(window_.get(), QStringLiteral("列_配件型号")); }
    QLineEdit* line(const char* name) { return child<QLineEdit>(window_.get(), QString::fromUtf8(name)); }
    QPushButton* button(const QString& name) { return child<QPushButton>(window_.get(), name); }
    QPushButton* button(const char* name) { return button(QString::fromUtf8(name)); }

    static void addTwins()
    {
        QTest::addColumn<Twin>("twin");
        QTest::newRow("appliances") << kAppliances;
        QTest::newRow("parts") << kParts;
    }

private Q_SLOTS:
    // Qt Test runs the whole set of tests once for each row added here, so every check in this
    // class has to hold for each engine row.
    void initTestCase_data() { addEngineRows(); }

    // Runs before each test and each data row, so changes to the catalogues do not reach the next
    // one. If a check in here fails, Qt Test does not run the test function itself.
    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
        for (const char* sql : kCatalogues)
            exec(QString::fromUtf8(sql));
    }

    void cleanup()
    {
        // The window refers to the program and the program works on the installation, so they are
        // taken down in the reverse order of their creation.
        window_.reset();
        program_.reset();
        inst_.reset();
    }

    void opensFromTheMainWindowInItsOwnLook_data() { addTwins(); }
    void opensFromTheMainWindowInItsOwnLook()
    {
        QFETCH(Twin, twin);
        MainWindow main(*program_);
        main.show();
        ModalDriver driver;
        QString title;
        QSize size;
        QStringList headers;
        QStringList listed;
        int currentRow = 0;
        QStringList captions;
        bool escapeCloses = false;
        // The handler only copies what it sees into the locals above, and the comparisons wait
        // until the window is gone. A failing QCOMPARE in here would return from the lambda alone
        // and leave the modal window open.
        driver.whenModal(twin.objectName, [&](QWidget* window) {
            // These two locals hide the class's categories() and models(), which look in window_.
            // Here the main window created the catalogue and window_ is empty.
            auto* categories = child<DataGrid>(window, QStringLiteral("配件表格"));
            auto* models = child<DataGrid>(window, QStringLiteral("列_配件型号"));
            title = window->windowTitle();
            size = window->size();
            headers = QStringList{categories->headerText(0), models->headerText(0)};
            // The bar marks where one grid ends and the other begins: 电视机, 冰箱, Air, |, TV-2, TV-1.
            // Without it an entry that slipped from one grid to the other could go unnoticed.
            listed = gridColumn(categories) + QStringList{QStringLiteral("|")} + gridColumn(models);
            currentRow = categories->currentShopRow();
            for (const QString& name : {twin.addCategoryButton, twin.newModelButton, QStringLiteral("按钮_关闭")})
                captions << child<QPushButton>(window, name)->text();
            QTest::keyClick(window, Qt::Key_Escape);
            escapeCloses = !window->isVisible();
            // If Esc did not close the window it is closed here, so that the test goes on and
            // fails at escapeCloses instead of waiting on a modal window.
            if (!escapeCloses)
                static_cast<QDialog*>(window)->reject();
        });
        QVERIFY(click(main.findChild<QPushButton*>(twin.mainButton)));
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
        QCOMPARE(title, twin.title);
        QCOMPARE(size, twin.size);
        QCOMPARE(headers, QStringList({twin.header, QStringLiteral("型号")}));
        QCOMPARE(listed, twin.categories + QStringList{QStringLiteral("|")} + twin.firstModels);
        // The first category is current as soon as the window opens, which is why the model column
        // above already lists twin.firstModels.
        QCOMPARE(currentRow, 1);
        QCOMPARE(captions, QStringList({"增加类别", "新建", "关闭(Esc)"}));
        QVERIFY(escapeCloses);
        // With this attribute set Qt deletes a window once it accepts a close. This one is a local
        // variable and must be destroyed by its scope alone.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
    }

    void modelsFollowTheChosenCategory()
    {
        open(kAppliances);
        QVERIFY(chooseText(categories(), QStringLiteral("冰箱")));
        QCOMPARE(gridColumn(models()), QStringList{"BX-9"});
        // Air has no row in the model table, so the grid must become empty rather than go on
        // showing the models of 冰箱.
        QVERIFY(chooseText(categories(), QStringLiteral("Air")));
        QCOMPARE(gridColumn(models()), QStringList());
        QVERIFY(chooseText(categories(), QStringLiteral("电视机")));
        QCOMPARE(gridColumn(models()), kAppliances.firstModels);
    }

    void addingACategory_data()
    {
        QTest::addColumn<Twin>("twin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: added
        QTest::addColumn<QString>("title");
        QTest::newRow("new appliance") << kAppliances << "洗衣机"
                                       << ""
                                       << "";
        // The blanks must arrive in the table as typed. Trimming is used only to decide whether
        // anything was entered at all, as the row with blanks only shows.
        QTest::newRow("blanks around are kept") << kParts << " 皮带 "
                                                << ""
                                                << "";
        QTest::newRow("duplicate appliance") << kAppliances << "冰箱"
                                             << "重复数据！添加失败！"
                                             << "错误";
        QTest::newRow("duplicate part") << kParts << "电容"
                                        << "数据重复！添加失败！"
                                        << "错误";
        QTest::newRow("blanks only") << kParts << "  "
                                     << "请输入类别在添加！"
                                     << "信息：";
        QTest::newRow("empty") << kAppliances << ""
                               << "请输入类别在添加！"
                               << "信息：";
    }

    void addingACategory()
    {
        QFETCH(Twin, twin);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // Taken before the window opens, to prove at the end that adding a category leaves the
        // model table alone, also when the category is refused.
        const QStringList modelsBefore = storedModels(twin);
        open(twin);
        typeInto(line("编_类别"), typed);
        QVERIFY(click(button(twin.addCategoryButton)));
        QStringList expected = twin.categories;
        if (message.isEmpty()) {
            QCOMPARE(prompts_->texts(), QStringList());
            expected << typed;
        } else {
            QCOMPARE(prompts_->texts(), QStringList{message});
            QCOMPARE(prompts_->last().title, title);
        }
        QCOMPARE(storedCategories(twin), expected);
        // Table and grid are held against the same list: an added category comes last in both, and
        // a refused one appears in neither.
        QCOMPARE(gridColumn(categories()), expected);
        QCOMPARE(storedModels(twin), modelsBefore);
        // The category that was current stays current, its models shown.
        QCOMPARE(categories()->currentShopRow(), 1);
        QCOMPARE(gridColumn(models()), twin.firstModels);
        // The focus is checked only where nothing was entered. For 冰箱 and 电容, the duplicates, the
        // test makes no statement about it.
        if (typed.trimmed().isEmpty())
            QCOMPARE(QApplication::focusWidget(), line("编_类别"));
    }

    void deletingACategoryTakesItsModels()
    {
        open(kAppliances);
        // The refusal is used up by the first click. The second one finds no queued answer, and
        // the delete goes ahead.
        prompts_->queueAnswer(false);
        QVERIFY(click(button("超级按钮2")));
        QCOMPARE(storedCategories(kAppliances), kAppliances.categories);

        QVERIFY(click(button("超级按钮2")));
        const PromptRecord question = prompts_->last();
        QCOMPARE(question.kind, PromptRecord::Kind::Ask);
        QCOMPARE(question.text, QStringLiteral("确认要删除吗？这样做将会删除属于这个类别的所有型号！"));
        QCOMPARE(question.title, QStringLiteral("确认删除"));
        QCOMPARE(question.icon, Prompts::Icon::Question);
        // One question for each click and nothing more: a delete that succeeds is not announced.
        QCOMPARE(prompts_->records().size(), 2);
        QCOMPARE(storedCategories(kAppliances), QStringList({"冰箱", "Air"}));
        // TV-2 and TV-1 went with 电视机. KT-1, filed under 空调, which is no category, stays: models
        // go by the name of the deleted category, not because their category is missing.
        QCOMPARE(storedModels(kAppliances), QStringList({"冰箱/BX-9", "空调/KT-1"}));
        // The category now in the deleted one's place is current and its models are shown, so the
        // model buttons act on it.
        QCOMPARE(gridColumn(categories()), QStringList({"冰箱", "Air"}));
        QCOMPARE(categories()->currentShopRow(), 1);
        QCOMPARE(gridColumn(models()), QStringList{"BX-9"});
        QVERIFY(chooseText(models(), QStringLiteral("BX-9")));
        QVERIFY(click(button("按钮_元件删除")));
        QCOMPARE(storedModels(kAppliances), QStringList{"空调/KT-1"});

        // The last category gone, the one before it becomes current.
        QVERIFY(chooseText(categories(), QStringLiteral("Air")));
        QVERIFY(click(button("超级按钮2")));
        QCOMPARE(gridColumn(categories()), QStringList{"冰箱"});
        QCOMPARE(categories()->currentShopRow(), 1);
        // Two questions for 电视机 and one for Air. The delete of model BX-9 in between added none,
        // so models go without a question.
        QCOMPARE(prompts_->records().size(), 3);
    }

    void aFailedModelDeleteKeepsTheCategory()
    {
        // Only the parts' model table refuses deletes; the category table 配件 would still allow
        // one. The test thus shows that a failure at the models also holds back the category.
        QVERIFY(TestDatabase::refuseDeletes(db(), QStringLiteral("型号")));
        open(kParts);
        QVERIFY(chooseText(categories(), QStringLiteral("电容")));
        QVERIFY(click(button("超级按钮2")));
        QCOMPARE(prompts_->texts(),
                 QStringList({"确认要删除吗？这样做将会删除属于这个类别的所有型号！", "删除失败！"}));
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(prompts_->last().icon, Prompts::Icon::Error);
        QCOMPARE(storedCategories(kParts), kParts.categories);
        QCOMPARE(storedModels(kParts), QStringList({"压缩机/YS-2", "电容/100uF", "压缩机/YS-1"}));
        QCOMPARE(gridColumn(categories()), kParts.categories);
        QCOMPARE(categories()->currentShopRow(), 2);
        QCOMPARE(gridColumn(models()), QStringList{"100uF"});
        // A transaction left open would take in whatever the program writes next, so the failed
        // delete has to end its own.
        QVERIFY(!db().inTransaction());
    }

    void addingAndDeletingModels()
    {
        // Empties the category table only. The models stay behind, which lets the 冰箱 added further
        // down find its BX-9 again.
        exec(QStringLiteral("delete from 家电"));
        open(kAppliances);
        QVERIFY(click(button("按钮_元件新增")));
        QVERIFY(click(button("超级按钮2")));
        QVERIFY(click(button("按钮_元件删除")));
        // Each of the three buttons answers with one message as no row is current. The two delete
        // messages differ by a single 的, so do not merge them.
        QCOMPARE(prompts_->texts(),
                 QStringList({"请选择一个类别！", "请选择一个要删除的记录！", "请选择一个要删除记录！"}));
        QCOMPARE(prompts_->records().at(0).title, QStringLiteral("信息："));
        QCOMPARE(prompts_->records().at(1).title, QStringLiteral("错误"));
        QCOMPARE(prompts_->records().at(2).title, QStringLiteral("错误"));

        // In an empty catalogue the first category added becomes current, with the models of its name.
        typeInto(line("编_类别"), QStringLiteral("冰箱"));
        QVERIFY(click(button("超级按钮_增加类别")));
        QCOMPARE(categories()->currentShopRow(), 1);
        QCOMPARE(gridColumn(models()), QStringList{"BX-9"});

        prompts_->clear();
        typeInto(line("编_型号"), QStringLiteral("  "));
        QVERIFY(click(button("按钮_元件新增")));
        QCOMPARE(prompts_->texts(), QStringList{"请输入型号名称！"});
        QCOMPARE(prompts_->last().title, QStringLiteral("错误"));
        QCOMPARE(QApplication::focusWidget(), line("编_型号"));

        typeInto(line("编_型号"), QStringLiteral(" BX-1 "));
        // Return in the model box must add like the button does. The blanks around BX-1 are kept,
        // as they are for categories.
        QTest::keyClick(line("编_型号"), Qt::Key_Return);
        typeInto(line("编_型号"), QStringLiteral("BX-9"));
        QVERIFY(click(button("按钮_元件新增")));
        // Unlike a category, a model may be stored twice under the same name: BX-9 was there
        // already and is listed again at the end.
        QCOMPARE(gridColumn(models()), QStringList({"BX-9", " BX-1 ", "BX-9"}));
        // The one message is still that for the blank name; both adds were silent.
        QCOMPARE(prompts_->texts().size(), 1);

        // Every row of the category holding the model goes; other categories keep theirs.
        QVERIFY(chooseText(models(), QStringLiteral("BX-9")));
        QVERIFY(click(button("按钮_元件删除")));
        QCOMPARE(gridColumn(models()), QStringList{" BX-1 "});
        QCOMPARE(storedModels(kAppliances), QStringList({"电视机/TV-2", "电视机/TV-1", "空调/KT-1", "冰箱/ BX-1 "}));
        QCOMPARE(prompts_->texts().size(), 1);
    }

    void whatTellsTheTwinsApart_data() { addTwins(); }
    void whatTellsTheTwinsApart()
    {
        QFETCH(Twin, twin);
        open(twin);
        QLineEdit* category = line("编_类别");
        QCOMPARE(category->maxLength(), 50);

        // Enter in the category box adds when pressed (appliances) or when released (parts).
        typeInto(category, QStringLiteral("新类"));
        // Press and release are sent separately so that the table can be read between them. After
        // the press 新类 must be stored for the appliances and not yet for the parts.
        QTest::keyPress(category, Qt::Key_Return);
        QCOMPARE(storedCategories(twin).contains(QStringLiteral("新类")), !twin.part);
        QTest::keyRelease(category, Qt::Key_Return);
        // After the release both twins have 新类 exactly once, so the appliance window must not add
        // again here.
        QCOMPARE(storedCategories(twin), twin.categories + QStringList{"新类"});
        QCOMPARE(prompts_->texts(), QStringList());

        // The release of an Enter pressed elsewhere (on a message box) adds nothing.
        typeInto(category, QStringLiteral("又一类"));
        QTest::keyRelease(category, Qt::Key_Return);
        QCOMPARE(storedCategories(twin), twin.categories + QStringList{"新类"});

        // A click in the model box selects its whole text in the parts window only.
        QLineEdit* model = line("编_型号");
        typeInto(model, QStringLiteral("ABC-1"));
        // Clears any selection left over from the typing, so that what is selected afterwards can
        // only come from the click.
        model->deselect();
        QTest::mouseClick(model, Qt::LeftButton, {}, QPoint(4, model->height() / 2));
        QCOMPARE(model->selectedText(), twin.part ? QStringLiteral("ABC-1") : QString());
    }
};

// Supplies main() with the application object the widgets need. The .moc include below it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(CatalogTest)
#include "tst_catalog.moc"
