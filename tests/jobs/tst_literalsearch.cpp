// What the user types into a search is found as typed: "%", "_" and "\" are plain characters, in the
// job board's every search field and in the customer, employee and part searches.
#include "data/TextForms.h"
#include "jobs/JobRules.h"
#include "masterdata/CustomerStatements.h"
#include "masterdata/EmployeeStatements.h"
#include "masterdata/PartStockStatements.h"
#include "masterdata/PersonRules.h"

#include "RepairFixture.h"

#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The texts the rows hold, one per row (row n holds kHeld[n - 1]), chosen so that a pattern with its
// wildcards still working finds more rows than the ones holding what was typed.
const QStringList kHeld{QStringLiteral("五折%优惠"), QStringLiteral("型号_A"), QStringLiteral("C:\\维修"),
                        QStringLiteral("a%b"),       QStringLiteral("abc"),    QStringLiteral("普通")};

// The rows a statement lists, by the text held in `column`.
QStringList heldBy(ShopDatabase& db, const ListStatement& statement, const QString& column)
{
    QStringList found;
    for (RecordCursor rows = db.query(statement.sql(), statement.values()); !rows.isEOF(); rows.moveNext())
        found << rows.readText(column);
    return found;
}

} // namespace

class LiteralSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }
    void init() { QINGHE_INIT_ENGINE_ROW(); }
    void searchesMatchTextAsTyped_data();
    void searchesMatchTextAsTyped();
    void customerNumberSearchIsLiteral();
};

void LiteralSearchTest::searchesMatchTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // held texts found, in row order
    QTest::newRow("%") << "%" << QStringList{kHeld[0], kHeld[3]};
    QTest::newRow("_") << "_" << QStringList{kHeld[1]};
    QTest::newRow("escape character") << "\\" << QStringList{kHeld[2]};
    QTest::newRow("a%b") << "a%b" << QStringList{kHeld[3]};
    QTest::newRow("a_c") << "a_c" << QStringList{};
    QTest::newRow("escaped percent") << "\\%" << QStringList{};
    QTest::newRow("plain text still found") << "b" << QStringList{kHeld[3], kHeld[4]};
}

void LiteralSearchTest::searchesMatchTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    RepairShop shop;
    // Every text column the board searches holds the same text in a job.
    QStringList textFields = jobSearchFields();
    textFields.removeOne(QStringLiteral("业务编号"));
    for (int n = 1; n <= kHeld.size(); ++n) {
        shop.addJob(Job{n, n % 2 == 0 ? 4 : 0});
        for (const QString& field : textFields)
            QVERIFY(shop.db().write(QStringLiteral("update 维修业务 set [%1]=? where 业务编号=?").arg(field),
                                    {kHeld[n - 1], n}));
        QVERIFY(shop.db().write(QStringLiteral("insert into 客户管理 (客户编号,姓名,手机,电话,电子邮件) "
                                               "values (?,?,?,?,?)"),
                                {n, kHeld[n - 1], kHeld[n - 1], kHeld[n - 1], kHeld[n - 1]}));
        QVERIFY(shop.db().write(QStringLiteral("insert into 员工管理 (员工编号,姓名,年龄,手机,电话,电子邮件) "
                                               "values (?,?,?,?,?,?)"),
                                {n, kHeld[n - 1], kHeld[n - 1], kHeld[n - 1], kHeld[n - 1], kHeld[n - 1]}));
        QVERIFY(shop.db().write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,数量) values (?,?,?,1)"),
                                {n, kHeld[n - 1], kHeld[n - 1]}));
    }
    QStringList expectedCodes;
    for (const QString& held : expected)
        expectedCodes << QStringLiteral("YW-%1").arg(kHeld.indexOf(held) + 1);

    // The board, driven as the user does it, field by field.
    shop.open();
    for (const QString& field : textFields) {
        QVERIFY(pick(shop.combo("组_业务查找"), field));
        QVERIFY(typeInto(shop.edit("编_业务查找"), typed));
        QVERIFY(click(shop.button("按_业务查找")));
        QVERIFY2(shop.boardCodes() == expectedCodes,
                 qPrintable(field + QStringLiteral(": ") + shop.boardCodes().join(u',')));
    }
    QVERIFY(shop.prompts->records().isEmpty());

    // The master data searches, with the patterns their windows build.
    using Customer = CustomerStatements::SearchField;
    for (const Customer field : {Customer::Name, Customer::Mobile, Customer::Phone, Customer::Email})
        QCOMPARE(heldBy(shop.db(), CustomerStatements::search(field, containsPattern(typed)), QStringLiteral("姓名")),
                 expected);
    using Employee = EmployeeStatements::SearchField;
    for (const Employee field : {Employee::Name, Employee::Age, Employee::Mobile, Employee::Phone, Employee::Email})
        QCOMPARE(heldBy(shop.db(), EmployeeStatements::search(field, containsPattern(typed)), QStringLiteral("姓名")),
                 expected);
    using Part = PartStockStatements::SearchField;
    for (const Part field : {Part::Name, Part::Model})
        QCOMPARE(heldBy(shop.db(), PartStockStatements::search(field, typed), QStringLiteral("名称")), expected);
}

void LiteralSearchTest::customerNumberSearchIsLiteral()
{
    RepairShop shop;
    for (int n : {1, 10, 12, 21})
        QVERIFY(shop.db().write(QStringLiteral("insert into 客户管理 (客户编号,姓名) values (?,?)"),
                                {n, QStringLiteral("客户%1").arg(n)}));
    const auto numbers = [&shop](const QString& typed) {
        return heldBy(shop.db(),
                      CustomerStatements::search(CustomerStatements::SearchField::Number, customerNumberPattern(typed)),
                      QStringLiteral("客户编号"));
    };
    QCOMPARE(numbers(QStringLiteral("1")), QStringList({"1", "10", "12"}));
    QCOMPARE(numbers(QStringLiteral("KH-1")), QStringList({"1", "10", "12", "21"}));
    QCOMPARE(numbers(QStringLiteral("%")), QStringList());
    QCOMPARE(numbers(QStringLiteral("_")), QStringList());
    QCOMPARE(numbers(QStringLiteral("KH-_1")), QStringList());
}

QTEST_MAIN(LiteralSearchTest)
#include "tst_literalsearch.moc"
