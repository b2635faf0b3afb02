/*
 * Shows one job's history in a read-only dialog. The constructor builds the grid and then calls
 * load() once, which reads the lines from the store and writes them in the order received; nothing
 * reloads them while the window is open. Known events also colour their cell.
 */
#include "jobs/JobHistoryWindow.h"

#include "jobs/JobHistory.h"
#include "jobs/JobRules.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// The column titles, the widths and the texts in load() follow this order by position.
enum Column { When, User, Event, Text, ColumnCount };

// The event's word on a colour of its own, so the timeline reads at a glance.
QColor eventColour(JobEvent event)
{
    switch (event) {
    case JobEvent::Registered:
        return QColor(0xFF, 0xFF, 0x80);
    case JobEvent::Status:
        return QColor(0x80, 0xE0, 0xC0);
    case JobEvent::Settled:
        return QColor(0xC0, 0xC0, 0xC0);
    case JobEvent::Cancelled:
        return QColor(0xFF, 0xA0, 0xA0);
    case JobEvent::FollowUp:
        return QColor(0x80, 0xFF, 0x80);
    // Other events get an invalid colour, which load() takes as leaving the cell uncoloured.
    default:
        return QColor();
    }
}

} // namespace

JobHistoryWindow::JobHistoryWindow(Session& session, qint64 job, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("JobHistoryWindow"));
    setWindowTitle(QStringLiteral("业务记录[%1]").arg(jobCode(QString::number(job))));
    resize(760, 380);

    model_ = new GridModel(this);
    grid_ = named(new DataGrid(this, model_), QStringLiteral("业务记录表格"));
    grid_->setColumns({QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("事件"), QStringLiteral("内容")},
                      {150, 70, 40, 440});
    auto* close = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Comes last because it writes into the model created above.
    load(job);
}

void JobHistoryWindow::load(qint64 job)
{
    const std::optional<std::vector<JobHistoryLine>> lines = JobHistory(session_.database()).lines(job, true);
    // No value means the read failed; a job without history gives an empty list and simply zero
    // rows.
    if (!lines)
        return; // the failure handler has told the user
    // The rows must exist before texts and colours are set on them.
    model_->setRowCount(int(lines->size()));
    for (int row = 0; row < int(lines->size()); ++row) {
        const JobHistoryLine& line = (*lines)[size_t(row)];
        model_->setRowTexts(row, {line.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), line.user,
                                  JobHistory::eventWord(line.event), line.text});
        if (const QColor colour = eventColour(line.event); colour.isValid())
            model_->setBackground(row, Event, colour);
    }
}

} // namespace qinghe
