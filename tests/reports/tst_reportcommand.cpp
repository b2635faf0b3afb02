// qinghe-admin report: the tables as CSV for a script, and what the command refuses.
#include "admin/AdminTool.h"
#include "data/ShopSession.h"

#include <QFile>
#include <QTest>

#include "kit/ReportShop.h"
#include "kit/TestInstallation.h"

using namespace qinghe;
using namespace qinghe::testkit;

// Runs the report command in-process through runAdminTool against one installation and checks the
// exit code and the CSV file it writes. initTestCase fills that installation's database once, and
// the tests then share its rows. Each command line goes through report(), which puts the program
// name, the subcommand and the directory in front of the test's own arguments.
class ReportCommandTest : public QObject {
    Q_OBJECT

    TestInstallation inst_;

    int report(const QStringList& arguments)
    {
        return runAdminTool(QStringList{QStringLiteral("qinghe-admin"), QStringLiteral("report"), inst_.dir()} +
                            arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(inst_.isValid());
        ShopSession shop(inst_.dir());
        QVERIFY(shop.openDatabase());
        QVERIFY(ReportShop(shop.database()).fill());
        // Closed before the first command runs, because the command is handed only the directory
        // and has to find the rows stored there.
        shop.close();
    }

    void csvAsOnScreen()
    {
        const QString csv = inst_.path(QStringLiteral("money.csv"));
        QCOMPARE(report({"money", "--from", "2024-03-01", "--to", "2024-03-31", "--csv", csv}), 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The three bytes are the UTF-8 byte order mark; mid(3) below drops them before the text
        // is compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Profit leaves the restock out: 174.00 + 50.00 − 200.50 = 23.50, with the 180.00 only
        // listed.
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
                 QStringLiteral("项目,金额\r\n营业额,210.00\r\n配件成本,36.00\r\n毛利,174.00\r\n进货支出,180.00\r\n"
                                "其他收入,50.00\r\n其他支出,200.50\r\n利润,23.50\r\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown kind") << QStringList{"profit", "--from", "2024-03-01", "--to", "2024-03-31"} << 2;
        QTest::newRow("not a date") << QStringList{"money", "--from", "2024-3-1", "--to", "2024-03-31"} << 2;
        QTest::newRow("backwards") << QStringList{"money", "--from", "2024-04-01", "--to", "2024-03-31"} << 2;
        QTest::newRow("no period") << QStringList{"money"} << 2;
        // The arguments are in order here, so the failure comes from the file and gives 1 instead
        // of 2.
        QTest::newRow("unwritable file")
            << QStringList{"age", "--from", "2024-03-01", "--to", "2024-03-31", "--csv", "/nonexistent/folder/age.csv"}
            << 1;
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QCOMPARE(report(arguments), code);
    }
};

QTEST_GUILESS_MAIN(ReportCommandTest)
#include "tst_reportcommand.moc"
