// The parts stock's rules that need no window: the number search value, typed numbers, the
// purchase voucher and amount.
#include "data/TextForms.h"
#include "masterdata/PartStockRules.h"

#include <QtTest>

using namespace qinghe;

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name without that ending then runs once per row. The rules under test
// are called as plain functions on literal values, so no store or window is set up.
class PartStockRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The column names and types here have to match the QFETCH lines in searchValue(), which look
    // them up by name at run time.
    void searchValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("prefixed") << "PJ-7"
                                  << "7";
        QTest::newRow("lower case") << "pj-7"
                                    << "7";
        QTest::newRow("mixed case") << "Pj-170"
                                    << "170";
        QTest::newRow("full width") << QStringLiteral("ＰＪ－７") << "7";
        QTest::newRow("plain number") << "7"
                                      << "7";
        // Full-width digits typed by an input method find the same parts as half-width ones.
        QTest::newRow("full-width digit alone") << QStringLiteral("７") << QStringLiteral("7");
        // The prefix need not open the text: whatever stands before it is dropped together with
        // it.
        QTest::newRow("text before the prefix") << QStringLiteral("x PJ-7") << QStringLiteral("7");
    }
    void searchValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QCOMPARE(partNumberSearchValue(typed), value);
    }

    // Full-width letters, digits and signs lie in one Unicode block, but the full-width space lies
    // outside it and needs its own mapping, so the sample includes one. Letter case is kept, and
    // Chinese text and characters already half-width pass through unchanged.
    void halfWidth()
    {
        QCOMPARE(toHalfWidth(QStringLiteral("ＡＢｃ１２３　－．％")), QStringLiteral("ABc123 -.%"));
        QCOMPARE(toHalfWidth(QStringLiteral("电容PJ-1")), QStringLiteral("电容PJ-1"));
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "12" << true << qint64(12);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("spaces around") << " 5 " << true << qint64(5);
        // Fifteen nines lie well within qint64, so they must come back exactly.
        QTest::newRow("fifteen digits") << "999999999999999" << true << qint64(999999999999999);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("minus alone") << "-" << false << qint64(0);
        QTest::newRow("decimal") << "1.5" << false << qint64(0);
        QTest::newRow("minus inside") << "1-2" << false << qint64(0);
        // Twenty digits exceed the largest qint64, 9223372036854775807, so the parser must return
        // nothing rather than a wrapped value.
        QTest::newRow("too large") << "99999999999999999999" << false << qint64(0);
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto parsed = parseWholeNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        // Rows marked invalid carry a filler value. An empty optional must not be dereferenced, so
        // the value is compared for valid rows only.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void decimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("negative") << "-0.5" << true << -0.5;
        // Digits may be missing on one side of the point but not on both, as the "point alone" row
        // shows.
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "12." << true << 12.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("minus alone") << "-" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
    }
    void decimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = parseDecimalNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void purchase()
    {
        // Month and day are written without leading zeros, and one space separates the date from
        // the number.
        QCOMPARE(purchaseVoucherNumber(QDate(2012, 3, 7), QStringLiteral("12")), QStringLiteral("2012-3-7 12"));
        QCOMPARE(purchaseVoucherNumber(QDate(2013, 11, 25), QStringLiteral("3")), QStringLiteral("2013-11-25 3"));
        QCOMPARE(purchaseAmount(3, QStringLiteral("12.5")), 37.5);
        QCOMPARE(purchaseAmount(5, QStringLiteral("12")), 60.0);
        // A negative quantity gives a negative amount: -3 × 12 = -36.
        QCOMPARE(purchaseAmount(-3, QStringLiteral("12")), -36.0);
        // A part stored without a purchase price books nothing rather than failing.
        QCOMPARE(purchaseAmount(5, QString()), 0.0);
    }
};

QTEST_APPLESS_MAIN(PartStockRulesTest)
#include "tst_partstockrules.moc"
