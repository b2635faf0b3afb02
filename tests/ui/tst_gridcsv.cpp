// A grid's list as a CSV file: read back by Python's csv module it must equal the grid.
#include "kit/PythonCsv.h"
#include "kit/ScriptedPrompts.h"
#include "ui/DataGrid.h"
#include "ui/GridCsv.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// A list that hands out its keys a few hundred at a time, so a long one is still being read when the
// window has shown its first screens.
class SlowRows : public DataGrid::RowSource {
public:
    // The default failAt of -1 matches no key, since keys count up from 0, so such a source runs
    // to its end without failing.
    SlowRows(DataGrid& grid, qint64 rows, qint64 failAt = -1) : grid_(grid), rows_(rows), failAt_(failAt) {}

    // Ignores the wanted count and the time budget: each call adds at most 300 keys behind those
    // already in the vector. A list of 5000 rows therefore takes 17 calls, the last one giving
    // 200.
    bool readKeys(std::vector<qint64>& keys, std::size_t, std::chrono::nanoseconds) override
    {
        for (int n = 0; n < 300 && next_ < rows_; ++n) {
            // With failAt 1500, five calls deliver keys 0 to 1499 and the sixth fails before
            // adding one. next_ stays put, so a further call fails again and atEnd() remains
            // false.
            if (next_ == failAt_)
                return false;
            keys.push_back(next_++);
        }
        return true;
    }
    bool atEnd() const override { return next_ >= rows_; }
    void writeRow(int shopRow, qint64 key) override
    {
        // The text comes from the key, not from shopRow, so a row that is lost, repeated or out of
        // order shows up in the file.
        grid_.setRow(shopRow, {QStringLiteral("第%1行").arg(key), QString::number(key * 1.5)});
    }

private:
    DataGrid& grid_;
    qint64 rows_;
    qint64 failAt_;
    qint64 next_ = 0;
};

} // namespace

// Writes grids with writeGridCsv and reads the files back with a separate CSV reader, so a mistake
// in the quoting can't cancel itself out. Each slot builds its own grid; they share only the
// temporary folder, where the names of the files they write differ. Smaller rules, such as quoting
// one field, are checked directly on csvField, and the last slot goes through the grid's menu
// action with scripted answers to its prompts.
class GridCsvTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private Q_SLOTS:
    void readsBackAsTheGridShowsIt()
    {
        DataGrid grid;
        // Width 0 hides column 4, so in the file the note of grid column 5 moves up to field 4.
        grid.setColumns({QStringLiteral("编号"), QStringLiteral("客户"), QStringLiteral("进货价"),
                         QStringLiteral("数量"), QStringLiteral("内部"), QStringLiteral("备注")},
                        {-1, -1, -1, -1, 0, -1});
        grid.setColumnKind(2, DataGrid::ColumnKind::Currency);
        grid.setColumnKind(3, DataGrid::ColumnKind::Number);
        const QList<QStringList> rows = {
            {QStringLiteral("YW-12"), QStringLiteral("王,小二"), QStringLiteral("12.5"), QStringLiteral("3"),
             QStringLiteral("secret"), QStringLiteral("他说\"修好了\"")},
            {QStringLiteral("YW-13"), QStringLiteral("李四"), QStringLiteral("-0.75"), QStringLiteral("-2"), QString(),
             QStringLiteral("两行\r\n第二行，再见")},
            {QStringLiteral("YW-14"), QString(), QStringLiteral("1234567.891"), QString(), QString(),
             QStringLiteral("只有\n换行")},
        };
        for (const QStringList& row : rows)
            grid.setRow(grid.appendRow(), row);

        // Customers' data: the owner's alone, whatever the umask.
        const QString file = path(QStringLiteral("grid.csv"));
        QString error;
        // With a zero umask the system takes no permission bits away, so owner-only access must
        // come from the writer itself.
        const mode_t mask = ::umask(0);
        QCOMPARE(writeGridCsv(grid, file, &error), 3);
        ::umask(mask);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Qt reports the current user's rights as well as the owner's; the test owns the file, so
        // both pairs are set.
        QCOMPARE(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const QByteArray bytes = csvBytes(file);
        // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Every line end outside a quoted field is CR LF; the field's own lone LF stays as it was.
        QCOMPARE(bytes.count("\r\n"), 5); // four rows and the CR LF inside the second note
        QVERIFY(!bytes.contains("secret"));

        const QList<QStringList> read = readCsvWithPython(file);
        QCOMPARE(read.size(), 4);
        QCOMPARE(read[0], (QStringList{QStringLiteral("编号"), QStringLiteral("客户"), QStringLiteral("进货价"),
                                       QStringLiteral("数量"), QStringLiteral("备注")}));
        // Row 0 is the header in the file as in the grid's numbering, so rows[r] is found at r + 1
        // in both.
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& shown = read[r + 1];
            QCOMPARE(shown.size(), 5);
            QCOMPARE(shown[0], grid.displayText(r + 1, 0));
            QCOMPARE(shown[1], grid.displayText(r + 1, 1));
            QCOMPARE(shown[4], grid.displayText(r + 1, 5));
            // The currency column shows "￥12.50" but gives the number itself.
            QVERIFY(grid.displayText(r + 1, 2).startsWith(QStringLiteral("￥")) ||
                    grid.displayText(r + 1, 2).startsWith(QStringLiteral("-￥")));
            bool number = false;
            // Compared as numbers, so the count of decimals is left open, but a value rounded for
            // display fails: 1234567.89 is not 1234567.891.
            QCOMPARE(shown[2].toDouble(&number), rows[r][2].toDouble());
            QVERIFY(number);
            QCOMPARE(shown[3], rows[r][3]);
        }
    }

    void fieldsQuotedAndGuarded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("numberColumn");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain Chinese") << QStringLiteral("压缩机") << false << QStringLiteral("压缩机");
        QTest::newRow("comma") << QStringLiteral("a,b") << false << QStringLiteral("\"a,b\"");
        QTest::newRow("quotes doubled") << QStringLiteral("5\"寸") << false << QStringLiteral("\"5\"\"寸\"");
        QTest::newRow("line break") << QStringLiteral("a\nb") << false << QStringLiteral("\"a\nb\"");
        QTest::newRow("empty") << QString() << false << QString();
        // What a spreadsheet would run as a formula is written as text.
        QTest::newRow("formula") << QStringLiteral("=1+2") << false << QStringLiteral("'=1+2");
        // The apostrophe is added before quoting, so it lands inside the quotes, and the field's
        // own quotes are doubled.
        QTest::newRow("formula with comma") << QStringLiteral("=HYPERLINK(\"x\",\"y\")") << false
                                            << QStringLiteral("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"");
        QTest::newRow("at sign") << QStringLiteral("@SUM(A1)") << false << QStringLiteral("'@SUM(A1)");
        QTest::newRow("plus text") << QStringLiteral("+cmd") << false << QStringLiteral("'+cmd");
        // A leading minus could start a formula too, but text that is a number as a whole stays
        // unguarded.
        QTest::newRow("negative number in a text column")
            << QStringLiteral("-12.5") << false << QStringLiteral("-12.5");
        QTest::newRow("negative number column") << QStringLiteral("-3") << true << QStringLiteral("-3");
    }

    void fieldsQuotedAndGuarded()
    {
        QFETCH(QString, value);
        QFETCH(bool, numberColumn);
        QFETCH(QString, field);
        QCOMPARE(csvField(value, numberColumn), field);
    }

    void writesEveryRowOfAListStillBeingRead()
    {
        DataGrid grid;
        grid.setColumns({QStringLiteral("名称"), QStringLiteral("金额")});
        grid.setColumnKind(1, DataGrid::ColumnKind::Decimal);
        qint64 heard = -1;
        // heard starts at -1, so a callback that never came can't pass for a list of 0 rows.
        grid.showStream(std::make_unique<SlowRows>(grid, 5000), [&](qint64 rows) { heard = rows; });
        QVERIFY(grid.isListing());
        // Makes sure the export starts on a partly read list; with all rows present the test would
        // prove nothing about reading the rest.
        QVERIFY(grid.dataRowCount() < 5000);

        const QString file = path(QStringLiteral("long.csv"));
        QCOMPARE(writeGridCsv(grid, file), 5000);
        QCOMPARE(heard, 5000); // the list was read to its end, and the window heard so once
        QVERIFY(!grid.isListing());
        const QList<QStringList> read = readCsvWithPython(file);
        QCOMPARE(read.size(), 5001);
        // The decimal column's stored "0" is written, not its display form with two decimals.
        QCOMPARE(read[1], (QStringList{QStringLiteral("第0行"), QStringLiteral("0")}));
        // The last key is 4999, and 4999 * 1.5 = 7498.5.
        QCOMPARE(read[5000], (QStringList{QStringLiteral("第4999行"), QStringLiteral("7498.5")}));
    }

    void failuresLeaveNoFile()
    {
        DataGrid grid;
        grid.setColumns({QStringLiteral("名称")});
        grid.setRow(grid.appendRow(), {QStringLiteral("电容")});
        QString error;

        // A folder that is not there.
        QCOMPARE(writeGridCsv(grid, path(QStringLiteral("no-such/out.csv")), &error), -1);
        QVERIFY(!error.isEmpty());

        // The rename fails after the rows were written: the temporary file goes too.
        QTemporaryDir folder;
        // A folder already bears the target's name, and a file can't be renamed over a folder.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out.csv")));
        // Emptied before each further attempt, or the previous message would satisfy the check.
        error.clear();
        QCOMPARE(writeGridCsv(grid, folder.filePath(QStringLiteral("out.csv")), &error), -1);
        QVERIFY(!error.isEmpty());
        // Hidden entries are listed as well, so a temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("out.csv")});

        // A list that breaks while it is being read is no list to hand on.
        DataGrid broken;
        broken.setColumns({QStringLiteral("名称"), QStringLiteral("金额")});
        broken.showStream(std::make_unique<SlowRows>(broken, 2000, 1500));
        error.clear();
        const QString file = folder.filePath(QStringLiteral("broken.csv"));
        // The 1500 rows read before the break don't count as a partial success: the result is -1.
        QCOMPARE(writeGridCsv(broken, file, &error), -1);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(broken.failureNote(), DataGrid::listFailedNote());
    }

    void contextMenuAsksWritesAndSays()
    {
        // Declared before the grid, so it outlives the action whose callback refers to it.
        ScriptedPrompts prompts;
        DataGrid grid;
        grid.setColumns({QStringLiteral("名称"), QStringLiteral("销售价")});
        grid.setColumnKind(1, DataGrid::ColumnKind::Currency);
        grid.setRow(grid.appendRow(), {QStringLiteral("电容"), QStringLiteral("2")});
        grid.enableCsvExport(QStringLiteral("配件管理"), [&]() -> Prompts& { return prompts; });
        QAction* action = grid.csvExportAction();
        QVERIFY(action && grid.actions().contains(action));
        // Under this policy Qt builds the context menu from the widget's own actions, so the
        // action must be in that list too.
        QCOMPARE(grid.contextMenuPolicy(), Qt::ActionsContextMenu);

        // Cancelled: nothing written, nothing said.
        action->trigger();
        // No file is queued, which the scripted prompts answer as a cancel; the single record is
        // the save prompt itself.
        QCOMPARE(prompts.records().size(), 1);
        QCOMPARE(prompts.last().kind, PromptRecord::Kind::SaveFile);
        QVERIFY(prompts.last().folder.endsWith(QStringLiteral("/配件管理.csv")));

        // A name without an extension gets ".csv".
        prompts.queueFile(path(QStringLiteral("parts")));
        action->trigger();
        QCOMPARE(readCsvWithPython(path(QStringLiteral("parts.csv"))),
                 (QList<QStringList>{{QStringLiteral("名称"), QStringLiteral("销售价")},
                                     {QStringLiteral("电容"), QStringLiteral("2")}}));
        QCOMPARE(prompts.last().title, QStringLiteral("导出成功"));
        QVERIFY(prompts.last().text.startsWith(QStringLiteral("已导出1条记录")));
        // The next export starts where this one went.
        action->trigger();
        // Only the folder is carried over: the suggested name is again the grid's title, not
        // "parts.csv".
        QCOMPARE(prompts.last().folder, dir_.filePath(QStringLiteral("配件管理.csv")));

        prompts.queueFile(path(QStringLiteral("no-such/parts.csv")));
        action->trigger();
        QCOMPARE(prompts.last().title, QStringLiteral("错误"));
        QCOMPARE(prompts.last().icon, Prompts::Icon::Error);
        QVERIFY(prompts.last().text.startsWith(QStringLiteral("导出失败！")));
    }
};

QTEST_MAIN(GridCsvTest)
#include "tst_gridcsv.moc"
