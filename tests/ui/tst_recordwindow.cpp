// The flow the record windows share, window by window: what focus arriving in the grid, a list filled anew
// and 保存 do to the form, driven the way a person drives them.
#include "accounts/UserAdminWindow.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/UserStore.h"
#include "finance/LedgerWindow.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "masterdata/CustomerWindow.h"
#include "masterdata/EmployeeWindow.h"
#include "masterdata/PartStockWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// One record window as the tests drive it; the names are its controls' objectNames.
struct Kind {
    const char* name;
    std::function<QDialog*(Program&)> open;
    const char* grid;
    const char* newButton;
    const char* typedBox;  // a box of the form an add fills; null where records are edited in a dialog of their own
    const char* numberBox; // the box that names the record the form shows
    QString noRowToDelete; // what 删除 says with no row chosen; empty: it says nothing
    // Fills the list anew as the user does (a filter, a period, a search).
    std::function<void(QDialog*)> reload;
    // Another copy of the program deletes the first record; adds a third (a "?" in it stands for today).
    const char* deleteFirst = nullptr;
    const char* addThird = nullptr;
};

void choose(QDialog* window, const char* filter, const QString& item)
{
    pick(child<QComboBox>(window, QString::fromUtf8(filter)), item);
}

const QList<Kind>& kinds()
{
    static const QList<Kind> all{
        {"customers", [](Program& p) { return new CustomerWindow(p, CustomerWindow::Use::Manage, nullptr); },
         "客户表格", "按钮_新建", "编_姓名", "编_客户编号", QStringLiteral("请选择一条要删除的记录"),
         [](QDialog* w) { choose(w, "组合框_客户显示", QStringLiteral("全部")); },
         "delete from 客户管理 where 客户编号=1", "insert into 客户管理 (客户编号, 姓名) values (3, '客户三')"},
        {"employees", [](Program& p) { return new EmployeeWindow(p, nullptr); }, "员工表格", "按钮_新建", "编_姓名",
         "编_员工编号", QStringLiteral("请选择一条要删除的记录"),
         [](QDialog* w) {
             choose(w, "组_员工查找", QStringLiteral("姓名"));
             typeInto(child<QLineEdit>(w, QStringLiteral("编_员工查找")), QStringLiteral("员工"));
             click(child<QPushButton>(w, QStringLiteral("按_员工查找")));
         },
         "delete from 员工管理 where 员工编号=1", "insert into 员工管理 (员工编号, 姓名) values (3, '员工三')"},
        {"parts stock", [](Program& p) { return new PartStockWindow(p, ListRequest{}, nullptr, nullptr); }, "配件表格",
         "按钮_新建", "组_名称", "编_配件编号", QStringLiteral("请选择一条要删除的记录"),
         [](QDialog* w) {
             choose(w, "组_配件查找", QStringLiteral("型号"));
             typeInto(child<QLineEdit>(w, QStringLiteral("编_配件查找")), QStringLiteral("M"));
             click(child<QPushButton>(w, QStringLiteral("按_配件查找")));
         },
         "delete from 配件管理 where 配件编号=1",
         "insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价) values (3, '开关', 'M3', 1, 5, 2, "
         "3)"},
        {"ledger", [](Program& p) { return new LedgerWindow(p, ListRequest{}, nullptr); }, "高级表格1", "按钮_增加",
         "编辑框_备注", "编辑框_单据编号", QString(),
         [](QDialog* w) { click(child<QRadioButton>(w, QStringLiteral("本月"))); },
         "delete from 日常收支 where 单据编号='凭证一'",
         "insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额) "
         "values ('凭证三', ?, 0, '赵', 7)"},
        {"users",
         [](Program& p) { return new UserAdminWindow(p, nullptr); },
         "用户表格",
         "按钮_新建",
         nullptr,
         nullptr,
         QStringLiteral("请选择一个要删除的项目！"),
         {}},
    };
    return all;
}

const Kind& kindNamed(const QString& name)
{
    for (const Kind& kind : kinds())
        if (name == QString::fromUtf8(kind.name))
            return kind;
    return kinds().first();
}

// A signed-in program on a fresh installation, speaking through scripted prompts.
struct Shop {
    TestInstallation installation;
    ScriptedPrompts* prompts = new ScriptedPrompts;
    std::unique_ptr<Program> program = openTestProgram(installation, prompts);
};

} // namespace

class RecordWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Shop> shop_;
    std::unique_ptr<QDialog> window_;

    ShopDatabase& db() { return shop_->program->database(); }
    ScriptedPrompts& prompts() { return *shop_->prompts; }

    // Two records of every kind, the ledger's dated this month.
    void storeTwoOfEach()
    {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        const char* rows[] = {
            "insert into 客户管理 (客户编号, 姓名) values (1, '客户一'), (2, '客户二')",
            "insert into 员工管理 (员工编号, 姓名) values (1, '员工一'), (2, '员工二')",
            "insert into 配件管理 (配件编号, 名称, 型号, 警戒线, 数量, 进货价, 销售价) "
            "values (1, '电容', 'M1', 1, 5, 2, 3), (2, '电阻', 'M2', 1, 5, 2, 3)",
        };
        for (const char* sql : rows)
            QVERIFY(db().write(QString::fromUtf8(sql)));
        QVERIFY(db().write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额) "
                                          "values ('凭证一', ?, 0, '王', 10), ('凭证二', ?, 1, '李', 5)"),
                           {today, today}));
        QVERIFY(shop_->program->stores()
                    .store(UserStore::kAlias)
                    ->addRecord({QStringLiteral("小王"), PasswordHash::hash(QStringLiteral("pw")),
                                 QStringLiteral("超级用户")}));
        QVariantList scheme{QStringLiteral("收银")};
        for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
            scheme << true;
        QVERIFY(shop_->program->stores().store(PermissionStore::kAlias)->addRecord(scheme));
    }

    QDialog* open(const Kind& kind)
    {
        window_.reset(kind.open(*shop_->program));
        showActive(window_.get());
        return window_.get();
    }
    DataGrid* grid(const Kind& kind) { return child<DataGrid>(window_.get(), QString::fromUtf8(kind.grid)); }
    QLineEdit* numberBox(const Kind& kind)
    {
        return child<QLineEdit>(window_.get(), QString::fromUtf8(kind.numberBox));
    }
    QWidget* box(const char* name) { return child<QWidget>(window_.get(), QString::fromUtf8(name)); }
    static QString textOf(QWidget* box)
    {
        if (auto* combo = qobject_cast<QComboBox*>(box))
            return combo->currentText();
        auto* line = qobject_cast<QLineEdit*>(box);
        return line ? line->text() : QString();
    }
    // The form names the record of the current row, or none when no row is current.
    QString formAgainstList(const Kind& kind)
    {
        const QString shown = numberBox(kind)->text();
        DataGrid* list = grid(kind);
        const QString listed = list->hasCurrentDataRow() ? list->text(list->currentShopRow(), 0) : QString();
        return shown == listed ? QStringLiteral("ok")
                               : QStringLiteral("form shows \"%1\", row \"%2\"").arg(shown, listed);
    }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        shop_ = std::make_unique<Shop>();
        QVERIFY(shop_->program);
        storeTwoOfEach();
    }

    void cleanup()
    {
        window_.reset();
        shop_.reset();
    }

    void focusInTheGridChoosesNoRow_data()
    {
        QTest::addColumn<QString>("kind");
        for (const Kind& kind : kinds())
            QTest::newRow(kind.name) << QString::fromUtf8(kind.name);
    }
    // Tab into the grid during an add: no row becomes current, so the add goes on with what was typed
    // and 删除 finds nothing chosen.
    void focusInTheGridChoosesNoRow()
    {
        QFETCH(QString, kind);
        const Kind& k = kindNamed(kind);
        open(k);
        if (k.typedBox) {
            click(child<QPushButton>(window_.get(), QString::fromUtf8(k.newButton)));
            typeInto(box(k.typedBox), QStringLiteral("正在输入"));
        }
        grid(k)->setFocus(Qt::TabFocusReason);
        QVERIFY(grid(k)->hasFocus());
        QVERIFY(!grid(k)->hasCurrentDataRow());
        if (k.typedBox)
            QCOMPARE(textOf(box(k.typedBox)), QStringLiteral("正在输入"));
        prompts().clear();
        click(child<QPushButton>(window_.get(), QStringLiteral("按钮_删除")));
        QCOMPARE(prompts().texts(), k.noRowToDelete.isEmpty() ? QStringList() : QStringList{k.noRowToDelete});
        if (k.typedBox)
            QCOMPARE(textOf(box(k.typedBox)), QStringLiteral("正在输入"));
    }

    void noVanishedRecordStaysShown_data()
    {
        QTest::addColumn<QString>("kind");
        for (const Kind& kind : kinds())
            if (kind.reload)
                QTest::newRow(kind.name) << QString::fromUtf8(kind.name);
    }
    // Deleting shows the row that takes the deleted one's place, or nothing; a record another copy of the
    // program deleted leaves the form at the next fill of the list.
    void noVanishedRecordStaysShown()
    {
        QFETCH(QString, kind);
        const Kind& k = kindNamed(kind);
        open(k);
        DataGrid* list = grid(k);
        const auto press = [this](const char* button) {
            click(child<QPushButton>(window_.get(), QString::fromUtf8(button)));
        };
        QCOMPARE(list->dataRowCount(), 2);
        QVERIFY(clickCell(list, 1, 0));
        QCOMPARE(numberBox(k)->text(), list->text(list->toShopRow(1), 0));
        press("按钮_删除");
        QCOMPARE(list->dataRowCount(), 1);
        QCOMPARE(formAgainstList(k), QStringLiteral("ok"));
        QVERIFY(!numberBox(k)->text().isEmpty());

        QVERIFY(db().write(QString::fromUtf8(k.deleteFirst)));
        k.reload(window_.get());
        QCOMPARE(list->dataRowCount(), 0);
        QCOMPARE(numberBox(k)->text(), QString());

        // The last row deleted: nothing takes its place.
        const QString addThird = QString::fromUtf8(k.addThird);
        QVERIFY(db().write(addThird, addThird.contains(u'?')
                                         ? QVariantList{QDateTime(QDate::currentDate(), QTime(0, 0))}
                                         : QVariantList{}));
        k.reload(window_.get());
        QVERIFY(clickCell(list, 0, 0));
        QVERIFY(!numberBox(k)->text().isEmpty());
        press("按钮_删除");
        QCOMPARE(list->dataRowCount(), 0);
        QCOMPARE(numberBox(k)->text(), QString());
        k.reload(window_.get());
        QCOMPARE(numberBox(k)->text(), QString());
    }

    void saveChecksInItsOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("browsing");
        QTest::addColumn<QStringList>("adding");
        // Customers name a missing name before they look at the state; the others save nothing while
        // browsing. The ledger never browses: it opens in its entry mode, new at first.
        QTest::newRow("customers") << "customers" << QStringList{"请输入姓名！"} << QStringList{"请输入姓名！"};
        QTest::newRow("employees") << "employees" << QStringList{} << QStringList{"请输入姓名！"};
        QTest::newRow("parts stock") << "parts stock" << QStringList{} << QStringList{"请输入名称！"};
        // 新建 offers a voucher number, so the amount is the first box missing then.
        QTest::newRow("ledger") << "ledger" << QStringList{"单据编号不能为空!"} << QStringList{"收入金额不能为空!"};
    }
    void saveChecksInItsOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, browsing);
        QFETCH(QStringList, adding);
        const Kind& k = kindNamed(kind);
        const QString saveButton =
            kind == QStringLiteral("ledger") ? QStringLiteral("按钮_增加1") : QStringLiteral("按钮_保存");
        open(k);
        prompts().clear();
        click(child<QPushButton>(window_.get(), saveButton));
        QCOMPARE(prompts().texts(), browsing);
        prompts().clear();
        click(child<QPushButton>(window_.get(), QString::fromUtf8(k.newButton)));
        click(child<QPushButton>(window_.get(), saveButton));
        QCOMPARE(prompts().texts(), adding);
        QCOMPARE(db().query(QStringLiteral("select (select count(*) from 客户管理) + (select count(*) from 员工管理) + "
                                           "(select count(*) from 配件管理) + (select count(*) from 日常收支)"))
                     .readFirstColumn(),
                 QStringLiteral("8"));
    }
};

QTEST_MAIN(RecordWindowTest)
#include "tst_recordwindow.moc"
