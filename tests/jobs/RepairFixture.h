/*
 * Builds a shop in a test installation, fills its tables by direct SQL and drives the repair
 * workbench window over it. A test constructs RepairShop, stores rows with the add methods, calls
 * open(), then acts on the window through the widget lookups, select() and editPartCell(). Results
 * are read back either from the grids or from the tables through scalar() and the helpers built on
 * it. Rows go in as given, without the bookkeeping that the program's own statements do.
 */
#pragma once

// A shop with jobs, parts and fees, and the repair workbench open over it, for the workbench's tests; on
// the engine of the running test's row.
#include "data/ShopDatabase.h"
#include "jobs/JobBoard.h"
#include "jobs/JobPartLines.h"
#include "jobs/JobSelection.h"
#include "jobs/RepairWindow.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace qinghe::testkit {

// The constructor takes the fields that tests vary most; the others keep their defaults until
// assigned. An empty followUp or cause, or an invalid completedAt, is stored as null by addJob().
struct Job {
    Job(qint64 number_ = 1, int status_ = 0, const QString& customer_ = QStringLiteral("张三"),
        const QString& technician_ = QStringLiteral("李师傅"), const QString& followUp_ = {})
        : number(number_), status(status_), customer(customer_), technician(technician_), followUp(followUp_)
    {
    }
    qint64 number;
    int status;
    QString customer;
    QString technician;
    QString followUp; // 回访形式
    QString warranty = QStringLiteral("保内");
    QString serial = QStringLiteral("SN-001");
    QString fault = QStringLiteral("不制冷");
    QString cause;
    QDateTime completedAt;
};

// Has no constructor, so a test can brace-initialise it in field order or change single fields.
// The same value serves addPart() for the stock row and addJobPart() for the line on a job.
struct Part {
    qint64 number = 1;
    QString name = QStringLiteral("压缩机");
    QString model = QStringLiteral("YS-1");
    int stock = 10;
    double purchasePrice = 18;
    double salePrice = 30;
};

class RepairShop {
public:
    // A failed check returns from the constructor at that point, with the object still built and
    // prompts still null.
    RepairShop()
    {
        program = std::make_unique<Program>(inst.dir());
        QVERIFY(program->shop().openStores());
        QVERIFY(program->shop().openDatabase());
        QCOMPARE(db().engine(), inst.engine());
        // The program takes ownership through setPrompts(); the raw pointer kept here only lets
        // tests reach the prompts and must not be deleted.
        prompts = new ScriptedPrompts;
        program->setPrompts(std::unique_ptr<Prompts>(prompts));
    }

    ShopDatabase& db() { return program->database(); }

    void addJob(const Job& job)
    {
        // The four follow-up columns are filled together or all left null, depending on followUp
        // alone. Intake type, intake time and telephone are the same for every job.
        QVERIFY(db().write(
            QStringLiteral("insert into 维修业务 (业务编号,接修类型,接修日期,客户名称,联系电话,维修人员,维修状态,"
                           "回访形式,回访人,回访结果,备注,保修类型,序列号,报修故障,故障原因,完成时间) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {job.number, QStringLiteral("用户送修"), QDateTime(QDate(2024, 3, 5), QTime(9, 5)), job.customer,
             QStringLiteral("0571-1234"), job.technician, job.status,
             job.followUp.isEmpty() ? QVariant() : QVariant(job.followUp),
             job.followUp.isEmpty() ? QVariant() : QVariant(QStringLiteral("小王")),
             job.followUp.isEmpty() ? QVariant() : QVariant(QStringLiteral("满意")),
             job.followUp.isEmpty() ? QVariant() : QVariant(QStringLiteral("按时")), job.warranty, job.serial,
             job.fault, job.cause.isEmpty() ? QVariant() : QVariant(job.cause),
             job.completedAt.isValid() ? QVariant(job.completedAt) : QVariant()}));
    }
    // Jobs first..last, all in one status, in one transaction.
    void addJobs(qint64 first, qint64 last, int status)
    {
        // The guard must span the whole loop, since the rows are kept only by the commit after it.
        TransactionGuard transaction(db());
        for (qint64 n = first; n <= last; ++n)
            addJob(Job{n, status});
        QVERIFY(transaction.commit());
    }
    void addPart(const Part& part)
    {
        // The 1 written into the statement is the 警戒线 value, the same for every part.
        QVERIFY(db().write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) "
                                          "values (?,?,?,1,?,?,?)"),
                           {part.number, part.name, part.model, part.stock, part.purchasePrice, part.salePrice}));
    }
    // A part on a job, as the pick and the quantity edit leave it.
    void addJobPart(qint64 job, const Part& part, int quantity, bool deducted = false)
    {
        QVERIFY(
            db().write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价,扣除)"
                                      " values (?,?,?,?,?,?,?,?,?)"),
                       {job, part.number, part.name, part.model, quantity, part.salePrice, quantity * part.salePrice,
                        part.purchasePrice, deducted ? 1 : 0}));
    }
    void addFees(qint64 job, double repair, double service, const QString& remark = {})
    {
        // 配件费用 is stored as 0 whatever parts the job has, so 合计 covers the two given fees only: 50
        // and 20 give 70.
        QVERIFY(db().write(QStringLiteral("insert into 费用 (业务编号,配件费用,维修费,服务费,合计,费用说明) "
                                          "values (?,0,?,?,?,?)"),
                           {job, repair, service, repair + service, remark}));
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return db().query(sql, values).value(0); }
    int stockOf(qint64 part)
    {
        return int(scalar(QStringLiteral("select 数量 from 配件管理 where 配件编号=?"), {part}).toLongLong());
    }
    int jobStatus(qint64 job)
    {
        return int(scalar(QStringLiteral("select 维修状态 from 维修业务 where 业务编号=?"), {job}).toLongLong());
    }
    // The table and condition become part of the SQL text, while values are bound to the question
    // marks in the condition. The default condition counts every row.
    int count(const QString& table, const QString& condition = QStringLiteral("1=1"), const QVariantList& values = {})
    {
        return int(
            scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, condition), values).toLongLong());
    }

    // The workbench, shown on its own (not modal), over the shop as it is now, listing what the
    // request asks for.
    RepairWindow* open(const ListRequest& request = {})
    {
        // The fixture owns the window. Opening again destroys the previous one, so pointers to it
        // or its widgets must not be kept across calls.
        window = std::make_unique<RepairWindow>(*program, request, nullptr);
        window->show();
        return window.get();
    }

    // These lookups search the current window by object name on each call, so open() has to come
    // first.
    DataGrid* board() { return child<DataGrid>(window.get(), QStringLiteral("检修表格")); }
    DataGrid* parts() { return child<DataGrid>(window.get(), QStringLiteral("配件表格")); }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(window.get(), name); }
    QLabel* label(const QString& name) { return child<QLabel>(window.get(), name); }
    QComboBox* combo(const QString& name) { return child<QComboBox>(window.get(), name); }
    QPushButton* button(const QString& name) { return child<QPushButton>(window.get(), name); }
    QCheckBox* box(const QString& name) { return child<QCheckBox>(window.get(), name); }

    // The board row showing this job; 0 when it is not listed.
    int boardRow(qint64 job)
    {
        // Shop rows count from 1, which leaves 0 free to mean not listed. Job 7 is found by the
        // text YW-7 in column 0.
        for (int row = 1; row < board()->rowCount(); ++row)
            if (board()->text(row, 0) == QStringLiteral("YW-%1").arg(job))
                return row;
        return 0;
    }
    // Selects a job by clicking its row, as a person would.
    bool select(qint64 job)
    {
        const int row = boardRow(job);
        if (row == 0)
            return false;
        // The click needs the model's row, while currentShopRow() answers in shop rows, hence the
        // conversion on one side only. True means the selection really moved to the job, not just
        // that the click was delivered.
        return clickCell(board(), board()->toModelRow(row), 0) && board()->currentShopRow() == row;
    }
    // The board's job codes, top to bottom.
    QStringList boardCodes()
    {
        QStringList codes;
        for (int row = 1; row < board()->rowCount(); ++row)
            codes << board()->text(row, 0);
        return codes;
    }
    // Ends an edit of a parts-grid cell with this text, as the cell editor does.
    void editPartCell(int shopRow, int column, const QString& text)
    {
        // Writing through the model needs no open editor; a value the model refuses fails the
        // check.
        GridModel* model = parts()->gridModel();
        QVERIFY(model->setData(model->index(parts()->toModelRow(shopRow), column), text));
    }

    // Members are destroyed in reverse order, so the window goes before the program it was built
    // on, and the program before the installation whose directory it uses. Keep this order.
    TestInstallation inst;
    std::unique_ptr<Program> program;
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<RepairWindow> window;
};

} // namespace qinghe::testkit
