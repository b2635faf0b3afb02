// Types a table of hostile texts into the edit and search boxes of the shop's windows and checks that each
// text is either stored as typed (read back through the data layer or the store it goes to) or refused with a
// message that changes nothing, and that no window crashes or opens something nobody answers.
#include "accounts/SchemeEditWindow.h"
#include "accounts/UserEditWindow.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ShopDatabase.h"
#include "data/SoftSettings.h"
#include "data/UserStore.h"
#include "finance/LedgerWindow.h"
#include "jobs/FollowUpWindow.h"
#include "jobs/IntakeWindow.h"
#include "jobs/RepairWindow.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "masterdata/BasicInfoWindow.h"
#include "masterdata/CatalogWindow.h"
#include "masterdata/CustomerWindow.h"
#include "masterdata/EmployeeWindow.h"
#include "masterdata/PartStockWindow.h"
#include "masterdata/RestockWindow.h"
#include "settings/SettingsWindow.h"
#include "shell/LoginWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The name is plain ASCII for the log; the text is a QString because one of them holds a NUL, at
// which a C string would end.
struct Hostile {
    const char* name;
    QString text;
};

// Ten characters a round for a thousand rounds, so the result is exactly 10000 long.
QString longText()
{
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    return text;
}

// Built once and shared by the edit, cell and search tests. Apart from the long text they all stay
// below the 64 units up to which enter() uses the keyboard.
const QList<Hostile>& hostileTexts()
{
    static const QList<Hostile> texts{
        {"apostrophe", QStringLiteral("O'Neil's")},
        {"double quotes", QStringLiteral("\"老王\"")},
        {"typographic quotes", QStringLiteral("’“引号”‘")},
        {"sql drop", QStringLiteral("'; drop table 维修业务; --")},
        {"sql or", QStringLiteral("1 or 1=1")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"backslash", QStringLiteral("C:\\目录\\")},
        {"10000 characters", longText()},
        {"NUL", QStringLiteral("前") + QChar(0) + QStringLiteral("后")},
        {"tab", QStringLiteral("前\t后")},
        {"CR LF", QStringLiteral("前\r\n后")},
        {"escape", QStringLiteral("前\x1b[31m后")},
        {"DEL", QStringLiteral("前\x7f后")},
        {"emoji", QStringLiteral("😀")},
        {"outside the BMP", QStringLiteral("𠀀")},
        {"combining marks", QStringLiteral("e\u0301\u0308")},
        {"bold markup", QStringLiteral("<b>x</b>")},
        {"entity", QStringLiteral("&amp;")},
        {"image markup", QStringLiteral("<img src=x>")},
    };
    return texts;
}

// Makes a text fit for a message: the first 40 units, with control characters written out, so a
// tab reads \x09 and an escape \x1b. A longer text ends with its full length, as in …(10000).
QString visible(const QString& text)
{
    QString shown;
    for (const QChar c : text.left(40))
        shown += c.unicode() < 0x20 || c.unicode() == 0x7f
                     ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
                     : QString(c);
    return text.size() > 40 ? shown + QStringLiteral("…(%1)").arg(text.size()) : shown;
}

// Types as a person would; a long text comes the way an input method commits (or a paste lands), in one go.
void enter(QWidget* box, const QString& text)
{
    if (text.size() <= 64) {
        typeInto(box, text);
        return;
    }
    typeInto(box, QString());
    // A combo box keeps its text in its line edit, so the commit has to go there. The combo must
    // be editable, since lineEdit() is null otherwise and the event needs a receiver.
    QWidget* target = box;
    if (auto* combo = qobject_cast<QComboBox*>(box))
        target = combo->lineEdit();
    // sendEvent() delivers at once, so boxText() can be called right afterwards without waiting.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

// Reads back what the box really holds after typing, which is what the window will save. Another
// kind of widget gives an empty string, which the callers then see as a difference from the typed
// text.
QString boxText(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->toPlainText();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return {};
}

// What may legitimately change the text on the way in: a validator, a visible length limit, or (in a note
// of several lines) each CR or LF becoming a line break of the box's own.
QString howLimited(QWidget* box, const QString& typed, const QString& shown)
{
    // For a combo box the limits sit on its line edit as well, so that is the one examined.
    QLineEdit* line = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        line = combo->lineEdit();
    // A validator is accepted as the reason without comparing the texts, because it may reject
    // characters anywhere in them.
    if (line && line->validator())
        return QStringLiteral("validator");
    // A length limit excuses nothing but a clean cut: with a limit of 50 the box must show exactly
    // the first 50 units of the 10000 typed.
    if (line && line->maxLength() < typed.size() && shown == typed.left(line->maxLength()))
        return QStringLiteral("maxLength %1").arg(line->maxLength());
    if (qobject_cast<QPlainTextEdit*>(box)) {
        // CR and LF each become a break, so 前\r\n后 has to show as two line breaks between the
        // characters, not one.
        QString asLines = typed;
        asLines.replace(u'\r', u'\n');
        if (shown == asLines)
            return QStringLiteral("line breaks");
    }
    // Empty means no excuse was found; the caller reports a fault if the box differs from what was
    // typed.
    return {};
}

// This and trimmed() are the rules an EditCase can name for what a window does to a text before
// storing it.
QString asTyped(const QString& text) { return text; }
QString trimmed(const QString& text) { return text.trimmed(); }

} // namespace

// One shop for a whole row of the sweep, with the window under test and what it said.
class Shop {
public:
    Shop()
    {
        prompts = new ScriptedPrompts;
        program = openTestProgram(installation, prompts);
    }
    // The window works on *program and so goes first. The installation is the first member and is
    // therefore destroyed after both, when its folder is no longer in use.
    ~Shop()
    {
        window.reset();
        program.reset();
    }

    ShopDatabase& db() { return program->database(); }
    // For preparing data: a failed statement fails the test with the engine's message and the SQL,
    // so callers need not check a result.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        if (!db().write(sql, values))
            failTest(QStringLiteral("%1: %2").arg(db().errorText(), sql));
    }
    // The first column of every row as text, in whatever order the query gives. Callers compare
    // such lists as a whole or through added(), so rows left by earlier texts do no harm.
    QStringList column(const QString& sql)
    {
        QStringList values;
        RecordCursor rows = db().query(sql);
        for (rows.moveFirst(); !rows.isEOF(); rows.moveNext())
            values << rows.value(0).toString();
        return values;
    }

    // Destroys the previous window before building the next, so two never exist side by side and
    // get() searches the new one. The program is passed first and the extra arguments after it.
    // The returned pointer is borrowed and ends with the next show() or reset.
    template <class W, class... Extra> W* show(Extra&&... extra)
    {
        window.reset();
        auto* opened = new W(*program, std::forward<Extra>(extra)...);
        window.reset(opened);
        showActive(opened);
        return opened;
    }
    // Looks inside window, not inside under, so a box of the stock window beneath the restock
    // window is out of its reach.
    template <class T = QWidget> T* get(const QString& name) { return child<T>(window.get(), name); }
    void press(const QString& button) { click(get<QAbstractButton>(button)); }
    void type(const QString& box, const QString& text) { typeInto(get(box), text); }
    // Gives a field a valid value unless it is the one under test. That box is left to the hostile
    // text, so a refusal can be put down to it alone.
    void typeUnless(const QString& box, const QString& text, const QString& underTest)
    {
        if (box != underTest)
            type(box, text);
    }

    // Declared first so that it is destroyed last.
    TestInstallation installation;
    std::unique_ptr<Program> program;
    ScriptedPrompts* prompts = nullptr;
    // What show() opened or an opener put here; to be reset before under, since the restock window
    // is built on the stock window held there.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QWidget> under; // a window the one under test needs beneath it
    int serial = 0;                 // keeps the other fields of successive saves apart
    QString lastShown;              // what the box held at the save
};

namespace {

// One edit box: how to get its window ready, how to save, and every value it can reach as the data holds it.
struct EditCase {
    // Together with box this names the test row and is the key by which listedTexts() finds the
    // grid to check.
    const char* window;
    const char* box;
    QStringList saidWhenSaved; // empty: the window saves without a word
    // Receives the name of the box under test so that it can fill in the others and leave that one
    // alone. It runs once for each text, so whatever it seeds must bear being called again.
    std::function<void(Shop&, const QString& box)> open;
    std::function<void(Shop&)> save;
    // Called before and after the save. It may return values of earlier saves too, because the
    // test judges the difference.
    std::function<QStringList(Shop&)> stored;
    QString (*rule)(const QString&) = asTyped; // what the window makes of the text before storing it
    bool number = false;                       // a number box: what it stores is a number, not the text
};

// The statement is copied into the closure, which lives on in the static table and is run anew at
// every call.
std::function<QStringList(Shop&)> columnOf(const char* sql)
{
    const QString statement = QString::fromUtf8(sql);
    return [statement](Shop& shop) { return shop.column(statement); };
}

std::function<void(Shop&)> pressing(const char* button)
{
    const QString name = QString::fromUtf8(button);
    return [name](Shop& shop) { shop.press(name); };
}

// The customer's name is filled in for the other boxes, so that a missing name cannot be what the
// window objects to.
void openCustomer(Shop& shop, const QString& box)
{
    shop.show<CustomerWindow>(CustomerWindow::Use::Manage, nullptr);
    shop.press(QStringLiteral("按钮_新建"));
    shop.typeUnless(QStringLiteral("编_姓名"), QStringLiteral("张三"), box);
}

void openEmployee(Shop& shop, const QString& box)
{
    shop.show<EmployeeWindow>(nullptr);
    shop.press(QStringLiteral("按钮_新建"));
    shop.typeUnless(QStringLiteral("编_姓名"), QStringLiteral("王五"), box);
}

void openBasicInfo(Shop& shop, const QString&)
{
    shop.show<BasicInfoWindow>(BasicInfoRequest{BasicInfoRequest::kBrandsCategory}, nullptr);
}

template <class Twin> void openCatalog(Shop& shop, const QString& box)
{
    // A table name cannot be a bound value, so it is chosen here by the window's type and put into
    // the SQL text.
    const char* categoryTable = std::is_same_v<Twin, PartCatalogWindow> ? "配件" : "家电";
    // A model is added below a chosen category. For the model box one is therefore stored before
    // the window opens and loads its list, and a later call finds it there and adds no second.
    if (box == QStringLiteral("编_型号") &&
        shop.column(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(categoryTable))).value(0) ==
            QStringLiteral("0"))
        shop.exec(QStringLiteral("insert into %1 (名称) values ('冰箱')").arg(QString::fromUtf8(categoryTable)));
    shop.show<Twin>(nullptr);
    // Chooses the first category, under which the button will add the model.
    if (box == QStringLiteral("编_型号"))
        clickCell(shop.get<DataGrid>(QStringLiteral("配件表格")), 0, 0);
}

// The count keeps this repeatable: the openers call it for every text, but 张三 is inserted once.
void seedEmployee(Shop& shop)
{
    if (shop.column(QStringLiteral("select count(*) from 员工管理 where 姓名='张三'")).value(0) == QStringLiteral("0"))
        shop.exec(QStringLiteral("insert into 员工管理 (员工编号, 姓名) values (901, '张三')"));
}

void openPartStock(Shop& shop, const QString& box)
{
    seedEmployee(shop);
    shop.show<PartStockWindow>(ListRequest{}, nullptr, nullptr);
    shop.press(QStringLiteral("按钮_新建"));
    // Each opening gets its own model, M-1, M-2 and so on, so that the parts saved for successive
    // texts differ even where the name is the same.
    ++shop.serial;
    const std::pair<const char*, QString> others[] = {
        {"组_名称", QStringLiteral("电容")},   {"组_型号", QStringLiteral("M-%1").arg(shop.serial)},
        {"编_数量", QStringLiteral("3")},      {"编_销售价", QStringLiteral("20")},
        {"编_进货价", QStringLiteral("12.5")}, {"编_警戒线", QStringLiteral("2")},
        {"组_操作员", QStringLiteral("张三")},
    };
    // Of the seven fields, six are filled when one of them is under test. The supplier box is not
    // in the list and stays empty for the other cases.
    for (const auto& [name, text] : others)
        shop.typeUnless(QString::fromUtf8(name), text, box);
}

// Builds two windows: the stock list with its first part chosen, and the restock window on top of
// it. The part is stored once, with number 1 and a quantity of 10, and successive restocks go to
// that same part.
void openRestock(Shop& shop, const QString& box)
{
    seedEmployee(shop);
    if (shop.column(QStringLiteral("select count(*) from 配件管理")).value(0) == QStringLiteral("0"))
        shop.exec(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) "
                                 "values (1,'电阻','1K',1,10,2,3)"));
    // The restock window of the round before must go before the stock window it was built on is
    // replaced below.
    shop.window.reset();
    auto stock = std::make_unique<PartStockWindow>(*shop.program, ListRequest{}, nullptr, nullptr);
    showActive(stock.get());
    clickCell(child<DataGrid>(stock.get(), QStringLiteral("配件表格")), 0, 0);
    // What the stock window's 续货 hands over for the part chosen.
    auto* restock = new RestockWindow(*shop.program, {{1, QStringLiteral("2")}, 1}, stock.get());
    // Moving the unique_ptr leaves the window where it is, so the pointer given to the restock
    // window stays good.
    shop.under = std::move(stock);
    shop.window.reset(restock);
    showActive(restock);
    // Chosen from the list when it is not under test; 张三 is there because seedEmployee() stored
    // him before the windows opened.
    if (box != QStringLiteral("组_操作员"))
        pick(shop.get<QComboBox>(QStringLiteral("组_操作员")), QStringLiteral("张三"));
    shop.typeUnless(QStringLiteral("编辑框1"), QStringLiteral("5"), box);
}

// Name, machine and technician are filled in as the minimum around the box under test; the
// remaining boxes keep what the window gives them.
void openIntake(Shop& shop, const QString& box)
{
    shop.show<IntakeWindow>(IntakeRequest::newJob(), nullptr);
    shop.typeUnless(QStringLiteral("编_姓名"), QStringLiteral("张三"), box);
    shop.typeUnless(QStringLiteral("组_机器"), QStringLiteral("冰箱"), box);
    shop.typeUnless(QStringLiteral("组_技术员"), QStringLiteral("李师傅"), box);
}

// Stores job 1 once. The repair and follow-up windows work on this one job, so each text
// overwrites the one before instead of adding a row. The date is bound as a value, which spares it
// any formatting.
void seedJob(Shop& shop)
{
    if (shop.column(QStringLiteral("select count(*) from 维修业务 where 业务编号=1")).value(0) == QStringLiteral("0"))
        shop.exec(QStringLiteral("insert into 维修业务 (业务编号,接修类型,接修日期,客户名称,维修人员,维修状态) "
                                 "values (1,'来店',?,'张三','李师傅',0)"),
                  {QDateTime::currentDateTime()});
}

void openRepairDetail(Shop& shop, const QString& box)
{
    seedJob(shop);
    shop.show<RepairWindow>(ListRequest{}, nullptr);
    // The job seeded above is the one in the first row; choosing it comes before the fee boxes are
    // filled.
    clickCell(shop.get<DataGrid>(QStringLiteral("检修表格")), 0, 0);
    shop.typeUnless(QStringLiteral("编_维修费"), QStringLiteral("10"), box);
    shop.typeUnless(QStringLiteral("编_服务费"), QStringLiteral("5"), box);
}

void openFollowUp(Shop& shop, const QString& box)
{
    seedJob(shop);
    // The number has to match the job that seedJob() stores.
    shop.show<FollowUpWindow>(qint64(1), nullptr);
    shop.typeUnless(QStringLiteral("组_回访形式"), QStringLiteral("电话"), box);
    shop.typeUnless(QStringLiteral("组_回访人"), QStringLiteral("张三"), box);
    shop.typeUnless(QStringLiteral("组_回访结果"), QStringLiteral("满意"), box);
}

void openLedger(Shop& shop, const QString& box)
{
    shop.show<LedgerWindow>(ListRequest{}, nullptr);
    // The button opens a new entry, so it is pressed before any box is filled.
    shop.press(QStringLiteral("按钮_增加"));
    shop.typeUnless(QStringLiteral("组合框_客户"), QStringLiteral("王"), box);
    pick(shop.get<QComboBox>(QStringLiteral("组合框_类型")), QStringLiteral("收入"));
    shop.typeUnless(QStringLiteral("编辑框_金额"), QStringLiteral("5"), box);
}

void openUserEditor(Shop& shop, const QString& box)
{
    shop.show<UserEditWindow>(UserEditRequest{}, nullptr);
    // A new name for every account, 新用户1, 新用户2 and so on, so that a password under test is not
    // refused because of a name already taken. The serial moves on even when the name box itself
    // is skipped.
    shop.typeUnless(QStringLiteral("编辑框_用户名"), QStringLiteral("新用户%1").arg(++shop.serial), box);
    shop.typeUnless(QStringLiteral("编辑框_密码"), QStringLiteral("pw"), box);
    pick(shop.get<QComboBox>(QStringLiteral("组合框_权限")), QStringLiteral("超级用户"));
}

// A closed store gives a marker instead of an empty list. If it is closed both before and after
// the save, added() cancels the marker out and the case fails as storing nothing.
QStringList storeTexts(Shop& shop, const QString& alias, const QString& field)
{
    RecordStore* store = shop.program->stores().store(alias);
    return store ? store->texts(field) : QStringList{QStringLiteral("(store closed)")};
}

// The typed password once for the newest account it opens, so the new account's password shows up as new.
QStringList newestPasswordMatches(Shop& shop)
{
    // A hash cannot be compared with a typed text, so the last one in the store is checked against
    // lastShown. That is empty for the reading before the save and holds the typed password for
    // the one after, which makes the match count as a new value.
    const QStringList hashes = storeTexts(shop, UserStore::kAlias, UserStore::kPassword);
    if (hashes.isEmpty() || !PasswordHash::verify(shop.lastShown, hashes.last()))
        return {};
    return {shop.lastShown};
}

void openSchemeEditor(Shop& shop, const QString&) { shop.show<SchemeEditWindow>(SchemeEditRequest{}, nullptr); }

void openSettings(Shop& shop, const QString&) { shop.show<SettingsWindow>(nullptr); }

// Takes the getter as a member pointer and builds a new SoftSettings at each call, so the reading
// after the save does not come from an object filled before it.
std::function<QStringList(Shop&)> setting(QString (SoftSettings::*value)() const)
{
    return [value](Shop& shop) { return QStringList{(SoftSettings(shop.program->folder().root()).*value)()}; };
}

// Built by hand, in the same order as in Shop::show(): the old window goes before the new one is
// made.
void openLogin(Shop& shop, const QString& box)
{
    shop.window.reset();
    auto* login = new LoginWindow(*shop.program);
    shop.window.reset(login);
    showActive(login);
    // The other box right, so the hostile text alone decides.
    shop.typeUnless(QStringLiteral("组合框_用户名"), QStringLiteral("admin"), box);
    shop.typeUnless(QStringLiteral("编辑框_密码"), TestInstallation::kAdminPassword, box);
}

using Opener = void (*)(Shop&, const QString& box);
using Reader = std::function<QStringList(Shop&)>;

// A box whose text goes to a column of the shop database.
EditCase edit(const char* window, const char* box, const QStringList& said, Opener open, const char* button,
              const char* sql, QString (*rule)(const QString&) = asTyped)
{
    // A null rule marks a number box. It is turned into the number flag here and replaced by
    // asTyped, so the stored function pointer is not null when the test calls it.
    return {window, box, said, open, pressing(button), columnOf(sql), rule ? rule : asTyped, rule == nullptr};
}
// A box whose text goes to a store or a file.
EditCase edit(const char* window, const char* box, const QStringList& said, Opener open, const char* button,
              Reader stored, QString (*rule)(const QString&) = asTyped)
{
    // Takes the rule as it comes and never marks a number, so kNumber must not be passed to this
    // overload.
    return {window, box, said, open, pressing(button), std::move(stored), rule, false};
}
// A number box: its text is refused or becomes a number, so only "saved or refused" is checked.
constexpr QString (*kNumber)(const QString&) = nullptr;

// These are compared as whole texts. If a window changes its wording by one character, its
// successful saves count as refusals and then fail because the data changed.
const QStringList kCustomerSaved{QStringLiteral("客户资料添加成功！")};
const QStringList kEmployeeSaved{QStringLiteral("员工资料添加成功！")};
const QStringList kPartSaved{QStringLiteral("配件资料添加成功！")};
const QStringList kRestocked{QStringLiteral("续货成功！")};
const QStringList kJobSaved{QStringLiteral("登记成功！")};
const QStringList kLedgerSaved{QStringLiteral("添加成功")};
const QStringList kSettingsSaved{QStringLiteral("软件信息保存成功")};
const QStringList kSchemeSaved{QStringLiteral("增加成功！")};
const QStringList kSilent{};                                // saves without a word
// No window says this text, so any message counts as a refusal and silence becomes a fault.
const QStringList kNeverSaves{QStringLiteral("(nothing)")}; // every outcome must be a message

Reader storeField(const QString& alias, const QString& field)
{
    return [alias, field](Shop& shop) { return storeTexts(shop, alias, field); };
}

// The test rows carry an index into this list rather than the case itself, so the order may change
// freely but the list must stay the same during a run.
const std::vector<EditCase>& editCases()
{
    // Box and column do not always share a name: the intake box 编_备注 goes to 序列号, while the
    // follow-up's 编_备注 goes to 备注, and the operator of a restock is read from 员工 in the ledger
    // table. Check the SQL, not the label, when adding a line.
    static const std::vector<EditCase> cases{
        edit("customers", "编_姓名", kCustomerSaved, openCustomer, "按钮_保存", "select 姓名 from 客户管理", trimmed),
        edit("customers", "编_电话", kCustomerSaved, openCustomer, "按钮_保存", "select 电话 from 客户管理"),
        edit("customers", "编_手机", kCustomerSaved, openCustomer, "按钮_保存", "select 手机 from 客户管理"),
        edit("customers", "编_电子邮件", kCustomerSaved, openCustomer, "按钮_保存", "select 电子邮件 from 客户管理"),
        edit("customers", "编_地址", kCustomerSaved, openCustomer, "按钮_保存", "select 地址 from 客户管理"),
        edit("customers", "编_备注", kCustomerSaved, openCustomer, "按钮_保存", "select 备注 from 客户管理"),

        edit("employees", "编_姓名", kEmployeeSaved, openEmployee, "按钮_保存", "select 姓名 from 员工管理", trimmed),
        edit("employees", "编_年龄", kEmployeeSaved, openEmployee, "按钮_保存", "select 年龄 from 员工管理", kNumber),
        edit("employees", "编_电话", kEmployeeSaved, openEmployee, "按钮_保存", "select 电话 from 员工管理"),
        edit("employees", "编_电子邮件", kEmployeeSaved, openEmployee, "按钮_保存", "select 电子邮件 from 员工管理"),
        edit("employees", "编_身份证", kEmployeeSaved, openEmployee, "按钮_保存", "select 身份证 from 员工管理"),
        edit("employees", "编_地址", kEmployeeSaved, openEmployee, "按钮_保存", "select 地址 from 员工管理"),
        edit("employees", "编_备注", kEmployeeSaved, openEmployee, "按钮_保存", "select 备注 from 员工管理"),

        edit("basic lists", "编_内容", kSilent, openBasicInfo, "按钮_增加", "select 品牌 from 品牌"),
        edit("appliance catalogue", "编_类别", kSilent, openCatalog<ApplianceCatalogWindow>, "超级按钮_增加类别",
             "select 名称 from 家电"),
        edit("appliance catalogue", "编_型号", kSilent, openCatalog<ApplianceCatalogWindow>, "按钮_元件新增",
             "select 型号 from 家电型号"),
        edit("part catalogue", "编_类别", kSilent, openCatalog<PartCatalogWindow>, "超级按钮_配件增加类别",
             "select 名称 from 配件"),
        edit("part catalogue", "编_型号", kSilent, openCatalog<PartCatalogWindow>, "按钮_元件新增1",
             "select 型号 from 型号"),

        edit("parts stock", "组_名称", kPartSaved, openPartStock, "按钮_保存", "select 名称 from 配件管理"),
        edit("parts stock", "组_型号", kPartSaved, openPartStock, "按钮_保存", "select 型号 from 配件管理"),
        edit("parts stock", "组_进货商", kPartSaved, openPartStock, "按钮_保存", "select 进货商 from 配件管理"),
        edit("parts stock", "组_操作员", kPartSaved, openPartStock, "按钮_保存", "select 操作员 from 配件管理"),
        edit("parts stock", "编_数量", kPartSaved, openPartStock, "按钮_保存", "select 数量 from 配件管理", kNumber),
        edit("parts stock", "编_销售价", kPartSaved, openPartStock, "按钮_保存", "select 销售价 from 配件管理",
             kNumber),
        edit("parts stock", "编_进货价", kPartSaved, openPartStock, "按钮_保存", "select 进货价 from 配件管理",
             kNumber),
        edit("parts stock", "编_警戒线", kPartSaved, openPartStock, "按钮_保存", "select 警戒线 from 配件管理",
             kNumber),
        edit("restock", "组_操作员", kRestocked, openRestock, "按钮1", "select 员工 from 日常收支"),
        edit("restock", "编辑框1", kRestocked, openRestock, "按钮1", "select 数量 from 配件管理", kNumber),

        edit("intake", "组_接修类型", kJobSaved, openIntake, "按钮_登记", "select 接修类型 from 维修业务"),
        edit("intake", "编_1", kJobSaved, openIntake, "按钮_登记", "select 接修日期 from 维修业务", kNumber),
        edit("intake", "编_2", kJobSaved, openIntake, "按钮_登记", "select 预约时间 from 维修业务", kNumber),
        edit("intake", "编_姓名", kJobSaved, openIntake, "按钮_登记", "select 客户名称 from 维修业务"),
        edit("intake", "编_电话", kJobSaved, openIntake, "按钮_登记", "select 联系电话 from 维修业务"),
        edit("intake", "编_手机", kJobSaved, openIntake, "按钮_登记", "select 手机 from 维修业务"),
        edit("intake", "编_电子邮件", kJobSaved, openIntake, "按钮_登记", "select 电子邮件 from 维修业务"),
        edit("intake", "编_地址", kJobSaved, openIntake, "按钮_登记", "select 地址 from 维修业务"),
        edit("intake", "组_维修品牌", kJobSaved, openIntake, "按钮_登记", "select 维修品牌 from 维修业务"),
        edit("intake", "组_机器", kJobSaved, openIntake, "按钮_登记", "select 维修机器 from 维修业务"),
        edit("intake", "组_型号", kJobSaved, openIntake, "按钮_登记", "select 维修型号 from 维修业务"),
        edit("intake", "组_外观", kJobSaved, openIntake, "按钮_登记", "select 机器外观 from 维修业务"),
        edit("intake", "组_附件", kJobSaved, openIntake, "按钮_登记", "select 随机附件 from 维修业务"),
        edit("intake", "组_故障", kJobSaved, openIntake, "按钮_登记", "select 报修故障 from 维修业务"),
        edit("intake", "组_保修类型", kJobSaved, openIntake, "按钮_登记", "select 保修类型 from 维修业务"),
        edit("intake", "编_备注", kJobSaved, openIntake, "按钮_登记", "select 序列号 from 维修业务"),
        edit("intake", "编_厂家单号", kJobSaved, openIntake, "按钮_登记", "select 厂家单号 from 维修业务"),
        edit("intake", "组_技术员", kJobSaved, openIntake, "按钮_登记", "select 维修人员 from 维修业务"),

        edit("job detail", "编_故障原因", kSilent, openRepairDetail, "超级按钮5", "select 故障原因 from 维修业务"),
        edit("job fees", "编_费用说明", kSilent, openRepairDetail, "超级按钮5", "select 费用说明 from 费用"),
        edit("job fees", "编_维修费", kSilent, openRepairDetail, "超级按钮5", "select 维修费 from 费用", kNumber),
        edit("job fees", "编_服务费", kSilent, openRepairDetail, "超级按钮5", "select 服务费 from 费用", kNumber),

        edit("follow-up", "组_回访形式", kSilent, openFollowUp, "按钮1", "select 回访形式 from 维修业务"),
        edit("follow-up", "组_回访人", kSilent, openFollowUp, "按钮1", "select 回访人 from 维修业务"),
        edit("follow-up", "组_回访结果", kSilent, openFollowUp, "按钮1", "select 回访结果 from 维修业务"),
        edit("follow-up", "编_备注", kSilent, openFollowUp, "按钮1", "select 备注 from 维修业务"),

        edit("ledger", "编辑框_单据编号", kLedgerSaved, openLedger, "按钮_增加1", "select 单据编号 from 日常收支",
             trimmed),
        edit("ledger", "组合框_客户", kLedgerSaved, openLedger, "按钮_增加1", "select 客户 from 日常收支"),
        edit("ledger", "编辑框_金额", kLedgerSaved, openLedger, "按钮_增加1", "select 金额 from 日常收支", kNumber),
        edit("ledger", "编辑框_备注", kLedgerSaved, openLedger, "按钮_增加1", "select 备注 from 日常收支"),

        edit("users", "编辑框_用户名", kSilent, openUserEditor, "按钮1",
             storeField(UserStore::kAlias, UserStore::kName), trimmed),
        edit("users", "编辑框_密码", kSilent, openUserEditor, "按钮1", newestPasswordMatches),
        edit("schemes", "编辑框1", kSchemeSaved, openSchemeEditor, "图形按钮1",
             storeField(PermissionStore::kAlias, PermissionStore::kScheme), trimmed),

        // soft.ini gives back what was typed, blanks and quotes at the ends included.
        edit("settings", "编_软件名称", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::softwareName),
             asTyped),
        edit("settings", "编_使用者", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::shopName), asTyped),
        edit("settings", "编_联系电话", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::phone), asTyped),
        edit("settings", "编_地址", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::address), asTyped),
        edit("settings", "编_登录图片", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::loginPicture),
             asTyped),
        edit("settings", "编_窗口图片", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::windowPicture),
             asTyped),
        edit("settings", "编_背景", kSettingsSaved, openSettings, "按钮1", setting(&SoftSettings::backgroundPicture),
             asTyped),

        // Signing in stores nothing: a hostile name or password must be refused by a message.
        edit("login", "编辑框_密码", kNeverSaves, openLogin, "按钮_登陆", [](Shop&) { return QStringList{}; }),
        edit("login", "组合框_用户名", kNeverSaves, openLogin, "按钮_登陆", [](Shop&) { return QStringList{}; }),
    };
    return cases;
}

// Where a window lists what it stored, the text must show there as stored too.
struct Listed {
    // Window and box must repeat the strings of editCases() exactly. A pair that matches nothing
    // is simply not checked against a grid, without any message.
    const char* window;
    const char* box;
    const char* grid;
    int column;
};
const Listed kListed[] = {
    {"customers", "编_姓名", "客户表格", 1},
    {"customers", "编_电话", "客户表格", 3},
    {"customers", "编_手机", "客户表格", 4},
    {"customers", "编_电子邮件", "客户表格", 5},
    {"customers", "编_地址", "客户表格", 6},
    {"customers", "编_备注", "客户表格", 7},
    {"employees", "编_姓名", "员工表格", 1},
    {"employees", "编_电话", "员工表格", 5},
    {"employees", "编_电子邮件", "员工表格", 7},
    {"employees", "编_身份证", "员工表格", 9},
    {"employees", "编_地址", "员工表格", 10},
    {"employees", "编_备注", "员工表格", 11},
    {"basic lists", "编_内容", "基本表格1", 0},
    {"appliance catalogue", "编_类别", "配件表格", 0},
    {"appliance catalogue", "编_型号", "列_配件型号", 0},
    {"part catalogue", "编_类别", "配件表格", 0},
    {"part catalogue", "编_型号", "列_配件型号", 0},
    {"parts stock", "组_名称", "配件表格", 1},
    {"parts stock", "组_型号", "配件表格", 2},
    {"parts stock", "组_进货商", "配件表格", 7},
    {"parts stock", "组_操作员", "配件表格", 9},
    {"ledger", "编辑框_单据编号", "高级表格1", 0},
    {"ledger", "组合框_客户", "高级表格1", 3},
    {"ledger", "编辑框_备注", "高级表格1", 5},
};

// The texts a window lists for this box; nullopt when it lists none.
std::optional<QStringList> listedTexts(Shop& shop, const EditCase& edit)
{
    // Compares the characters, not the pointers, as the two tables hold separate literals.
    for (const Listed& listed : kListed) {
        if (qstrcmp(listed.window, edit.window) != 0 || qstrcmp(listed.box, edit.box) != 0)
            continue;
        QStringList texts;
        auto* grid = shop.get<DataGrid>(QString::fromUtf8(listed.grid));
        // Data rows start at 1. A grid that is not found gives an empty list rather than nullopt,
        // so the caller still reports that the text is not shown.
        for (int row = 1; grid && row < grid->rowCount(); ++row)
            texts << grid->text(row, listed.column);
        return texts;
    }
    return std::nullopt;
}

// Takes out one equal value for each earlier one, so duplicates count: with one % before and two
// after, one % remains as new. Where a job is overwritten, the old text is missing from the second
// list and the new one is left over.
QStringList added(QStringList after, const QStringList& before)
{
    for (const QString& value : before)
        after.removeOne(value);
    return after;
}

// A window's search bar and the list it fills.
struct SearchPlace {
    // Everything searchBoxes() needs to work one search bar: the table it empties and fills, the
    // function that opens the window, and the names of the widgets.
    const char* window;
    void (*open)(Shop&);
    const char* table;
    const char* fieldBox;
    const char* textBox;
    const char* button;
    const char* grid;
    // Stands before the key in the grid's first column, so the customer stored with key 1 must be
    // found as KH-1.
    const char* codePrefix;
};

// For windows whose constructor takes nothing but the parent after the program; the three
// functions below supply the further arguments the others need.
template <class W> void showWindow(Shop& shop) { shop.show<W>(nullptr); }
void showCustomers(Shop& shop) { shop.show<CustomerWindow>(CustomerWindow::Use::Manage, nullptr); }
void showPartStock(Shop& shop) { shop.show<PartStockWindow>(ListRequest{}, nullptr, nullptr); }
void showBoard(Shop& shop) { shop.show<RepairWindow>(ListRequest{}, nullptr); }

const SearchPlace kCustomerBar{"customers",   showCustomers, "客户管理", "组_客户查找",
                               "编_客户查找", "按_客户查找", "客户表格", "KH-"};
const SearchPlace kEmployeeBar{
    "employees", showWindow<EmployeeWindow>, "员工管理", "组_员工查找", "编_员工查找", "按_员工查找", "员工表格",
    "YG-"};
const SearchPlace kPartBar{"parts stock", showPartStock, "配件管理", "组_配件查找",
                           "编_配件查找", "按_配件查找", "配件表格", "PJ-"};
const SearchPlace kBoardBar{"repair board", showBoard,     "维修业务", "组_业务查找",
                            "编_业务查找",  "按_业务查找", "检修表格", "YW-"};

// One search: a row holding the text and a plain row are stored; the search must find the first alone.
struct SearchCase {
    const SearchPlace* bar;
    // Used twice, to choose the item in the field box and, for jobs, as the column name in the
    // SQL, so both must be spelled alike.
    const char* field;  // the search field's item, also the column searched
    const char* insert; // stores (key, value); null for a job
};

// The inserts bind the key first and the text second, the order in which storeRow() passes them.
// Columns the case is not about get a fixed value in the SQL.
const std::vector<SearchCase>& searchCases()
{
    static const std::vector<SearchCase> cases{
        {&kCustomerBar, "姓名", "insert into 客户管理 (客户编号, 姓名) values (?, ?)"},
        {&kCustomerBar, "电子邮件", "insert into 客户管理 (客户编号, 姓名, 电子邮件) values (?, '客户', ?)"},
        {&kEmployeeBar, "姓名", "insert into 员工管理 (员工编号, 姓名) values (?, ?)"},
        {&kPartBar, "名称", "insert into 配件管理 (配件编号, 名称, 型号, 数量) values (?, ?, 'M', 1)"},
        {&kPartBar, "型号", "insert into 配件管理 (配件编号, 名称, 型号, 数量) values (?, '电容', ?, 1)"},
        // A job gets the rest of what the board needs from storeRow.
        {&kBoardBar, "序列号", nullptr},
        {&kBoardBar, "客户名称", nullptr},
        {&kBoardBar, "联系电话", nullptr},
        {&kBoardBar, "地址", nullptr},
        {&kBoardBar, "维修机器", nullptr},
        {&kBoardBar, "报修故障", nullptr},
        {&kBoardBar, "维修人员", nullptr},
        {&kBoardBar, "厂家单号", nullptr},
    };
    return cases;
}

// Stores the row a search should find; false when the engine refuses the value.
bool storeRow(Shop& shop, const SearchCase& search, qint64 key, const QString& value)
{
    if (search.insert)
        return shop.db().write(QString::fromUtf8(search.insert), {key, value}).ok();
    // A map lists its keys in sorted order and its values in that same order, so the column names,
    // the question marks and the bound values built from it line up.
    QVariantMap job{{QStringLiteral("业务编号"), key},
                    {QStringLiteral("接修日期"), QDateTime::currentDateTime()},
                    {QStringLiteral("客户名称"), QStringLiteral("客户")},
                    {QStringLiteral("维修人员"), QStringLiteral("李师傅")},
                    {QStringLiteral("维修状态"), 0}};
    // Replaces the default when the field is 客户名称 or 维修人员, so no column is named twice: five
    // columns then, six for the other fields.
    job.insert(QString::fromUtf8(search.field), value);
    return shop.db()
        .write(QStringLiteral("insert into 维修业务 (%1) values (%2)")
                   .arg(job.keys().join(u','), QStringList(job.size(), QStringLiteral("?")).join(u',')),
               job.values())
        .ok();
}

} // namespace

class SweepTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows added here are global to the class: Qt Test runs every test function, with all its own
    // rows, once for each of them.
    void initTestCase_data() { addEngineRows(); }
    // Runs before each row, so the engine is settled before a test builds its Shop.
    void init() { QINGHE_INIT_ENGINE_ROW(); }

    void editBoxes_data()
    {
        QTest::addColumn<int>("index");
        // The row is named after the window and the box, so a single case can be run by that name.
        for (int i = 0; i < int(editCases().size()); ++i)
            QTest::addRow("%s %s", editCases()[i].window, editCases()[i].box) << i;
    }
    // One shop takes all the texts for one box in turn: open, read what is stored, type, save,
    // read again, and judge by what was said and what changed. Faults are collected instead of
    // ending the test, so one run shows every text that goes wrong.
    void editBoxes()
    {
        QFETCH(int, index);
        const EditCase& edit = editCases()[index];
        const QString boxName = QString::fromUtf8(edit.box);
        Shop shop;
        QVERIFY(shop.program);
        // Nothing may open a window of its own: an unscripted one is closed loudly after a moment.
        ModalDriver driver;
        driver.setUnexpectedGraceMs(1000);
        QStringList faults;
        QStringList refusals; // what the window said, for the log
        for (const Hostile& hostile : hostileTexts()) {
            const QString where = QStringLiteral("[%1] ").arg(QString::fromUtf8(hostile.name));
            // Has to be empty before the first reading, because newestPasswordMatches() tries it
            // against the last account.
            shop.lastShown.clear();
            // Must come before the reading below: an opener may store rows of its own, and these
            // would otherwise pass for what the window saved.
            edit.open(shop, boxName);
            const QStringList before = edit.stored(shop);
            QWidget* box = shop.get(boxName);
            if (!box)
                return;
            // Drops whatever was said while the window opened, so that only typing and saving are
            // judged.
            shop.prompts->clear();
            enter(box, hostile.text);
            const QString shown = boxText(box);
            const QString limit = howLimited(box, hostile.text, shown);
            // A changed text is a fault unless howLimited() can name a reason for the change.
            if (shown != hostile.text && limit.isEmpty())
                faults << where + QStringLiteral("the box shows \"%1\"").arg(visible(shown));
            // Set between typing and saving, since the reading after the save depends on it in the
            // password case.
            shop.lastShown = shown;
            edit.save(shop);
            const QStringList said = shop.prompts->texts();
            const QStringList after = edit.stored(shop);
            // Saved or refused is decided by words alone. Any message outside saidWhenSaved is a
            // refusal, and so is silence from a window that should confirm. A window listed with
            // kSilent that says nothing has saved.
            const bool refused = std::any_of(said.begin(), said.end(),
                                             [&](const QString& text) { return !edit.saidWhenSaved.contains(text); }) ||
                                 (said.isEmpty() && !edit.saidWhenSaved.isEmpty());
            if (refused) {
                if (said.isEmpty())
                    faults << where + QStringLiteral("nothing was said and nothing was saved");
                // A refusal must leave the data exactly as it was, so the whole lists are
                // compared, including rows of earlier texts.
                if (after != before)
                    faults << where + QStringLiteral("refused with \"%1\" but the data changed").arg(said.join(u'/'));
                if (!said.isEmpty())
                    refusals << QString::fromUtf8(hostile.name) + QStringLiteral(": ") +
                                    said.join(u'/').replace(u'\n', u' ') +
                                    (limit.isEmpty() ? QString() : QStringLiteral(" (box: %1)").arg(limit));
            } else if (!edit.number) {
                // The rule is applied to what the box showed, not to what was typed, so a text cut
                // by a visible length limit is expected in its cut form.
                const QString expected = edit.rule(shown);
                const QStringList fresh = added(after, before);
                // Read while the window is still open, as the grid belongs to it.
                const std::optional<QStringList> listed = listedTexts(shop, edit);
                if (listed && !listed->contains(expected))
                    faults << where + QStringLiteral("saved, but the list does not show it");
                if (!fresh.contains(expected))
                    faults << where + QStringLiteral("saved, but stored %1 instead of \"%2\"")
                                          .arg(fresh.isEmpty() ? QStringLiteral("nothing")
                                                               : QStringLiteral("\"%1\"").arg(visible(fresh.value(0))),
                                               visible(expected));
            } else if (after == before) {
                // A number is stored in a form of its own, so nothing more is asked than that a
                // claimed save changed something.
                faults << where + QStringLiteral("said it saved, but nothing was stored");
            }
            // The restock window goes before the stock window it was built on.
            shop.window.reset();
            shop.under.reset();
        }
        // Refusals are allowed, but they are written to the log so that a reader can see which
        // texts a window turns away and why.
        if (!refusals.isEmpty())
            qInfo().noquote() << "refused" << refusals.join(QStringLiteral("; "));
        // First the verdict on windows that opened unexpectedly, then the faults gathered above.
        QVERIFY2(driver.waitUntilIdle(2000) && driver.done(), qPrintable(driver.report()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The job's part lines are edited in the grid: quantity and price cells take numbers only.
    void partCells()
    {
        Shop shop;
        QVERIFY(shop.program);
        seedJob(shop);
        // The part must be there as well as the job, for the line below refers to it by number 7.
        // The line holds two belts at 30, hence a total of 60.
        shop.exec(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) "
                                 "values (7,'皮带','B-2',1,5,18,30)"));
        shop.exec(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价,扣除) "
                                 "values (1,7,'皮带','B-2',2,30,60,18,0)"));
        // Joins quantity, price and total into one text, 2/30/60, so a change in any of the three
        // shows in one comparison.
        const QString line = QStringLiteral("select 数量||'/'||价格||'/'||总汇 from 检修配件");
        const QStringList stored = shop.column(line);
        shop.show<RepairWindow>(ListRequest{}, nullptr);
        // The part lines appear once their job is chosen, so this click comes before the parts
        // grid is looked at.
        QVERIFY(clickCell(shop.get<DataGrid>(QStringLiteral("检修表格")), 0, 0));
        DataGrid* parts = shop.get<DataGrid>(QStringLiteral("配件表格"));
        QVERIFY(parts && parts->dataRowCount() == 1);
        ModalDriver driver;
        driver.setUnexpectedGraceMs(1000);
        QStringList faults;
        // Column 3 is the quantity and column 4 the price; the total in column 5 follows from them
        // and is checked but not written to.
        for (const int column : {3, 4}) {
            for (const Hostile& hostile : hostileTexts()) {
                const QString where =
                    QStringLiteral("[column %1, %2] ").arg(column).arg(QString::fromUtf8(hostile.name));
                shop.prompts->clear();
                GridModel* model = parts->gridModel();
                // Writes straight to the model, so no cell editor can filter the text first and
                // the model has to refuse it by itself. The index needs the model's row, which is
                // why the shown row 1 is converted.
                model->setData(model->index(parts->toModelRow(1), column), hostile.text);
                // None of the texts is a number, not even 1 or 1=1, which merely starts with one,
                // so every attempt has to bring a message.
                if (shop.prompts->texts().isEmpty())
                    faults << where + QStringLiteral("taken without a word");
                if (shop.column(line) != stored)
                    faults << where + QStringLiteral("the stored line changed");
                // After a refusal the grid must show the old quantity, price and total again, not
                // the text that was turned away.
                if (parts->row(1).mid(3, 3) != QStringList({"2", "30", "60"}))
                    faults << where + QStringLiteral("the grid shows %1").arg(parts->row(1).mid(3, 3).join(u'/'));
            }
        }
        QVERIFY2(driver.waitUntilIdle(2000) && driver.done(), qPrintable(driver.report()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void searchBoxes_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(searchCases().size()); ++i)
            QTest::addRow("%s %s", searchCases()[i].bar->window, searchCases()[i].field) << i;
    }
    void searchBoxes()
    {
        QFETCH(int, index);
        const SearchCase& search = searchCases()[index];
        const SearchPlace& bar = *search.bar;
        Shop shop;
        QVERIFY(shop.program);
        ModalDriver driver;
        driver.setUnexpectedGraceMs(1000);
        QStringList faults;
        QStringList refusals;
        for (const Hostile& hostile : hostileTexts()) {
            const QString where = QStringLiteral("[%1] ").arg(QString::fromUtf8(hostile.name));
            // Frees keys 1 and 2 for this round and keeps rows of earlier texts out of the result.
            shop.exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(bar.table)));
            // The server keeps no text holding a NUL: such a row is refused, and so is a search for it.
            const bool unstorable = currentEngine() == Engine::Server && hostile.text.contains(QChar(0));
            // The comparison catches both wrong outcomes: a row that was stored although it could
            // not be, and one that was refused although it should have been kept. The added
            // characters around the text make the search find it in the middle of a value.
            if (storeRow(shop, search, 1, QStringLiteral("甲") + hostile.text + QStringLiteral("乙")) == unstorable)
                faults << where + (unstorable ? QStringLiteral("the server stored a text holding a NUL")
                                              : QStringLiteral("the row was not stored"));
            // The decoy. If % or _ worked as a wildcard, this row would be found along with the
            // first, and the search would give two codes instead of one.
            QVERIFY(storeRow(shop, search, 2, QStringLiteral("甲普通乙")));
            // The window opens after both rows are stored, so its list can hold them from the
            // start.
            bar.open(shop);
            pick(shop.get<QComboBox>(QString::fromUtf8(bar.fieldBox)), QString::fromUtf8(search.field));
            shop.prompts->clear();
            QWidget* box = shop.get(QString::fromUtf8(bar.textBox));
            if (!box)
                return;
            enter(box, hostile.text);
            const QString shown = boxText(box);
            shop.press(QString::fromUtf8(bar.button));
            const QStringList said = shop.prompts->texts();
            auto* grid = shop.get<DataGrid>(QString::fromUtf8(bar.grid));
            QStringList found;
            for (int row = 1; grid && row < grid->rowCount(); ++row)
                found << grid->text(row, 0);
            // A message counts as a refusal and is logged; what the grid shows is then not judged.
            if (!said.isEmpty()) {
                refusals << QString::fromUtf8(hostile.name) + QStringLiteral(": ") +
                                said.join(u'/').replace(u'\n', u' ');
            } else if (unstorable) {
                // The server's refusal does not come as a message here but as the note the grid
                // carries when its list could not be loaded.
                if (!grid || grid->failureNote() != DataGrid::listFailedNote())
                    faults << where + QStringLiteral("the search was not refused (found %1)").arg(found.join(u','));
            } else if (shown != hostile.text) {
                // No length limit or validator is accepted as an excuse here: a search for a
                // shortened text would be a different search.
                faults << where + QStringLiteral("the search box shows \"%1\"").arg(visible(shown));
            } else if (found != QStringList{QString::fromUtf8(bar.codePrefix) + QStringLiteral("1")}) {
                // Exactly one row, the one with key 1. An empty result, the decoy alone or both
                // rows are all faults.
                faults << where + QStringLiteral("found %1").arg(found.join(u','));
            }
            shop.window.reset();
        }
        if (!refusals.isEmpty())
            qInfo().noquote() << "refused" << refusals.join(QStringLiteral("; "));
        QVERIFY2(driver.waitUntilIdle(2000) && driver.done(), qPrintable(driver.report()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(SweepTest)
#include "tst_sweep.moc"
