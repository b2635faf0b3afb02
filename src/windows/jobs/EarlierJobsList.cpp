#include "jobs/EarlierJobsList.h"

#include "jobs/JobRules.h"
#include "ui/Controls.h"

#include <QHBoxLayout>

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace qinghe {

namespace {

constexpr int kPauseMs = 350; // long enough to let a number be typed, short enough to be there when it is

bool nothingToLookUp(const EarlierJobsQuery& query)
{
    return query.phone.trimmed().size() < 3 && query.mobile.trimmed().size() < 3 &&
           query.serialNumber.trimmed().size() < 3;
}

} // namespace

EarlierJobsList::EarlierJobsList(ShopDatabase& db, QWidget* parent) : QWidget(parent), db_(db)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = namedButton(QStringLiteral("按钮_以往业务"), QString(), this);
    button_->setFocusPolicy(Qt::NoFocus); // the typing goes on in the box the user is in
    button_->setAutoDefault(false);
    button_->setFlat(true);
    button_->setStyleSheet(QStringLiteral("QPushButton { color: #C04000; font-weight: bold; }"));
    button_->setCursor(Qt::PointingHandCursor);
    row->addWidget(button_);
    hide();

    list_ = named(new QTreeWidget(this), QStringLiteral("以往业务列表"));
    list_->setWindowFlags(Qt::Popup);
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("业务编号"), QStringLiteral("接修日期"), QStringLiteral("维修机器"),
                            QStringLiteral("报修故障"), QStringLiteral("故障原因"), QStringLiteral("维修状态"),
                            QStringLiteral("保修")});
    list_->header()->setStretchLastSection(true);
    list_->resize(680, 170);

    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, &EarlierJobsList::runLookUp);
    connect(button_, &QPushButton::clicked, this, &EarlierJobsList::openList);
    connect(list_, &QTreeWidget::itemActivated, this, &EarlierJobsList::choose);
    connect(list_, &QTreeWidget::itemClicked, this, &EarlierJobsList::choose);
}

void EarlierJobsList::lookUp(const EarlierJobsQuery& query)
{
    pending_ = query;
    if (nothingToLookUp(query)) {
        pause_->stop();
        jobs_.clear();
        hide();
        return;
    }
    pause_->start();
}

void EarlierJobsList::runLookUp()
{
    // A read that fails has been told by the database's failure handler; the hint just stays away.
    jobs_ = JobWarranty(db_).earlierJobs(pending_).value_or(std::vector<EarlierJob>{});
    if (jobs_.empty()) {
        hide();
        return;
    }
    const QDate today = QDate::currentDate();
    const bool covered = std::any_of(jobs_.begin(), jobs_.end(), [&today](const EarlierJob& job) {
        return JobWarranty::warrantyText(job, today).startsWith(QStringLiteral("保修期内"));
    });
    button_->setText(QStringLiteral("以往业务 %1 条%2 ▾")
                         .arg(jobs_.size())
                         .arg(covered ? QStringLiteral("（有保修期内的）") : QString()));
    show();
}

void EarlierJobsList::openList()
{
    list_->clear();
    const QDate today = QDate::currentDate();
    for (const EarlierJob& job : jobs_) {
        const QString appliance = QStringList{job.brand, job.appliance, job.model}.join(u' ').simplified();
        auto* item = new QTreeWidgetItem(list_, {jobCode(QString::number(job.number)),
                                                 job.received.date().toString(Qt::ISODate), appliance, job.fault,
                                                 job.cause, job.status >= 0 ? jobStatusLabel(job.status) : QString(),
                                                 JobWarranty::warrantyText(job, today)});
        if (JobWarranty::warrantyText(job, today).startsWith(QStringLiteral("保修期内")))
            item->setForeground(6, QColor(0x00, 0x80, 0x00));
    }
    for (int column = 0; column < list_->columnCount() - 1; ++column)
        list_->resizeColumnToContents(column);
    list_->move(button_->mapToGlobal(QPoint(0, button_->height())));
    list_->show();
    list_->setFocus();
}

void EarlierJobsList::choose(QTreeWidgetItem* item)
{
    const int index = list_->indexOfTopLevelItem(item);
    list_->hide();
    if (index < 0 || index >= int(jobs_.size()))
        return;
    const EarlierJob chosen = jobs_[size_t(index)]; // filling the form looks up again
    Q_EMIT jobChosen(chosen);
}

} // namespace qinghe
