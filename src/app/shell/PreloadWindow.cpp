#include "shell/PreloadWindow.h"

#include "data/UserStore.h"
#include "shell/ChineseDateLabel.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"

#include <QDate>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace qinghe {

PreloadWindow::PreloadWindow(Program& program) : program_(program)
{
    setObjectName(QStringLiteral("PreloadWindow"));
    setWindowTitle(QStringLiteral("预载入..."));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 97);
    auto* name = new QLabel(QStringLiteral("青禾家电维修管理系统Q4"), this);
    name->setObjectName(QStringLiteral("载入1"));
    name->setFixedHeight(72);
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPointSize(font.pointSize() + 4);
    name->setFont(font);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("载入"));
    progress_->setFixedHeight(25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(name);
    layout->addWidget(progress_);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("时钟1"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &PreloadWindow::tick);
    progress_->setText(QStringLiteral("正在初始化软件"));
}

void PreloadWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The second on screen counts from here, not from when the preparation ends.
    if (!tickCame_ && !timer_->isActive())
        timer_->start(program_.preloadWaitMs);
}

void PreloadWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The database is opened and the reminders counted only once the window has been drawn, so
    // the user sees it at once after signing in.
    if (!prepareQueued_) {
        prepareQueued_ = true;
        QTimer::singleShot(0, this, &PreloadWindow::prepare);
    }
}

void PreloadWindow::prepare()
{
    if (stage_ != Stage::Waiting)
        return;
    stage_ = Stage::Preparing;
    main_ = new MainWindow(program_);
    program_.setMainWindow(main_);
    if (main_->databaseOpened()) {
        main_->countReminders();
        main_->applySettings();
        main_->setDateText(dateLabelText(QDate::currentDate()));
        applyPermissions();
        main_->setUserLabels(program_.loginContext.userName, program_.loginContext.schemeName);
    } else {
        main_->close();
    }
    stage_ = Stage::Prepared;
    // A tick that came while the database was opening (or a message about it was up) waited for this.
    if (tickCame_)
        showMain();
}

void PreloadWindow::tick()
{
    tickCame_ = true;
    // Never drawn (or the second shorter than the preparation): prepare now, which then shows the main window.
    if (stage_ == Stage::Waiting)
        prepare();
    else if (stage_ == Stage::Prepared)
        showMain();
}

void PreloadWindow::applyPermissions()
{
    std::array<bool, 16>& flags = program_.permissionFlags;
    StoreRegistry& stores = program_.stores();
    RecordStore* schemes = stores.schemes();
    if (schemes) {
        schemes->firstRecord();
    }
    if (schemes && schemes->findRecord(PermissionStore::kScheme, program_.loginContext.schemeName)) {
        for (int n = 1; n <= PermissionStore::kFlagCount; ++n)
            flags[size_t(n)] = schemes->readField(n + 1).toBool();
    } else {
        // A scheme deleted after the account was given it forbids everything it would gate.
        flags.fill(true);
        flags[0] = false;
    }
    main_->applyPermissions(flags);
}

void PreloadWindow::showMain()
{
    if (main_)
        main_->show();
    close();
}

} // namespace qinghe
