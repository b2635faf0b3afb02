// The numbers the shop relies on are unique keys of the schema: a second job, customer, employee,
// part, fee row, part line or typed voucher under a number already stored is refused by the
// engine itself, whatever statement tries it. A shop that already holds duplicates still opens.
// On both engines.
#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/Schema.h"
#include "data/SchemaKeys.h"
#include "data/ShopDatabase.h"

#include <QtTest>

#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"

using namespace qinghe;

class SchemaKeysTest : public QObject {
    Q_OBJECT
private:
    static QString databasePath(const testkit::TestInstallation& shop) { return shop.folder().databaseFile(); }
    // Needs an installation whose keys can be loaded, as the result is dereferenced at once.
    static QString databaseKey(const testkit::TestInstallation& shop)
    {
        return InstallationKeys::load(shop.dir())->database;
    }

    testkit::TestDatabase shop_;
    ShopDatabase db_;

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
    }

    void cleanup() { db_.close(); }

    void secondRowUnderAStoredNumberIsRefused_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QVariantList>("values");
        // Each row holds one statement and its values; the test runs the pair twice, so a row
        // needs nothing but a number that must be unique in its table.
        const auto row = [](const char* name, const char* sql, QVariantList values) {
            QTest::newRow(name) << QString::fromUtf8(sql) << values;
        };
        row("job", "insert into 维修业务 (业务编号, 客户名称) values (?, ?)", {7001, QStringLiteral("甲")});
        row("customer", "insert into 客户管理 (客户编号, 姓名) values (?, ?)", {7001, QStringLiteral("甲")});
        row("employee", "insert into 员工管理 (员工编号, 姓名) values (?, ?)", {7001, QStringLiteral("甲")});
        row("part", "insert into 配件管理 (配件编号, 名称) values (?, ?)", {7001, QStringLiteral("甲")});
        row("fee row", "insert into 费用 (业务编号, 合计) values (?, ?)", {7001, 10.0});
        // The key here is the pair of job and part: 7001 with part 3 may be stored once, whatever
        // the quantity.
        row("part line", "insert into 检修配件 (业务编号, 配件编号, 数量) values (?, ?, ?)", {7001, 3, 1});
        row("typed voucher", "insert into 日常收支 (单据编号, 类型, 金额) values (?, ?, ?)",
            {QStringLiteral("V-7001"), 0, 5.0});
    }

    void secondRowUnderAStoredNumberIsRefused()
    {
        QFETCH_GLOBAL(Engine, engine);
        QFETCH(QString, insert);
        QFETCH(QVariantList, values);
        QVERIFY(shop_.openFresh(db_, engine));
        QVERIFY(db_.write(insert, values, Rows::ExactlyOne));
        const WriteResult second = db_.write(insert, values, Rows::ExactlyOne);
        QVERIFY(second.refused());
        QCOMPARE(second.failure(), DataFailure::None);
    }

    // A part restocked twice on one day books two expenses under the same voucher number.
    void restockVouchersMayRepeat()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY(shop_.openFresh(db_, engine));
        const QString insert = QStringLiteral(
            "insert into 日常收支 (单据编号, 类型, 金额, 收入类型) values ('P-20261215-3', 1, 5, '配件续货')");
        QVERIFY(db_.write(insert, {}, Rows::ExactlyOne));
        QVERIFY(db_.write(insert, {}, Rows::ExactlyOne));
    }

    // A shop from before the keys that holds duplicates opens and works; check names the duplicates;
    // once they are resolved, the next opening adds the keys. The file is a real installation, for
    // qinghe-admin check; the server's duplicates are named by the same search the check makes.
    void shopWithDuplicatesOpensAndCheckNamesThem()
    {
        QFETCH_GLOBAL(Engine, engine);
        const testkit::TestInstallation installation;
        QVERIFY2(installation.isValid(), qPrintable(installation.error()));
        const auto reopen = [&] {
            return engine == Engine::File ? db_.open(databasePath(installation), databaseKey(installation))
                                          : shop_.reopen(db_);
        };
        if (engine == Engine::File)
            QVERIFY(reopen());
        else
            QVERIFY(shop_.openFresh(db_, engine));
        for (const char* statement :
             {"drop index 维修业务_业务编号_唯一", "drop index 检修配件_业务配件_唯一",
              "create index 维修业务_业务编号 on 维修业务 (业务编号)",
              "insert into 维修业务 (业务编号, 客户名称) values (1001, '甲'), (1001, '乙')",
              "insert into 检修配件 (业务编号, 配件编号, 数量) values (1001, 5, 1), (1001, 5, 2)"})
            QVERIFY2(db_.write(QString::fromUtf8(statement)), statement);
        QVERIFY(testkit::TestDatabase::setSchemaVersion(db_, 2));
        db_.close();

        QVERIFY(reopen());
        QCOMPARE(db_.schemaStepsPending(), latestSchemaVersion() - 2);
        QVERIFY(
            db_.write(QStringLiteral("insert into 客户管理 (客户编号, 姓名) values (9, '丙')"), {}, Rows::ExactlyOne));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 维修业务 where 业务编号=1001")).readFirstColumn(),
                 QStringLiteral("2"));
        QStringList warnings;
        if (engine == Engine::File) {
            db_.close();
            QString report;
            QVERIFY2(checkInstallation(installation.dir(), &report, &warnings), qPrintable(report));
            QVERIFY(reopen());
        } else {
            const DuplicateKeys duplicates = findDuplicateKeys(db_);
            QVERIFY(!duplicates.failed);
            warnings = duplicates.found;
        }
        const QString said = warnings.join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("维修业务 的 业务编号 1001 有 2 条")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("检修配件 的 业务编号, 配件编号 1001, 5 有 2 条")), qPrintable(said));

        QVERIFY(db_.write(QStringLiteral("delete from 维修业务 where 客户名称='乙'"), {}, Rows::ExactlyOne));
        QVERIFY(db_.write(QStringLiteral("delete from 检修配件 where 数量=2"), {}, Rows::ExactlyOne));
        db_.close();
        QVERIFY(reopen());
        QCOMPARE(db_.schemaStepsPending(), 0);
        QCOMPARE(db_.schemaVersion(), latestSchemaVersion());
        QVERIFY(db_.write(QStringLiteral("insert into 维修业务 (业务编号) values (1001)")).refused());
    }
};

QTEST_GUILESS_MAIN(SchemaKeysTest)
#include "tst_schemakeys.moc"
