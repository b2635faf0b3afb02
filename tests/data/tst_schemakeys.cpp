// The numbers the shop relies on are unique keys of the schema: a second job, customer, employee,
// part, fee row, part line or typed voucher under a number already stored is refused by the
// engine itself, whatever statement tries it. A shop that already holds duplicates still opens.
#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/Schema.h"
#include "data/ShopDatabase.h"
#include "data/SqlCipherFile.h"

#include <QtTest>

#include "kit/TestInstallation.h"

using namespace qinghe;

// Each test function, and each data row, sets up a whole installation of its own, so numbers such
// as 7001 and 1001 cannot clash between them. The database path and key come from that
// installation, which lets the same file be opened as a shop, as a bare SqlCipherFile and by
// checkInstallation.
class SchemaKeysTest : public QObject {
    Q_OBJECT
private:
    static QString databasePath(const testkit::TestInstallation& shop) { return shop.folder().databaseFile(); }
    // Needs an installation whose keys can be loaded, as the result is dereferenced at once.
    static QString databaseKey(const testkit::TestInstallation& shop)
    {
        return InstallationKeys::load(shop.dir())->database;
    }

private Q_SLOTS:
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
        QFETCH(QString, insert);
        QFETCH(QVariantList, values);
        const testkit::TestInstallation shop;
        QVERIFY2(shop.isValid(), qPrintable(shop.error()));
        ShopDatabase db;
        QVERIFY(db.open(databasePath(shop), databaseKey(shop)));
        QVERIFY(db.write(insert, values, Rows::ExactlyOne));
        // The identical row again. It counts as refused with no DataFailure, which keeps a number
        // already taken apart from trouble with the file or the disk.
        const WriteResult second = db.write(insert, values, Rows::ExactlyOne);
        QVERIFY(second.refused());
        QCOMPARE(second.failure(), DataFailure::None);
    }

    // A part restocked twice on one day books two expenses under the same voucher number.
    void restockVouchersMayRepeat()
    {
        const testkit::TestInstallation shop;
        ShopDatabase db;
        QVERIFY(db.open(databasePath(shop), databaseKey(shop)));
        // Unlike the typed voucher above, which has type 0 and no 收入类型, this row is of type 1 and
        // marked 配件续货, and the same number goes in twice.
        const QString insert = QStringLiteral(
            "insert into 日常收支 (单据编号, 类型, 金额, 收入类型) values ('P-20261215-3', 1, 5, '配件续货')");
        QVERIFY(db.write(insert, {}, Rows::ExactlyOne));
        QVERIFY(db.write(insert, {}, Rows::ExactlyOne));
    }

    // A shop from before the keys that holds duplicates opens and works; check names the duplicates;
    // once they are resolved, the next opening adds the keys.
    void shopWithDuplicatesOpensAndCheckNamesThem()
    {
        const testkit::TestInstallation shop;
        QVERIFY2(shop.isValid(), qPrintable(shop.error()));
        {
            SqlCipherFile file;
            QVERIFY(file.open(databasePath(shop), databaseKey(shop)));
            // The unique indexes have to go before the duplicates can be stored. Version 2 then
            // makes the next opening try the step that adds the keys.
            QVERIFY(file.exec(
                QStringLiteral("drop index 维修业务_业务编号_唯一; drop index 检修配件_业务配件_唯一; "
                               "create index 维修业务_业务编号 on 维修业务 (业务编号); "
                               "insert into 维修业务 (业务编号, 客户名称) values (1001, '甲'), (1001, '乙'); "
                               "insert into 检修配件 (业务编号, 配件编号, 数量) values (1001, 5, 1), (1001, 5, 2); "
                               "PRAGMA user_version = 2")));
        }
        ShopDatabase db;
        QVERIFY(db.open(databasePath(shop), databaseKey(shop)));
        // The keys cannot be built over duplicates, so the step stays pending, yet the opening
        // succeeds. The write to another table and the count of 2 below show that the shop works
        // and that no row was dropped to make the keys fit.
        QCOMPARE(db.schemaStepsPending(), 1);
        QVERIFY(
            db.write(QStringLiteral("insert into 客户管理 (客户编号, 姓名) values (9, '丙')"), {}, Rows::ExactlyOne));
        QCOMPARE(db.query(QStringLiteral("select count(*) from 维修业务 where 业务编号=1001")).readFirstColumn(),
                 QStringLiteral("2"));
        db.close();

        QString report;
        QStringList warnings;
        // Duplicates are warnings and not errors: the check still returns true, and each warning
        // gives the table, the key columns, their values and the number of rows.
        QVERIFY2(checkInstallation(shop.dir(), &report, &warnings), qPrintable(report));
        const QString said = warnings.join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("维修业务 的 业务编号 1001 有 2 条")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("检修配件 的 业务编号, 配件编号 1001, 5 有 2 条")), qPrintable(said));

        QVERIFY(db.open(databasePath(shop), databaseKey(shop)));
        // Rows::ExactlyOne makes sure that one row of each pair goes and its twin stays: 甲 for the
        // job, quantity 1 for the part line.
        QVERIFY(db.write(QStringLiteral("delete from 维修业务 where 客户名称='乙'"), {}, Rows::ExactlyOne));
        QVERIFY(db.write(QStringLiteral("delete from 检修配件 where 数量=2"), {}, Rows::ExactlyOne));
        db.close();
        // Resolving the duplicates does not add the keys by itself; the pending step is tried
        // again only at an opening, hence the close before it.
        QVERIFY(db.open(databasePath(shop), databaseKey(shop)));
        QCOMPARE(db.schemaStepsPending(), 0);
        QCOMPARE(db.query(QStringLiteral("PRAGMA user_version")).readFirstColumn(), QString::number(kSchemaVersion));
        // The version number alone would not show that the key exists; a refused second 1001 does.
        QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号) values (1001)")).refused());
    }
};

QTEST_GUILESS_MAIN(SchemaKeysTest)
#include "tst_schemakeys.moc"
