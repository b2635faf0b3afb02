/*
 * Checks the texts made from a date: the weekday, the stem and branch name of the year, and the
 * label that joins them to the date. Tables of chosen dates cover ordinary days, both sides of 立春
 * and invalid dates. A sweep then takes the day each year turns from a fixture and the expected
 * name from cycleName(), and probes both sides of every turn from 1901 to 2100. The tests share no
 * state and call the functions directly, without a window.
 */
#include "shell/ChineseDateLabel.h"

#include <QFile>
#include <QTest>

using namespace qinghe;

namespace {

// Independent of the code under test: 4 AD opened a 甲子 cycle.
QString cycleName(int year)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // For 2012, 2008 % 60 is 28, so stem 8 and branch 4 give 壬辰. The added 60 keeps the index from
    // going negative for years before 4, where % yields a negative remainder.
    const int index = ((year - 4) % 60 + 60) % 60;
    return QString(stems[index % 10]) + branches[index % 12];
}

} // namespace

class TestChineseDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weekday_data();
    void weekday();
    void labelText_data();
    void labelText();
    void stemBranch_data();
    void stemBranch();
    void everyLichunFrom1901To2100();
};

void TestChineseDate::weekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Monday") << QDate(2012, 3, 12) << QStringLiteral("星期一");
    QTest::newRow("Wednesday") << QDate(2012, 3, 14) << QStringLiteral("星期三");
    QTest::newRow("Saturday") << QDate(2012, 3, 17) << QStringLiteral("星期六");
    QTest::newRow("Sunday") << QDate(2012, 3, 18) << QStringLiteral("星期天");
    // A default QDate is invalid and must give an empty text, not some weekday.
    QTest::newRow("invalid") << QDate() << QString();
}

void TestChineseDate::weekday()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(weekdayText(date), expected);
}

void TestChineseDate::labelText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Saturday 17 March") << QDate(2012, 3, 17) << QStringLiteral("壬辰年2012年3月17日星期六");
    // The name and the number of the year differ here: 1 February 2012 still belongs to 辛卯, the
    // name of 2011. The next row, four days later, has turned to 壬辰. Day and month carry no
    // leading zero.
    QTest::newRow("before 立春 2012") << QDate(2012, 2, 1) << QStringLiteral("辛卯年2012年2月1日星期三");
    QTest::newRow("after 立春 2012") << QDate(2012, 2, 5) << QStringLiteral("壬辰年2012年2月5日星期天");
    QTest::newRow("Monday, two-digit month") << QDate(2024, 12, 30) << QStringLiteral("甲辰年2024年12月30日星期一");
    QTest::newRow("invalid") << QDate() << QString();
}

void TestChineseDate::labelText()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(dateLabelText(date), expected);
}

void TestChineseDate::stemBranch_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // January 1901 still carries the name of 1900: 1896 % 60 is 36, which gives 庚子.
    QTest::newRow("first day of the range") << QDate(1901, 1, 1) << QStringLiteral("庚子");
    QTest::newRow("立春 1901") << QDate(1901, 2, 4) << QStringLiteral("辛丑");
    QTest::newRow("last day of the range") << QDate(2100, 12, 31) << QStringLiteral("庚申");
    // Outside the table the year turns on 4 February.
    QTest::newRow("1900-02-03") << QDate(1900, 2, 3) << QStringLiteral("己亥");
    QTest::newRow("1900-02-04") << QDate(1900, 2, 4) << QStringLiteral("庚子");
    QTest::newRow("2101-02-03") << QDate(2101, 2, 3) << QStringLiteral("庚申");
    QTest::newRow("2101-02-04") << QDate(2101, 2, 4) << QStringLiteral("辛酉");
    QTest::newRow("4 AD") << QDate(4, 6, 1) << QStringLiteral("甲子");
    QTest::newRow("invalid") << QDate() << QString();
}

void TestChineseDate::stemBranch()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(stemBranchYear(date), expected);
}

// The 立春 dates come from a published calendar library's tables, not from our own computation.
void TestChineseDate::everyLichunFrom1901To2100()
{
    QFile file(QStringLiteral(QINGHE_FIXTURES "/lichun_1901_2100.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    int year = 1901;
    QStringList wrong; // every faulty year at once, not just the first
    // Collects mismatches rather than asserting, because a QCOMPARE inside the lambda would only
    // leave the lambda and not the test.
    const auto expect = [&](const QDate& date, const QString& name) {
        const QString actual = stemBranchYear(date);
        if (actual != name)
            wrong << QStringLiteral("%1: %2 instead of %3").arg(date.toString(Qt::ISODate), actual, name);
    };
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QDate lichun = QDate::fromString(line, Qt::ISODate);
        QVERIFY2(lichun.isValid(), qPrintable(line));
        // The fixture must hold one date per year in rising order; a gap, a duplicate or a swapped
        // line stops the test here.
        QCOMPARE(lichun.year(), year);
        QCOMPARE(lichun.month(), 2);
        // 1 January and the eve of 立春 keep the old name, while 立春 itself and 31 December have the
        // new one. For 1901 that is 庚子 twice, then 辛丑 twice.
        expect(QDate(year, 1, 1), cycleName(year - 1));
        expect(lichun.addDays(-1), cycleName(year - 1));
        expect(lichun, cycleName(year));
        expect(QDate(year, 12, 31), cycleName(year));
        ++year;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // The counter starts at 1901 and rises once per date, so 2101 proves that 200 dates were read.
    // An empty or cut-off fixture would otherwise pass with no wrong year.
    QCOMPARE(year, 2101);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestChineseDate)
#include "tst_chinesedate.moc"
