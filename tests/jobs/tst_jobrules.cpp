// The repair workbench's rules that need no window.
#include "data/TextForms.h"
#include "jobs/JobRules.h"

#include <QtTest>

using namespace qinghe;

// Pins down the job rules as plain functions: status to label and colour, filter boxes to a
// condition, typed job number to search value, typed text to amount, then the earnings sum and the
// wording of the questions and balloons. Where a slot has a partner ending in _data, Qt Test runs
// that partner first and then the slot once per row, so column names and types there must agree
// with the QFETCH lines. No row or slot leaves state behind for another. No application object
// exists while they run, so the rules called here must work without one.
class JobRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusLabelsAndColours_data();
    void statusLabelsAndColours();
    void filterCondition_data();
    void filterCondition();
    void jobNumberSearchValue_data();
    void jobNumberSearchValue();
    void amounts_data();
    void amounts();
    void earnings();
    void texts();
};

void JobRulesTest::statusLabelsAndColours_data()
{
    // A QVariant column lets the rows pass an int, a double or a null, as a database field may
    // deliver them.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour"); // empty = no colour
    QTest::newRow("0") << QVariant(0) << "等待处理"
                       << "#ffff00";
    QTest::newRow("1") << QVariant(1) << "正在处理"
                       << "#00e080";
    QTest::newRow("2") << QVariant(2) << "已派工"
                       << "#80e000";
    QTest::newRow("3") << QVariant(3) << "等待取机"
                       << "#00ffff";
    QTest::newRow("4") << QVariant(4) << "已完成"
                       << "#c0c0c0";
    // A real equal to a whole status counts as that status, while 2.5 further down must not be cut
    // to 2 and shown as 已派工.
    QTest::newRow("4 as real") << QVariant(4.0) << "已完成"
                               << "#c0c0c0";
    // With -1 below, this pins both ends of the known range 0 to 4: outside it there is neither
    // label nor colour.
    QTest::newRow("5") << QVariant(5) << ""
                       << "";
    QTest::newRow("-1") << QVariant(-1) << ""
                        << "";
    QTest::newRow("2.5") << QVariant(2.5) << ""
                         << "";
    // toInt() on a null QVariant gives 0, so a rule that converted without testing for null would
    // show 等待处理 here.
    QTest::newRow("NULL") << QVariant() << ""
                          << "";
}

void JobRulesTest::statusLabelsAndColours()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QCOMPARE(jobStatusLabel(stored), label);
    const QColor c = jobStatusColor(stored);
    // The name of an invalid QColor is "#000000", not an empty text, so invalid colours are mapped
    // to empty before comparing.
    QCOMPARE(c.isValid() ? c.name() : QString(), colour);
}

void JobRulesTest::filterCondition_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("condition");
    QTest::newRow("opening") << QList<int>{0, 1, 2} << "维修状态 in (0,1,2)";
    // All five boxes still give a list, not an empty condition, so a job with a status outside 0
    // to 4 stays out.
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << "维修状态 in (0,1,2,3,4)";
    QTest::newRow("collection only") << QList<int>{3} << "维修状态 in (3)";
    QTest::newRow("none means all") << QList<int>{} << "";
}

void JobRulesTest::filterCondition()
{
    QFETCH(QList<int>, checked);
    QFETCH(QString, condition);
    // The braces set all five flags to false, and a status is its own index, so the rows may hold
    // 0 to 4 only. {3} becomes false, false, false, true, false.
    std::array<bool, 5> boxes{};
    for (int status : checked)
        boxes[size_t(status)] = true;
    QCOMPARE(statusFilterCondition(boxes).text(), condition);
}

void JobRulesTest::jobNumberSearchValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("code") << "YW-12"
                          << "12";
    QTest::newRow("lower case") << "yw-12"
                                << "12";
    QTest::newRow("mixed case") << "Yw-12"
                                << "12";
    QTest::newRow("full width code") << "ＹＷ－１２"
                                     << "12";
    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("full width number") << "１２"
                                       << "12";
    // The leading space is the full-width one, so it has to be recognised and dropped before the
    // prefix can match.
    QTest::newRow("code after a space") << "　YW-12"
                                        << "12";
    QTest::newRow("other text kept") << "A-12"
                                     << "A-12";
    // Nothing is left after the prefix, so the value is empty and does not fall back to the typed
    // text.
    QTest::newRow("prefix alone") << "YW-"
                                  << "";
}

void JobRulesTest::jobNumberSearchValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    // The namespace is needed: inside the class the bare name finds this slot, which takes no
    // argument.
    QCOMPARE(qinghe::jobNumberSearchValue(typed), value);
}

void JobRulesTest::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("storable");
    // Text that is no amount still yields 0 from amountOf(), so isAmount() is what tells an empty
    // field from a typed 0.
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("whole") << "50" << 50.0 << true;
    QTest::newRow("decimal") << "12.5" << 12.5 << true;
    QTest::newRow("dot only") << "." << 0.0 << false;
    QTest::newRow("text") << "abc" << 0.0 << false;
    QTest::newRow("design-time star") << "*" << 0.0 << false;
}

void JobRulesTest::amounts()
{
    QFETCH(QString, text);
    QFETCH(double, amount);
    QFETCH(bool, storable);
    QCOMPARE(amountOf(text), amount);
    QCOMPARE(isAmount(text), storable);
}

// A line holds quantity, line total and purchase price per piece. Its margin is the total less
// quantity times purchase price, so {2, 60, 18} gives 60 - 36 = 24.
void JobRulesTest::earnings()
{
    // Sold at 30, bought at 18, two of them: 24 of margin; the fees count in full.
    QCOMPARE(jobEarnings({{2, 60, 18}}, 50, 20), 94.0);
    QCOMPARE(jobEarnings({}, 50, 20), 70.0);
    // A part with no quantity yet adds nothing; one sold below cost lowers the earnings.
    QCOMPARE(jobEarnings({{0, 0, 18}, {1, 10, 15}}, 0, 0), -5.0);
}

void JobRulesTest::texts()
{
    QCOMPARE(
        settlementQuestion(QStringLiteral("60"), QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("130")),
        QStringLiteral("其配件费用为：60\r\n其维修费用为：50\r\n其服务费用为：20\r\n        合计：130"));
    QCOMPARE(settlementQuestionTitle(), QStringLiteral("确认取机？"));
    // Month and day carry no leading zero, and a single space separates the date from the job
    // number.
    QCOMPARE(incomeVoucher(QDate(2024, 3, 5), 17), QStringLiteral("2024-3-5 17"));
    QCOMPARE(cancelQuestion(QStringLiteral("YW-17")), QStringLiteral("你确定要取消【YW-17】维修"));
    // The null remark leaves its caption standing with nothing after it.
    QCOMPARE(followUpBalloon(QStringLiteral("小王"), QStringLiteral("满意"), QStringLiteral("电话"), QString()),
             QStringLiteral(
                 "<font color=#ffffff>回访人：小王<br>回访结果：满意<br>回访形式：电话<br>备注："
                 "</font><br><hr color=red><br><a href=\"修改\"><span style=\"color:#9cd0ff\">修改回访</span></a>"));
    // A stored remark shows as text, never as markup.
    QVERIFY(
        followUpBalloon({}, {}, {}, QStringLiteral("<a href=x>y</a>")).contains(QStringLiteral("&lt;a href=x&gt;")));
    QVERIFY(noFollowUpBalloon().contains(QStringLiteral("该客户没有回访信息，是否添加？")));
    QVERIFY(noFollowUpBalloon().contains(QStringLiteral(">回访用户</span></a>")));
    // Without the scheme's leave the links are grey text.
    for (const QString& balloon : {followUpBalloon({}, {}, {}, {}, false), noFollowUpBalloon(false)}) {
        QVERIFY2(!balloon.contains(QStringLiteral("<a ")), qPrintable(balloon));
        QVERIFY(balloon.contains(QStringLiteral("<span style=\"color:#8c8c8c\">")));
    }
    QCOMPARE(deductionLabel(QVariant(1)), QStringLiteral("已扣"));
    QCOMPARE(deductionLabel(QVariant(0)), QStringLiteral("未扣"));
    // A null mark reads the same as 0, not deducted.
    QCOMPARE(deductionLabel(QVariant()), QStringLiteral("未扣"));
    // Letters keep their case, and the full-width space at the end becomes a plain one instead of
    // being trimmed.
    QCOMPARE(toHalfWidth(QStringLiteral("ＡＢｃ１２３－　")), QStringLiteral("ABc123- "));
}

QTEST_APPLESS_MAIN(JobRulesTest)
#include "tst_jobrules.moc"
