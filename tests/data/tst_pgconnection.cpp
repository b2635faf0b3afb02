// What only the server engine has: the statements in the server's dialect, the address and its TLS
// rule, signing in, a connection that is lost, the trigram indexes and the laying out of a database.
// The dialect and the address need no server; the rest runs on the test server (QINGHE_TEST_SERVER).
#include "data/DataFailure.h"
#include "data/PgConnection.h"
#include "data/PgDialect.h"
#include "data/Schema.h"
#include "data/ServerAddress.h"
#include "data/ShopDatabase.h"
#include "jobs/RepairStatements.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "kit/TestDatabase.h"

using namespace qinghe;

namespace {

// The test cluster's role that signs in with a password (scripts/pg-test-cluster).
const QString kPasswordRole = QStringLiteral("qinghe_pw");
const QString kPassword = QStringLiteral("qinghe-pw");

QStringList dataLogLines;
void keepDataLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category) == "qinghe.data")
        dataLogLines << text;
}

} // namespace

class PgConnectionTest : public QObject {
    Q_OBJECT
private:
    testkit::TestDatabase shop_;
    ShopDatabase db_;

    // A session of the test server's own user on its first database, for what the test does around the shop.
    static std::unique_ptr<PgConnection> administrator()
    {
        auto admin = std::make_unique<PgConnection>();
        if (!admin->open(*testServer()))
            qWarning("%s", qPrintable(admin->errorText()));
        return admin;
    }
    static std::optional<ServerAddress> testServer() { return testkit::testServer(); }

private Q_SLOTS:
    void cleanup() { db_.close(); }

    void translation_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("placeholders");
        const auto row = [](const char* name, const char* sql, const char* server, int placeholders) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(server) << placeholders;
        };
        row("placeholders, and the insertion order of a list", "select * from 品牌 where 品牌=? or 品牌=?",
            "select * from 品牌 where 品牌=$1 or 品牌=$2 order by rowid", 2);
        row("the order goes before the limit", "select * from 维修业务 where 业务编号=? limit 1",
            "select * from 维修业务 where 业务编号=$1 order by rowid limit 1", 1);
        row("a list's own order stays", "select * from 配件管理 order by 配件编号 desc",
            "select * from 配件管理 order by 配件编号 desc", 0);
        row("no order for a count", "select count(*) from 配件管理 where 数量<?",
            "select count(*) from 配件管理 where 数量<$1", 1);
        row("no order for a join", "select * from 检修配件 l join 维修业务 j on j.业务编号=l.业务编号",
            "select * from 检修配件 l join 维修业务 j on j.业务编号=l.业务编号", 0);
        row("literals and quoted names are left alone", "select '?[x]' as \"a?\", ? from 品牌 where 品牌 = 'it''s ?'",
            "select '?[x]' as \"a?\", $1 from 品牌 where 品牌 = 'it''s ?'", 1);
        row("brackets and like", "select * from 维修业务 where [客户名称] like ? escape '\\'",
            "select * from 维修业务 where (\"客户名称\")::text ilike $1 escape '\\' order by rowid", 1);
        row("not like, qualified", "select count(*) from 配件管理 p where p.名称 not like ?",
            "select count(*) from 配件管理 p where (p.名称)::text not ilike $1", 1);
        row("a like in a subquery",
            "select * from 维修业务 where 流水号 in (select 流水号 from 维修业务 where "
            "[业务编号] like ? escape '\\')",
            "select * from 维修业务 where 流水号 in (select 流水号 from 维修业务 where (\"业务编号\")::text ilike $1 "
            "escape '\\') order by rowid",
            1);
        row("an insert returns its key", "insert into 品牌 values (?)", "insert into 品牌 values ($1) returning rowid",
            1);
        row("insert or ignore", "insert or ignore into 配件 values (?)",
            "insert  into 配件 values ($1) on conflict do nothing returning rowid", 1);
        row("updates are as written", "update 检修配件 set 扣除=1 where rowid=? and coalesce(扣除,0)<>1",
            "update 检修配件 set 扣除=1 where rowid=$1 and coalesce(扣除,0)<>1", 1);
    }

    void translation()
    {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(int, placeholders);
        const PgStatement statement = PgDialect::translate(sql);
        QCOMPARE(QString::fromUtf8(statement.text), server);
        QCOMPARE(statement.placeholders, placeholders);
        QCOMPARE(statement.returnsKey, sql.startsWith(QStringLiteral("insert")));
    }

    // A stream reads only the keys, in the list's order.
    void streamsReadKeysOnly()
    {
        QCOMPARE(PgDialect::keysOnly(QStringLiteral("select rowid, * from 配件管理 where 数量<? order by 配件编号")),
                 QStringLiteral("select rowid from 配件管理 where 数量<? order by 配件编号"));
        QCOMPARE(QString::fromUtf8(PgDialect::translate(PgDialect::keysOnly(QStringLiteral(
                                                            "select rowid, * from 配件管理 where 数量<?")))
                                       .text),
                 QStringLiteral("select rowid from 配件管理 where 数量<$1 order by rowid"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("describe");
        QTest::addColumn<bool>("refused");
        QTest::newRow("socket") << "host=/run/postgresql dbname=shop user=counter"
                                << "counter@/run/postgresql/shop" << false;
        QTest::newRow("localhost without tls") << "host=localhost port=5433 dbname=shop sslmode=disable"
                                               << "localhost:5433/shop" << false;
        QTest::newRow("loopback") << "host=127.0.0.1 dbname=shop sslmode=disable"
                                  << "127.0.0.1/shop" << false;
        QTest::newRow("another computer: tls by default") << "host=db.example dbname=shop"
                                                          << "db.example/shop" << false;
        QTest::newRow("another computer without tls")
            << "postgresql://counter:secret-pw@192.168.7.2/shop?sslmode=prefer"
            << "counter@192.168.7.2/shop" << true;
        QTest::newRow("another computer, tls disabled") << "host=db.example dbname=shop sslmode=disable"
                                                        << "db.example/shop" << true;
    }

    // A server on another computer is reached over TLS only; the address as shown never holds the password.
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, describe);
        QFETCH(bool, refused);
        QString error;
        const std::optional<ServerAddress> address = ServerAddress::parse(text, &error);
        QVERIFY2(address, qPrintable(error));
        QCOMPARE(address->describe(), describe);
        QCOMPARE(!address->refusal().isEmpty(), refused);
        if (!address->isLocal())
            QVERIFY(address->effectiveSslMode() == u"require" || refused);
        // Refused before anything goes out on the network.
        PgConnection pg;
        if (refused) {
            QVERIFY(!pg.open(*address));
            QCOMPARE(pg.errorText(), address->refusal());
            QVERIFY(!pg.errorText().contains(QStringLiteral("secret-pw")));
        }
    }

    void unusableAddressesAreRefused()
    {
        QString error;
        QVERIFY(!ServerAddress::parse(QStringLiteral("host=x password=secret-pw bogus=1"), &error));
        QVERIFY(!error.isEmpty() && !error.contains(QStringLiteral("secret-pw")));
        // A setting libpq knows but the shop does not use is named.
        QVERIFY(!ServerAddress::parse(QStringLiteral("host=x password=secret-pw service=shop"), &error));
        QVERIFY2(error.contains(QStringLiteral("service")) && !error.contains(QStringLiteral("secret-pw")),
                 qPrintable(error));
        QVERIFY(!ServerAddress::parse(QStringLiteral("host='secret-pw"), &error));
        QVERIFY(!error.contains(QStringLiteral("secret-pw")));
    }

    // A password given directly or by a libpq password file signs in; a wrong one is refused as such
    // (not as a lost connection), and no password reaches an error text or the log.
    void signingIn()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QTemporaryDir dir;
        const QString passFile = dir.filePath(QStringLiteral("pgpass"));
        QFile pass(passFile);
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write(QStringLiteral("*:*:*:%1:%2\n").arg(kPasswordRole, kPassword).toUtf8());
        pass.close();
        QVERIFY(pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

        ServerAddress address = *testServer();
        address.user = kPasswordRole;
        const auto previous = qInstallMessageHandler(keepDataLog);
        dataLogLines.clear();
        PgConnection pg;
        address.password = QStringLiteral("wrong-secret");
        QVERIFY(!pg.open(address));
        QCOMPARE(pg.failure(), DataFailure::Other);
        QVERIFY(!pg.errorText().contains(QStringLiteral("wrong-secret")));
        address.password.clear();
        QVERIFY(!pg.open(address));
        address.password = kPassword;
        QVERIFY2(pg.open(address), qPrintable(pg.errorText()));
        address.password.clear();
        address.passFile = passFile;
        QVERIFY2(pg.open(address), qPrintable(pg.errorText()));
        QCOMPARE(pg.query(QStringLiteral("select current_user")).readFirstColumn(), kPasswordRole);
        qInstallMessageHandler(previous);
        QVERIFY(!dataLogLines.isEmpty());
        for (const QString& line : dataLogLines)
            QVERIFY2(!line.contains(QStringLiteral("secret")) && !line.contains(kPassword), qPrintable(line));
    }

    // A connection the server drops is a lost connection, said as such; a transaction it cut off
    // wrote nothing, and the next statement works on a connection made anew.
    void aLostConnectionIsSaidAndMadeAgain()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(shop_.openFresh(db_, Engine::Server));
        const std::unique_ptr<PgConnection> admin = administrator();
        const auto dropSessions = [&] {
            QVERIFY(!admin
                         ->query(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                "where datname = ?"),
                                 {shop_.server().database})
                         .failed());
        };
        QList<DataFailure> heard;
        db_.setFailureHandler([&heard](DataFailure failure) { heard << failure; });

        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('甲')")));
        QVERIFY(db_.beginTransaction());
        QVERIFY(db_.write(QStringLiteral("update 配件管理 set 数量=数量-1")));
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('乙')")));
        dropSessions();
        QVERIFY(db_.write(QStringLiteral("insert into 品牌 values ('丙')")).failed());
        QCOMPARE(db_.failure(), DataFailure::ConnectionLost);
        QCOMPARE(failureMessage(db_.failure()), QStringLiteral("无法连接数据库服务器，请检查网络后重试！"));
        QVERIFY(!db_.commitTransaction());
        db_.rollbackTransaction();
        QVERIFY(heard.contains(DataFailure::ConnectionLost));

        QCOMPARE(db_.query(QStringLiteral("select 品牌 from 品牌 order by rowid")).columnTexts(QStringLiteral("品牌")),
                 QStringList{QStringLiteral("甲")});
        dropSessions();
        const RecordCursor lost = db_.query(QStringLiteral("select count(*) from 品牌"));
        QCOMPARE(lost.failure(), DataFailure::ConnectionLost);
        QCOMPARE(db_.query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(), QStringLiteral("1"));
        db_.setFailureHandler({});
    }

    void searchesUseTheTrigramIndexes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("index");
        QTest::newRow("customer") << "客户名称"
                                  << "维修业务_客户名称_trgm";
        QTest::newRow("mobile") << "手机"
                                << "维修业务_手机_trgm";
        QTest::newRow("serial number") << "序列号"
                                       << "维修业务_序列号_trgm";
        QTest::newRow("job number") << "业务编号"
                                    << "维修业务_业务编号_trgm";
    }

    // The board's "contains" search is answered by a trigram index (the planner made to prefer one:
    // an empty table would be scanned).
    void searchesUseTheTrigramIndexes()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QFETCH(QString, column);
        QFETCH(QString, index);
        QVERIFY(shop_.openFresh(db_, Engine::Server));
        QVERIFY(db_.write(QStringLiteral("set enable_seqscan = off")));
        const std::optional<ListStatement> search = RepairStatements::searchJobs(column, QStringLiteral("%1380%"));
        QVERIFY(search);
        const RecordCursor plan = db_.query(QStringLiteral("explain ") + search->sql(), search->values());
        QVERIFY2(!plan.failed(), qPrintable(db_.errorText()));
        const QString said = plan.columnTexts(plan.columnNames().value(0)).join(u'\n');
        QVERIFY2(said.contains(index), qPrintable(said));
    }

    // Money stays exact to the fen: sums of fen amounts add exactly, and a figure reads as on the file.
    void moneyIsExact()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(shop_.openFresh(db_, Engine::Server));
        for (int i = 0; i < 10; ++i)
            QVERIFY(db_.write(QStringLiteral("insert into 日常收支 (单据编号, 金额) values (?, ?)"),
                              {QString::number(i), i % 2 ? 0.1 : 19.99}));
        QCOMPARE(db_.query(QStringLiteral("select sum(金额)::text from 日常收支")).readFirstColumn(),
                 QStringLiteral("100.45"));
        QCOMPARE(db_.query(QStringLiteral("select total(金额) from 日常收支")).readFirstColumn(),
                 QStringLiteral("100.45"));
        QCOMPARE(db_.query(QStringLiteral("select 金额 from 日常收支 where 单据编号='0'")).readText(0),
                 QStringLiteral("19.99"));
    }

    // A database is laid out once; a role that may not make the trigram extension is told what its
    // administrator must run, and lays the shop out once the extension is there.
    void layingOutADatabase()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(shop_.openFresh(db_, Engine::Server));
        db_.close();
        QString error;
        QVERIFY(!ShopDatabase::create(shop_.server(), &error));
        QVERIFY2(error.contains(QStringLiteral("已有本程序的数据表")), qPrintable(error));

        const std::unique_ptr<PgConnection> admin = administrator();
        const QString name = QStringLiteral("qinghe_test_%1_limited").arg(QCoreApplication::applicationPid());
        QVERIFY(admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(name)));
        QVERIFY(admin->write(QStringLiteral("create database %1").arg(name)));
        const auto dropIt =
            qScopeGuard([&] { admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(name)); });
        ServerAddress limited = *testServer();
        limited.database = name;
        limited.user = kPasswordRole;
        limited.password = kPassword;
        QVERIFY(!ShopDatabase::create(limited, &error));
        QVERIFY2(error.contains(QStringLiteral("CREATE EXTENSION pg_trgm;")), qPrintable(error));

        // The administrator makes the extension and lets the shop's role make its tables.
        ServerAddress owner = *testServer();
        owner.database = name;
        PgConnection asOwner;
        QVERIFY(asOwner.open(owner));
        QVERIFY(asOwner.executeScript(
            QStringLiteral("CREATE EXTENSION pg_trgm; GRANT CREATE ON SCHEMA public TO %1").arg(kPasswordRole)));
        asOwner.close();
        QVERIFY2(ShopDatabase::create(limited, &error), qPrintable(error));
        QVERIFY(db_.open(limited));
        QCOMPARE(db_.schemaVersion(), latestSchemaVersion());
        QString report;
        QVERIFY2(db_.integrityCheck(&report), qPrintable(report));
        QCOMPARE(report, QStringLiteral("ok"));
        db_.close();
    }
};

QTEST_GUILESS_MAIN(PgConnectionTest)
#include "tst_pgconnection.moc"
