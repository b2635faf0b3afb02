// The board's "contains" searches on a server shop: with the planner's statistics of some ten
// thousand jobs, the search a counter starts on a customer's name, a mobile number or a
// serial number is answered through the column's trigram index, in the plan the program's list
// cursor gets, and finds exactly the jobs that hold the typed text.
#include "data/PgDialect.h"
#include "data/ShopDatabase.h"
#include "data/TextForms.h"
#include "jobs/RepairStatements.h"

#include <QtTest>

#include "kit/TestDatabase.h"

using namespace qinghe;

namespace {

constexpr int kJobs = 100000;

// Jobs with every searched column varied as a shop's are, and an address and a fault beside them,
// so the table is as wide as a shop's; made on the server in one statement.
QString fillStatement()
{
    const QStringList surnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                               "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
    const QStringList givenNames{"伟",   "芳",   "秀英", "敏",   "静",   "建华", "丽",   "强",   "桂英", "志强",
                                 "晓明", "子涵", "秀兰", "玉兰", "海燕", "国庆", "春梅", "建国", "丽华", "晓东",
                                 "建军", "志红", "淑珍", "桂兰", "凤英", "秀珍", "德明", "文杰", "雅琴", "玉梅"};
    const auto pick = [](const QStringList& words, const char* index) {
        return QStringLiteral("split_part('%1', ',', %2)").arg(words.join(u','), QString::fromLatin1(index));
    };
    return QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 手机, 序列号, 地址, 报修故障, 维修状态, 接修日期) "
                          "select g, %1 || %2, "
                          "'13' || lpad((g::bigint * 2654435761 % 1000000007 % 1000000000)::text, 9, '0'), "
                          "'SN' || (2015 + g % 10) || lpad((g::bigint * 7919 % 100000000)::text, 8, '0'), "
                          "'杭州市西湖区文三路' || (g % 300) || '号', '不制冷，显示E' || (g % 9), g % 5, "
                          "timestamp '2015-01-01' + g * interval '2 hours' from generate_series(1, %3) g")
        .arg(pick(surnames, "1 + g % 20"), pick(givenNames, "1 + (g / 20) % 30"))
        .arg(kJobs);
}

QString storedValue(ShopDatabase& db, const QString& column, int job)
{
    return db.query(QStringLiteral("select [%1] from 维修业务 where 业务编号=?").arg(column), {job}).readText(0);
}

} // namespace

class TrigramSearchTest : public QObject {
    Q_OBJECT
private:
    testkit::TestDatabase shop_;
    ShopDatabase db_;

private Q_SLOTS:
    void initTestCase()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(shop_.openFresh(db_, Engine::Server));
        QVERIFY2(db_.write(fillStatement()), qPrintable(db_.errorText()));
        QVERIFY(db_.write(QStringLiteral("analyze 维修业务")));
        // A table of this size is still read whole faster than through any index; what is to be shown
        // is that nothing else comes before the trigram index then, and in particular not the list
        // order's index walked from its first row with the search as a filter (a cursor's fast start).
        QVERIFY(db_.write(QStringLiteral("set enable_seqscan = off")));
    }

    void answeredByTheTrigramIndex_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("lowerCase");
        // A full name, the middle digits of a mobile number, a serial number's tail typed in lower case.
        QTest::newRow("customer") << "客户名称" << 42 << 0 << 3 << false;
        QTest::newRow("mobile") << "手机" << 77 << 4 << 5 << false;
        QTest::newRow("serial number") << "序列号" << 1234 << 4 << 7 << true;
    }

    void answeredByTheTrigramIndex()
    {
        QFETCH(QString, column);
        QFETCH(int, job);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(bool, lowerCase);
        QString typed = storedValue(db_, column, job).mid(from, length);
        QCOMPARE(typed.size(), length);
        if (lowerCase)
            typed = typed.toLower();
        const std::optional<ListStatement> search = RepairStatements::searchJobs(column, containsPattern(typed));
        QVERIFY(search);

        // The plan of the list's cursor, as the board streams the search's keys.
        const QString streamed =
            PgDialect::keysOnly(search->select(QStringLiteral("rowid, *")) + search->orderClause());
        QVERIFY(db_.beginTransaction());
        const RecordCursor plan = db_.query(
            QStringLiteral("explain declare trigram_plan no scroll cursor for ") + streamed, search->values());
        db_.rollbackTransaction();
        QVERIFY2(!plan.failed(), qPrintable(db_.errorText()));
        const QString said = plan.columnTexts(plan.columnNames().value(0)).join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("维修业务_%1_trgm").arg(column)), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Seq Scan")), qPrintable(said));

        // The index finds what the shop holds, ignoring the case of Latin letters as the file does.
        const RecordCursor holding =
            db_.query(QStringLiteral("select 业务编号 from 维修业务 where strpos(lower([%1]), lower(?)) > 0 "
                                     "order by 流水号")
                          .arg(column),
                      {typed});
        const QStringList expected = holding.columnTexts(QStringLiteral("业务编号"));
        QVERIFY(!expected.isEmpty());
        RecordCursor found = db_.query(search->sql(), search->values());
        QVERIFY2(!found.failed(), qPrintable(db_.errorText()));
        QCOMPARE(found.columnTexts(QStringLiteral("业务编号")), expected);
    }
};

QTEST_GUILESS_MAIN(TrigramSearchTest)
#include "tst_trigramsearch.moc"
