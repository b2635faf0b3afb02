/*
 * Builds the menu and the navigation panel, opens the shop's database and leads clicks to the
 * other windows. The constructor leaves the count and information labels empty; PreloadWindow
 * fills them through the public methods once databaseOpened() is true. Object names given in
 * buildPanel tie each button to its click handler and to the permission table, so a renamed widget
 * must be renamed in all these places. closing_ marks a close already decided: it stops further
 * recounts and lets closeEvent skip the exit window.
 */
#include "shell/MainWindow.h"

#include "accounts/SchemeListWindow.h"
#include "accounts/UserAdminWindow.h"
#include "data/DataFailure.h"
#include "data/ServerSettings.h"
#include "data/SoftSettings.h"
#include "data/UserStore.h"
#include "jobs/IntakeRequest.h"
#include "maintenance/InitializeWindow.h"
#include "masterdata/BasicInfoWindow.h"
#include "masterdata/CatalogWindow.h"
#include "masterdata/EmployeeWindow.h"
#include "reports/ReportsWindow.h"
#include "settings/SettingsWindow.h"
#include "shell/AboutWindow.h"
#include "shell/BackupActions.h"
#include "shell/BackupLogWindow.h"
#include "shell/BuiltInPictures.h"
#include "shell/DesktopPrograms.h"
#include "shell/ExitWindow.h"
#include "shell/Program.h"
#include "tools/ResistorWindow.h"
#include "ui/ChangeFollower.h"
#include "ui/ClickLabel.h"
#include "ui/Prompts.h"
#include "ui/WorkProgress.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// The panel keeps this size whatever the window's size; centrePanel only moves it sideways.
constexpr int kPanelWidth = 451;
constexpr int kPanelHeight = 465;

QLabel* groupCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The widgets are built before the database is opened, so the object is complete even when the
// opening fails and the caller can close it in the ordinary way.
MainWindow::MainWindow(Program& program) : program_(program)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("青禾家电维修管理系统"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A hidden window gets its resize event when it is first shown. By then buildPanel has set
    // central_ and panel_, which resizeEvent uses.
    resize(900, 550);
    buildMenu();
    buildPanel();

    databaseOpened_ = program_.shop().openDatabase();
    if (!databaseOpened_) {
        program_.informDatabaseNotOpened();
        // PreloadWindow closes the window when databaseOpened() is false; with closing_ set, that
        // close does not bring up the exit window.
        closing_ = true;
        return;
    }
    // A job registered, settled or cancelled, or a part restocked, on another counter: counted again.
    new ChangeFollower(
        program_, {QStringLiteral("维修业务"), QStringLiteral("配件管理")},
        [this](const QList<TableChange>&) { recountAfterWindow(); }, this);
}

MainWindow::~MainWindow() = default;

// A handler here that finds the program cannot go on sets closing_ before it calls close(), since
// closeEvent would otherwise ask the user whether to leave.
void MainWindow::buildMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&S.系统"));
    menu->setObjectName(QStringLiteral("菜单_系统"));
    initializeAction_ = menu->addAction(QStringLiteral("系统初始化"));
    menu->addSeparator();
    backupAction_ = menu->addAction(QStringLiteral("数据备份"));
    restoreAction_ = menu->addAction(QStringLiteral("数据恢复"));
    menu->addSeparator();
    logAction_ = menu->addAction(QStringLiteral("查看备份日志"));
    for (QAction* action : {initializeAction_, backupAction_, restoreAction_, logAction_})
        action->setObjectName(action->text());
    connect(initializeAction_, &QAction::triggered, this, [this] {
        program_.open<InitializeWindow>(this);
        // A database that does not open again after a compaction ends the program, as at start-up.
        if (!program_.database().isOpen()) {
            closing_ = true;
            // With WA_DeleteOnClose the object is deleted later, from the event loop, so the
            // recount below may still read closing_, and it then does nothing.
            close();
        }
        recountAfterWindow();
    });
    connect(backupAction_, &QAction::triggered, this, [this] {
        // A named local lasts until the handler returns. It takes both actions, so neither a
        // backup nor a restore is meant to be started while this one runs.
        const DisabledDuring running{backupAction_, restoreAction_};
        if (!menuBackup(program_, this)) {
            closing_ = true;
            close();
        }
    });
    connect(restoreAction_, &QAction::triggered, this, [this] {
        const DisabledDuring running{backupAction_, restoreAction_};
        // A data folder whose database no longer opens ends the program, as at start-up.
        if (!menuRestore(program_, this)) {
            closing_ = true;
            close();
        }
        recountAfterWindow();
    });
    connect(logAction_, &QAction::triggered, this, [this] { showBackupLog(program_, this); });
}

// The object name matters: onClick and applyPermissions find the button by it. panel_ is the
// parent, so the search from panel_ reaches it.
QPushButton* MainWindow::addButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, panel_);
    button->setObjectName(name);
    button->setFixedHeight(24);
    return button;
}

// A count works as a link: a press opens the list behind the number. When applyPermissions
// disables it, the style turns it gray and Qt no longer sends it mouse presses.
ClickLabel* MainWindow::addCount(const QString& name)
{
    auto* label = new ClickLabel(panel_);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("QLabel { color: #c00000; text-decoration: underline; }"
                                        "QLabel:disabled { color: gray; }"));
    return label;
}

// Creates the panel in three columns, then connects the clicks. The connections come last because
// they look up buttons that must already exist.
void MainWindow::buildPanel()
{
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("主面板"));
    // A child widget does not paint its palette's window brush by itself; without this the
    // background picture set in applySettings would not show.
    central_->setAutoFillBackground(true);
    setCentralWidget(central_);
    panel_ = new QWidget(central_);
    panel_->setObjectName(QStringLiteral("图片框2"));
    panel_->setFixedSize(kPanelWidth, kPanelHeight);
    panel_->move(0, 8);
    picture_ = new QLabel(panel_);
    picture_->setObjectName(QStringLiteral("图片框1"));
    picture_->setFixedSize(435, 88);
    picture_->setScaledContents(true);
    picture_->setPixmap(builtInWindowPicture());

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Each pair holds the object name and then the visible caption, both as UTF-8. The captions
    // are free to change, the names are not.
    const auto group = [this](QVBoxLayout* column, const QString& caption,
                              std::initializer_list<std::pair<const char*, const char*>> buttons) {
        column->addWidget(groupCaption(caption, panel_));
        for (const auto& [name, text] : buttons)
            column->addWidget(addButton(QString::fromUtf8(name), QString::fromUtf8(text)));
    };
    group(left, QStringLiteral("业务管理"),
          {{"按钮_业务登记", "业务登记"},
           {"按钮_维修检测", "维修检测"},
           {"按钮_收支管理", "收支管理"},
           {"按钮_统计报表", "统计报表"}});
    group(left, QStringLiteral("数据管理"),
          {{"按钮_客户管理", "客户管理"}, {"按钮_员工管理", "员工管理"}, {"按钮_配件管理", "配件管理"}});
    group(left, QStringLiteral("数据管理"),
          {{"按钮_家电信息", "家电信息"}, {"按钮_配件信息", "配件信息"}, {"按钮_基础信息", "基础信息"}});
    group(right, QStringLiteral("系统操作"),
          {{"按钮_权限管理", "权限管理"}, {"按钮_用户管理", "用户管理"}, {"按钮_软件设置", "软件设置"}});
    group(right, QStringLiteral("辅助工具"),
          {{"按钮_计算器", "计算器"}, {"按钮_记事本", "记事本"}, {"按钮_电阻辨识", "电阻辨识器"}});
    group(right, QStringLiteral("其他操作"),
          {{"按钮_关于", "关于软件"}, {"按钮_注销登录", "注销登录"}, {"按钮_退出系统", "退出系统(ESC)"}});
    left->addStretch();
    right->addStretch();

    auto* reminders = new QGridLayout;
    reminders->addWidget(groupCaption(QStringLiteral("今日提醒"), panel_), 0, 0, 1, 2, Qt::AlignHCenter);
    lowStock_ = addCount(QStringLiteral("标_警戒线"));
    waiting_ = addCount(QStringLiteral("标_未完成"));
    overdue_ = addCount(QStringLiteral("标_超出"));
    due_ = addCount(QStringLiteral("标_到达"));
    forCollection_ = addCount(QStringLiteral("标_等待"));
    const std::pair<const char*, ClickLabel*> rows[] = {{"低于警戒线的配件有", lowStock_},
                                                        {"等待处理的维修业务有", waiting_},
                                                        {"超出预约时间的业务有", overdue_},
                                                        {"到达预约时间的业务有", due_},
                                                        {"等待取机的业务有", forCollection_}};
    // Row 0 is the heading. The five counts take rows 1 to 5, the calendar 6, the refresh button 7
    // and the information labels 8 to 12, so row ends at 13.
    int row = 1;
    for (const auto& [caption, count] : rows) {
        reminders->addWidget(new QLabel(QString::fromUtf8(caption), panel_), row, 0);
        reminders->addWidget(count, row++, 1);
    }
    calendar_ = new QLabel(panel_);
    calendar_->setObjectName(QStringLiteral("标_日历"));
    reminders->addWidget(calendar_, row++, 0, 1, 2);
    auto* refresh = addButton(QStringLiteral("超级按钮1"), QStringLiteral("刷新今日提醒"));
    reminders->addWidget(refresh, row++, 0, 1, 2);
    const auto infoLabel = [&](const char* name) {
        auto* label = new QLabel(panel_);
        label->setObjectName(QString::fromUtf8(name));
        label->setTextFormat(Qt::PlainText); // the shop's settings and names, shown as written
        reminders->addWidget(label, row++, 0, 1, 2);
        return label;
    };
    shopName_ = infoLabel("标_所属");
    shopPhone_ = infoLabel("标_联系");
    shopAddress_ = infoLabel("标_地址");
    userLabel_ = infoLabel("标_操作");
    schemeLabel_ = infoLabel("标_权限");
    // The empty row after the last label takes the spare height, which keeps the labels together
    // at the top.
    reminders->setRowStretch(row, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(reminders, 1);
    columns->addLayout(right);
    // The nested layouts get a parent widget only through this one, which is why the labels and
    // buttons were created with panel_ as their parent.
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(8, 4, 8, 4);
    outer->addWidget(picture_, 0, Qt::AlignHCenter);
    outer->addLayout(columns, 1);

    // Every window opened from here may change what the reminders count (a job settled, a part
    // restocked, a table emptied), so they are counted again once it closes.
    const auto onClick = [this](const char* name, auto slot) {
        // The recount runs after slot has returned, so a window run with exec() is already closed
        // by then. After a log-off or an accepted exit, closing_ is set and the recount does
        // nothing.
        connect(panel_->findChild<QPushButton*>(QString::fromUtf8(name)), &QPushButton::clicked, this, [this, slot] {
            slot();
            recountAfterWindow();
        });
    };
    onClick("超级按钮1", [this] { countReminders(); });
    onClick("按钮_软件设置", [this] { openSettings(); });
    onClick("按钮_计算器", [this] { startCalculator(program_.prompts(), this); });
    onClick("按钮_记事本", [this] { startTextEditor(program_.prompts(), this); });
    onClick("按钮_电阻辨识", [this] {
        ResistorWindow resistors(this);
        resistors.exec();
    });
    onClick("按钮_关于", [this] {
        AboutWindow about(this);
        about.exec();
    });
    onClick("按钮_业务登记", [this] { program_.openIntakeWindow(this, IntakeRequest::newJob()); });
    onClick("按钮_维修检测", [this] { program_.openRepairWindow(this); });
    onClick("按钮_客户管理", [this] { program_.openCustomerWindow(this); });
    onClick("按钮_员工管理", [this] { program_.open<EmployeeWindow>(this); });
    onClick("按钮_配件管理", [this] { program_.openPartStockWindow(this); });
    onClick("按钮_收支管理", [this] { program_.openLedgerWindow(this); });
    onClick("按钮_统计报表", [this] { program_.open<ReportsWindow>(this); });
    onClick("按钮_基础信息", [this] {
        BasicInfoWindow words(program_, BasicInfoRequest{}, this);
        words.exec();
    });
    onClick("按钮_家电信息", [this] { program_.open<ApplianceCatalogWindow>(this); });
    onClick("按钮_配件信息", [this] { program_.open<PartCatalogWindow>(this); });
    onClick("按钮_权限管理", [this] { program_.open<SchemeListWindow>(this); });
    onClick("按钮_用户管理", [this] { program_.open<UserAdminWindow>(this); });
    onClick("按钮_注销登录", [this] { logOff(); });
    onClick("按钮_退出系统", [this] { closeRequest(); });
    const std::pair<ClickLabel*, Reminder> lists[] = {{lowStock_, Reminder::LowStock},
                                                      {waiting_, Reminder::Waiting},
                                                      {overdue_, Reminder::Overdue},
                                                      {due_, Reminder::Due},
                                                      {forCollection_, Reminder::ForCollection}};
    // A structured binding cannot be captured by its plain name before C++20, so the lambda copies
    // reminder through an initialiser.
    for (const auto& [label, reminder] : lists)
        connect(label, &ClickLabel::pressed, this, [this, reminder = reminder] {
            openReminderList(reminder);
            recountAfterWindow();
        });
}

void MainWindow::recountAfterWindow()
{
    // Both tests are needed: after a log-off or exit the window is on its way out, and after a
    // failed reopening there is no database to count in.
    if (!closing_ && program_.database().isOpen())
        countReminders();
}

// The database must be open here; recountAfterWindow checks that for its callers, while
// PreloadWindow calls this only after a successful opening.
void MainWindow::countReminders()
{
    // The qualifier is required, because inside the class the plain name means this method and
    // hides the free function.
    const ReminderCounts counts = qinghe::countReminders(program_.database(), QDate::currentDate());
    // A count that could not be read says so rather than showing a bare "条".
    const auto shown = [](const QString& count) {
        // Counts arrive as text, where empty means unread: "3" is shown as "3条", "0" as "0条", and
        // an empty one as the text of unreadFigureText().
        return count.isEmpty() ? unreadFigureText() : count + QStringLiteral("条");
    };
    lowStock_->setText(shown(counts.lowStock));
    waiting_->setText(shown(counts.waiting));
    overdue_->setText(shown(counts.overdue));
    due_->setText(shown(counts.due));
    forCollection_->setText(shown(counts.forCollection));
}

// Besides the window's own look, this refreshes program_.shopInfo and program_.showPurchasePrice,
// which belong to the whole program.
void MainWindow::applySettings()
{
    // Also run again after 软件设置 saves, so everything here follows the file as it is now.
    const SoftSettings settings(program_.folder().root());
    // A server shop says which server it works on, so a counter never mistakes one shop for another.
    const auto& server = program_.shop().server();
    setWindowTitle(QStringLiteral("青禾家电维修管理系统Q3") +
                   (server ? QStringLiteral(" [服务器 %1]").arg(ServerSettings::caption(*server)) : QString()));
    program_.shopInfo = {settings.shopName(), settings.phone(), settings.address()};
    shopName_->setText(program_.shopInfo.shopName);
    shopPhone_->setText(program_.shopInfo.phone);
    shopAddress_->setText(program_.shopInfo.address);
    const QPixmap windowPicture = pictureFromFile(settings.windowPicture());
    // A picture that does not load falls back to the built-in one, so clearing the setting also
    // takes effect without a restart.
    picture_->setPixmap(windowPicture.isNull() ? builtInWindowPicture() : windowPicture);
    background_ = pictureFromFile(settings.backgroundPicture());
    QPalette palette = central_->palette();
    // The brush of a default-constructed palette restores the normal background when no picture is
    // set. Leaving the old brush in place would keep the former picture.
    palette.setBrush(QPalette::Window, background_.isNull() ? QPalette().brush(QPalette::Window) : QBrush(background_));
    central_->setPalette(palette);
    program_.showPurchasePrice = settings.showPurchasePrice();
}

void MainWindow::setDateText(const QString& text) { calendar_->setText(text); }

void MainWindow::applyPermissions(const std::array<bool, 16>& flags)
{
    // Flag number → what it disables; flag 7 gates nothing here.
    const std::pair<int, const char*> table[] = {
        {4, "按钮_用户管理"},  {5, "按钮_业务登记"},  {6, "标_未完成"},      {6, "标_超出"},
        {6, "标_到达"},        {6, "按钮_维修检测"},  {8, "按钮_权限管理"},  {9, "按钮_客户管理"},
        {10, "按钮_员工管理"}, {11, "按钮_配件管理"}, {11, "标_警戒线"},     {12, "按钮_收支管理"},
        {12, "按钮_统计报表"}, {13, "按钮_基础信息"}, {14, "按钮_配件信息"}, {15, "按钮_家电信息"}};
    // Flags 1 to 3 gate menu actions, which are not children of panel_ and so cannot go through
    // the table. setDisabled works both ways: a false flag enables the item again.
    initializeAction_->setDisabled(flags[1]);
    backupAction_->setDisabled(flags[2]);
    restoreAction_->setDisabled(flags[3]);
    // Each name in the table must match an object name from buildPanel, as the result of findChild
    // is used without a null check. A flag may gate several widgets: flag 11 disables both 配件管理
    // and the low-stock count, since both open the part stock window.
    for (const auto& [flag, name] : table)
        panel_->findChild<QWidget*>(QString::fromUtf8(name))->setDisabled(flags[size_t(flag)]);
}

void MainWindow::setUserLabels(const QString& userName, const QString& schemeName)
{
    userLabel_->setText(QStringLiteral("操作:") + userName);
    schemeLabel_->setText(QStringLiteral("权限:") + schemeName);
}

void MainWindow::openReminderList(Reminder reminder)
{
    // The date is taken at the click, so a window left open past midnight lists by the new day.
    const ListStatement list = reminderList(reminder, QDate::currentDate());
    if (reminder == Reminder::LowStock)
        program_.openPartStockWindow(this, ListRequest::alarmList(list));
    else
        program_.openRepairWindow(this, ListRequest::alarmList(list));
}

void MainWindow::openSettings()
{
    // This button has no entry in the permission table, so the right to use it is checked here, by
    // scheme name instead of by flag.
    if (program_.loginContext.schemeName != PermissionStore::kSuperScheme) {
        program_.prompts().inform(this, QStringLiteral("您并非超级用户！没有权限。"));
        return;
    }
    // saved is connected to applySettings, so the main window follows a save as soon as the signal
    // comes, without waiting for the settings window to close.
    program_.open<SettingsWindow>(this, [this](SettingsWindow& window) {
        connect(&window, &SettingsWindow::saved, this, &MainWindow::applySettings);
    });
}

void MainWindow::logOff()
{
    if (!program_.prompts().ask(this, QStringLiteral("你确定要注销用户吗,这样做系统将返回登陆界面."),
                                QStringLiteral("注销提示"), Prompts::Icon::Question))
        return;
    // closeEvent skips its own shop().close() once closing_ is set, so a log-off has to close the
    // shop itself.
    program_.shop().close();
    program_.showLogin();
    closing_ = true;
    close();
}

void MainWindow::closeRequest() { close(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Only a log-off (or a close already decided) skips the exit window.
    if (closing_) {
        event->accept();
        return;
    }
    // Choice starts as Return, so leaving the exit window by its frame keeps the main window open.
    ExitWindow exitWindow(program_, this);
    exitWindow.exec();
    if (exitWindow.choice() == ExitWindow::Choice::Return) {
        event->ignore();
        return;
    }
    program_.shop().close();
    // After 退出系统 the click handler still goes on to recountAfterWindow; the flag keeps it from
    // counting in the shop just closed.
    closing_ = true;
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    centrePanel();
}

void MainWindow::centrePanel()
{
    // Truncated toward zero, so a window narrower than the panel gives a negative edge.
    const double left = central_->width() / 2.0 - panel_->width() / 2.0;
    // With a central width of 900 the edge is 450 - 225.5 = 224.5, which becomes 224; with 400 it
    // is -25.5, which becomes -25. The height position stays as buildPanel set it.
    panel_->move(int(left), panel_->y());
}

} // namespace qinghe
