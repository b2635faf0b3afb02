// The one write entry point: what a write did, as its callers word it; and list statements as data,
// whose counts and sums cover exactly the rows the list shows. On both engines.
#include "data/ShopDatabase.h"

#include <QTest>

#include "kit/TestDatabase.h"

using namespace qinghe;

Q_DECLARE_METATYPE(qinghe::Rows)
Q_DECLARE_METATYPE(qinghe::WriteResult::Outcome)

class WritesTest : public QObject {
    Q_OBJECT

    testkit::TestDatabase shop_;
    ShopDatabase db_;

private Q_SLOTS:
    void initTestCase_data() { testkit::addEngineRows(); }

    // A brand 甲 and two parts named 件, in a fresh shop for every case.
    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        QINGHE_SKIP_WITHOUT_SERVER(engine);
        QVERIFY(shop_.openFresh(db_, engine));
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('甲')"), {}, Rows::ExactlyOne));
        QVERIFY(db_.write(QStringLiteral("insert into 配件管理 (配件编号, 名称) values (1, '件'), (2, '件')"), {},
                          Rows::Any));
    }

    void cleanup() { db_.close(); }

    // A text holding a NUL character is kept whole by the file; the server keeps no such text, and
    // refuses the statement rather than store the text cut at the NUL. Inside a transaction the
    // refusal leaves the transaction usable, as any failed statement does.
    void textHoldingNulIsNeverCut()
    {
        const QString text = QStringLiteral("前") + QChar(0) + QStringLiteral("后");
        const bool kept = db_.engine() == Engine::File;
        const QString insert = QStringLiteral("insert into 品牌 values (?)");
        QCOMPARE(db_.write(insert, {text}).ok(), kept);
        {
            TransactionGuard transaction(db_);
            QCOMPARE(db_.write(QStringLiteral("update 品牌 set 品牌=? where 品牌='甲'"), {text + u'2'}).ok(), kept);
            QVERIFY(db_.write(insert, {QStringLiteral("乙")}));
            QVERIFY(transaction.commit());
        }
        const RecordCursor brands = db_.query(QStringLiteral("select 品牌 from 品牌 order by 品牌"));
        QStringList expected{QStringLiteral("乙")};
        expected << (kept ? QStringList{text, text + u'2'} : QStringList{QStringLiteral("甲")});
        expected.sort();
        QStringList stored = brands.columnTexts(QStringLiteral("品牌"));
        stored.sort();
        QCOMPARE(stored, expected);
        const RecordCursor found = db_.query(QStringLiteral("select count(*) from 品牌 where 品牌=?"), {text});
        QCOMPARE(found.failed(), !kept);
        if (kept)
            QCOMPARE(found.value(0).toLongLong(), 1);
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("before"); // run first, whatever it gives
        QTest::addColumn<bool>("injected");  // the write fails as failExecuteAfter(0) makes it
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Rows>("expect");
        QTest::addColumn<WriteResult::Outcome>("outcome");
        QTest::addColumn<int>("rows");
        using O = WriteResult::Outcome;
        const QString none;
        const QString addBrand = QStringLiteral("insert into 品牌 values ('乙')");
        const QString renameParts = QStringLiteral("update 配件管理 set 名称='新' where 名称='件'");
        const QString renameNone = QStringLiteral("update 配件管理 set 名称='新' where 配件编号=9");
        QTest::newRow("one row") << none << false << addBrand << Rows::ExactlyOne << O::Written << 1;
        QTest::newRow("no row, any") << none << false << renameNone << Rows::Any << O::Written << 0;
        QTest::newRow("no row, at least one") << none << false << renameNone << Rows::AtLeastOne << O::Refused << 0;
        QTest::newRow("two rows, at least one") << none << false << renameParts << Rows::AtLeastOne << O::Written << 2;
        QTest::newRow("two rows, exactly one") << none << false << renameParts << Rows::ExactlyOne << O::Refused << 2;
        QTest::newRow("refused by its guard")
            << none << false
            << QStringLiteral("insert into 品牌 select '甲' where not exists (select 1 from 品牌 where 品牌='甲')")
            << Rows::ExactlyOne << O::Refused << 0;
        QTest::newRow("refused by a unique key")
            << none << false << QStringLiteral("insert into 品牌 values ('甲')") << Rows::Any << O::Refused << 0;
        QTest::newRow("statement fails") << none << false << QStringLiteral("insert into 没有这个表 values (1)")
                                         << Rows::Any << O::Failed << 0;
        QTest::newRow("injected failure") << none << true << addBrand << Rows::Any << O::Failed << 0;
        // The engine's last error is of the refusal before: the failure is still a failure.
        QTest::newRow("failure after a refusal by key")
            << QStringLiteral("insert into 品牌 values ('甲')") << true << addBrand << Rows::Any << O::Failed << 0;
    }

    void outcomes()
    {
        QFETCH(QString, before);
        QFETCH(bool, injected);
        QFETCH(QString, sql);
        QFETCH(Rows, expect);
        QFETCH(WriteResult::Outcome, outcome);
        QFETCH(int, rows);
        QList<DataFailure> heard;
        db_.setFailureHandler([&heard](DataFailure failure) { heard << failure; });
        if (!before.isEmpty())
            db_.write(before);
        if (injected)
            db_.failExecuteAfter(0);
        const WriteResult result = db_.write(sql, {}, expect);
        QCOMPARE(result.outcome(), outcome);
        QCOMPARE(result.ok(), outcome == WriteResult::Outcome::Written);
        QCOMPARE(result.rows(), rows);
        QCOMPARE(result.failure(), outcome == WriteResult::Outcome::Failed ? DataFailure::Other : DataFailure::None);
        // A write its caller words is not heard of as damage.
        QVERIFY(heard.isEmpty());
        db_.setFailureHandler({});
    }

    // A write refused inside a transaction leaves the transaction to its caller: what came before and
    // what follows are committed together. The last insert key names the row that went in.
    void aRefusalKeepsTheTransaction()
    {
        QVERIFY(db_.beginTransaction());
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('乙')"), {}, Rows::ExactlyOne));
        const qint64 second = db_.lastInsertRowId();
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('甲')")).refused());
        QVERIFY(db_.write(QStringLiteral("update 配件管理 set 名称=? where 配件编号=?"), {QStringLiteral("改"), 9},
                          Rows::ExactlyOne)
                    .refused());
        QVERIFY(db_.query(QStringLiteral("select * from 没有这个表")).failed());
        QCOMPARE(db_.lastInsertRowId(), second);
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values (?)"), {QStringLiteral("丙")}, Rows::ExactlyOne));
        const qint64 third = db_.lastInsertRowId();
        QVERIFY(db_.commitTransaction());
        QCOMPARE(db_.rowById(QStringLiteral("品牌"), second).readText(QStringLiteral("品牌")), QStringLiteral("乙"));
        QCOMPARE(db_.rowById(QStringLiteral("品牌"), third).readText(QStringLiteral("品牌")), QStringLiteral("丙"));
        QCOMPARE(db_.query(QStringLiteral("select 品牌 from 品牌 order by rowid")).columnTexts(QStringLiteral("品牌")),
                 QStringList({"甲", "乙", "丙"}));
    }

    // Values meet their columns as on the file: a number typed as text finds the number, a text that is
    // no number finds nothing (and is no error), a fraction compares with whole numbers as a number.
    void valuesMeetTheirColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("count");
        const QString byNumber = QStringLiteral("select count(*) from 配件管理 where 配件编号=?");
        const QString below = QStringLiteral("select count(*) from 配件管理 where 配件编号<?");
        QTest::newRow("number as text") << byNumber << QVariant(QStringLiteral("2")) << "1";
        QTest::newRow("text that is no number") << byNumber << QVariant(QStringLiteral("PJ-2")) << "0";
        QTest::newRow("whole double") << byNumber << QVariant(2.0) << "1";
        QTest::newRow("fraction") << below << QVariant(1.5) << "1";
        QTest::newRow("fraction as text") << below << QVariant(QStringLiteral("2.5")) << "2";
        QTest::newRow("number in a text column")
            << QStringLiteral("select count(*) from 品牌 where 品牌=?") << QVariant(7) << "0";
        QTest::newRow("digits of a number column")
            << QStringLiteral("select count(*) from 配件管理 where [配件编号] like ? escape '\\'")
            << QVariant(QStringLiteral("%2%")) << "1";
    }

    void valuesMeetTheirColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, count);
        const RecordCursor found = db_.query(sql, {value});
        QVERIFY2(!found.failed(), qPrintable(db_.errorText()));
        QCOMPARE(found.readFirstColumn(), count);
    }

    // The deletes take a condition as data; an empty one empties the table.
    void deleteWhereTakesACondition()
    {
        QCOMPARE(db_.deleteWhere(QStringLiteral("配件管理"), Condition::equals(QStringLiteral("配件编号"), 2),
                                 Rows::ExactlyOne)
                     .rows(),
                 1);
        QVERIFY(db_.deleteWhere(QStringLiteral("配件管理"), Condition::equals(QStringLiteral("配件编号"), 2),
                                Rows::ExactlyOne)
                    .refused());
        QVERIFY(db_.deleteWhere(QStringLiteral("品牌"), Condition(), Rows::Any));
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("0"));
    }

    void totalsCoverTheListedRows_data()
    {
        QTest::addColumn<QString>("first"); // the list's first test
        QTest::addColumn<QVariantList>("firstValues");
        QTest::addColumn<QString>("second"); // joined with "and"; empty for none
        QTest::addColumn<QVariantList>("secondValues");
        QTest::addColumn<int>("listed");
        QTest::newRow("every row") << "" << QVariantList() << "" << QVariantList() << 9;
        QTest::newRow("one test") << "类型 = ?" << QVariantList{0} << "" << QVariantList() << 3;
        QTest::newRow("two tests") << "类型 = ?" << QVariantList{1} << "[日期] >= ?"
                                   << QVariantList{QStringLiteral("2024-01-03")} << 2;
        // Each test stays whole when joined: the "or" does not reach past its own test.
        QTest::newRow("a test with or") << "类型 = 0 or 类型 is null" << QVariantList() << "[日期] < ?"
                                        << QVariantList{QStringLiteral("2024-01-05")} << 3;
    }

    // A total composed from a list covers exactly the rows the list shows, and so does its count.
    void totalsCoverTheListedRows()
    {
        QFETCH(QString, first);
        QFETCH(QVariantList, firstValues);
        QFETCH(QString, second);
        QFETCH(QVariantList, secondValues);
        QFETCH(int, listed);
        // Nine entries, day n of January holding n yuan: kinds 0, 1, none in turn.
        for (int day = 1; day <= 9; ++day)
            QVERIFY(db_.write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 金额) values (?, ?, ?, ?)"),
                              {QString::number(day), QDate(2024, 1, day),
                               day % 3 == 0 ? QVariant() : QVariant(day % 3 == 1 ? 0 : 1), day},
                              Rows::ExactlyOne));
        ListStatement list{QStringLiteral("日常收支"), Condition(), QStringLiteral("编号 desc")};
        if (!first.isEmpty())
            list.condition = Condition::test(first, firstValues);
        if (!second.isEmpty())
            list.condition &= Condition::test(second, secondValues);

        double shownSum = 0;
        int shown = 0;
        for (RecordCursor rows = db_.query(list.sql(), list.values()); !rows.isEOF(); rows.moveNext()) {
            shownSum += rows.readDouble(QStringLiteral("金额"));
            ++shown;
        }
        QCOMPARE(shown, listed);
        const RecordCursor totals = db_.query(list.select(QStringLiteral("total(金额), count(*)")), list.values());
        QVERIFY(!totals.failed());
        QCOMPARE(totals.value(0).toDouble(), shownSum);
        QCOMPARE(totals.value(1).toInt(), listed);
        // The streamed list and the first page hold the same rows.
        std::vector<qint64> ids;
        const std::unique_ptr<RowStream> stream = db_.streamRows(list);
        QVERIFY(stream && stream->read(ids, 100, std::chrono::seconds(10)) && stream->atEnd());
        QCOMPARE(int(ids.size()), listed);
        QCOMPARE(db_.loadPage(list).total, listed);
    }
};

QTEST_GUILESS_MAIN(WritesTest)
#include "tst_writes.moc"
