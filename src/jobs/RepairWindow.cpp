/*
 * Builds the repair workbench window and routes what the user does in it to the handlers that
 * load, edit, settle, cancel and print jobs. The constructor assembles the panels from top to
 * bottom, connects their signals and only then loads the board, so the build methods must have
 * filled the widget pointers before anything is connected. From there a change of the current
 * board row leads to the selected job's detail, and edits in the detail lead to the status,
 * warranty, parts and fee handlers. Enter, a press on the parts fee and the hiding of the window
 * arrive as events instead of signals.
 */
#include "jobs/RepairWindow.h"

#include "ui/Controls.h"

#include "jobs/JobRules.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"
#include "ui/SearchBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression. The call must stay qualified: a plain `named` would find this template first, and
// that takes no QString.
template <class T> T* named(T* widget, const char16_t* name) { return qinghe::named(widget, QString::fromUtf16(name)); }

QPushButton* button(const char16_t* name, const QString& caption, QWidget* parent)
{
    return namedButton(QString::fromUtf16(name), caption, parent);
}

// A label that shows a value rather than a caption.
QLabel* valueLabel(const char16_t* name, QWidget* parent)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText); // a stored serial number is shown as written, never as markup
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // An empty label would otherwise shrink to little more than its frame while no value is shown.
    label->setMinimumWidth(60);
    return label;
}

// Read-only stops typing only: the program can still set the text, and textChanged still fires
// when it does.
QLineEdit* lineEdit(const char16_t* name, QWidget* parent, bool readOnly = false)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(readOnly);
    return edit;
}

// Caption and colour both come from the status value, so a box cannot show one status under the
// colour of another.
QCheckBox* statusBox(const char16_t* name, int status, bool checked, QWidget* parent)
{
    auto* box = named(new QCheckBox(jobStatusLabel(status), parent), name);
    box->setChecked(checked);
    box->setAutoFillBackground(true);
    // HexRgb gives the `#rrggbb` form that style sheets read; pure red, for example, becomes
    // `#ff0000`. Any alpha in the colour is dropped.
    box->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; padding: 2px; }")
                           .arg(jobStatusColor(status).name(QColor::HexRgb)));
    return box;
}

} // namespace

RepairWindow::RepairWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), statements_(program.database())
{
    setObjectName(QStringLiteral("RepairWindow"));
    setWindowTitle(QStringLiteral("维修业务[机器检修]"));
    resize(792, 610);
    move(50, 50);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(3);
    // The filter bar has to come before the search bar: it creates countLabel_, which
    // buildSearchBar hands to the SearchBar.
    top->addWidget(buildFilterBar());
    top->addWidget(buildSearchBar());

    board_ = named(new DataGrid(this), u"检修表格");
    // Headings and widths pair up by position, 14 of each; the fourth width, 40, belongs to 客户.
    // Code elsewhere addresses columns by index, as cancelJob does when it reads column 0 for its
    // question, so moving a column means changing those places as well.
    board_->setColumns({QStringLiteral("业务编号"), QStringLiteral("维修状态"), QStringLiteral("接修类型"),
                        QStringLiteral("客户"), QStringLiteral("电话"), QStringLiteral("手机"),
                        QStringLiteral("电子邮件"), QStringLiteral("维修品牌"), QStringLiteral("维修机器"),
                        QStringLiteral("维修型号"), QStringLiteral("机器外观"), QStringLiteral("随机附件"),
                        QStringLiteral("维修员"), QStringLiteral("地址")},
                       {60, 60, 60, 40, 60, -1, -1, 60, 60, 60, 60, 60, 45, -1});
    board_->setTypicalTexts(
        {{1, QStringLiteral("等待处理")}, {3, typical::personName}, {4, typical::phone}, {5, typical::mobile}});
    board_->setMinimumHeight(150);
    // The prompts are looked up when the callback runs, not now. The spelled-out return type keeps
    // it a reference; a plain lambda would try to return a copy.
    board_->enableCsvExport(QStringLiteral("维修业务"), [this]() -> Prompts& { return program_.prompts(); });
    top->addWidget(board_, 1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(buildPartsPanel());
    // Only the detail panel stretches, so extra window width goes to its fields and not to the
    // parts or the settlement buttons.
    lower->addWidget(buildDetailPanel(), 1);
    lower->addWidget(buildSettlementPanel());
    top->addLayout(lower);

    // Comes after the last panel, since connecting needs every widget in place, and before the
    // first load, so that a row selected by that load already reaches showSelectedJob.
    connectControls();

    // The mode decides the first list only. A later click on a status box calls reloadFromFilters
    // whatever the mode was.
    if (program_.listMode == ListMode::RunStatement || program_.listMode == ListMode::AlarmList)
        showPresetList();
    else
        reloadFromFilters();
}

// listMode belongs to the program and outlives this window. Without the reset, the next workbench
// would open with the preset list again.
RepairWindow::~RepairWindow() { program_.listMode = ListMode::Default; }

QWidget* RepairWindow::buildFilterBar()
{
    auto* frame = named(new QFrame(this), u"外形框1");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 2, 4, 2);
    // Waiting, in progress and dispatched start checked; jobs for collection and completed ones
    // are listed only after the user ticks their boxes.
    waitingBox_ = statusBox(u"选待修", JobStatus::Waiting, true, frame);
    inProgressBox_ = statusBox(u"选在修", JobStatus::InProgress, true, frame);
    dispatchedBox_ = statusBox(u"选已派工", JobStatus::Dispatched, true, frame);
    collectionBox_ = statusBox(u"选待取", JobStatus::ForCollection, false, frame);
    completedBox_ = statusBox(u"选以完工", JobStatus::Completed, false, frame);
    for (QCheckBox* box : {waitingBox_, inProgressBox_, dispatchedBox_, collectionBox_, completedBox_})
        row->addWidget(box);
    row->addStretch(1);
    countLabel_ = named(new QLabel(frame), u"业务_页数");
    row->addWidget(countLabel_);
    return frame;
}

QWidget* RepairWindow::buildSearchBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(named(new QLabel(QStringLiteral("查找"), bar), u"标签11"));
    searchField_ = named(new QComboBox(bar), u"组_业务查找");
    searchField_->addItems(jobSearchFields());
    searchField_->setCurrentIndex(0);
    row->addWidget(searchField_);
    searchText_ = lineEdit(u"编_业务查找", bar);
    row->addWidget(searchText_, 1);
    searchButton_ = button(u"按_业务查找", QStringLiteral("开始"), bar);
    row->addWidget(searchButton_);
    // Enter in the text box is handled with the window's other Enter keys.
    searchBar_ = new SearchBar(searchField_, searchText_, searchButton_, countLabel_, this);
    // The index is taken from the same list that filled the combo box, so it still points at 业务编号
    // if the search fields are reordered.
    searchBar_->setCodeField(int(jobSearchFields().indexOf(QStringLiteral("业务编号"))), QStringLiteral("YW-"));
    row->addSpacing(12);
    // The job documents (RepairDocuments.cpp).
    voucherButton_ = button(u"按钮1", QStringLiteral("取机凭证"), bar);
    repairOrderButton_ = button(u"按钮3", QStringLiteral("维修单"), bar);
    dispatchButton_ = button(u"按钮4", QStringLiteral("派工单"), bar);
    for (QPushButton* document : {voucherButton_, repairOrderButton_, dispatchButton_})
        row->addWidget(document);
    return bar;
}

QWidget* RepairWindow::buildPartsPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    parts_ = named(new DataGrid(panel), u"配件表格");
    // Column 6 has no heading and a width of 0 but still counts: 扣除 is therefore column 7, the
    // index its typical text uses below.
    parts_->setColumns({QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("型号"),
                        QStringLiteral("数量"), QStringLiteral("价格"), QStringLiteral("总汇"), QString(),
                        QStringLiteral("扣除")},
                       {60, 70, 70, 40, 55, 60, 0, 30});
    parts_->setTypicalTexts({{7, QStringLiteral("未扣")}});
    parts_->setColumnKind(3, DataGrid::ColumnKind::Number);
    parts_->setColumnKind(4, DataGrid::ColumnKind::Decimal);
    parts_->setColumnKind(5, DataGrid::ColumnKind::Decimal);
    // Only quantity and price are edited, by a double-click on their cells.
    parts_->setEditableColumns({3, 4});
    // The column widths add up to 385, which leaves 15 of the 400 for the frame and the like;
    // widening a column means widening the grid too.
    parts_->setFixedSize(400, 149);
    column->addWidget(parts_);
    auto* buttons = new QHBoxLayout;
    importButton_ = button(u"超级按钮2", QStringLiteral("导入配件"), panel);
    deletePartButton_ = button(u"超级按钮3", QStringLiteral("删除"), panel);
    buttons->addWidget(importButton_);
    buttons->addWidget(deletePartButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return panel;
}

// Also creates the balloon and its timer, which belong to the window and not to the panel returned
// here.
QWidget* RepairWindow::buildDetailPanel()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    auto caption = [panel](const QString& text) { return new QLabel(text, panel); };

    status_ = named(new QComboBox(panel), u"组_维修状态");
    // Relies on the status values running without gaps from Waiting to Completed. Each entry's
    // index is its status minus Waiting, and chooseStatus is given that index.
    for (int s = JobStatus::Waiting; s <= JobStatus::Completed; ++s)
        status_->addItem(jobStatusLabel(s));
    // Filling an empty combo box selects its first entry, so the choice is cleared again: no
    // status may appear before a job is shown.
    status_->setCurrentIndex(-1);
    warranty_ = named(new QComboBox(panel), u"组_保修类型");
    warranty_->setEditable(true);
    // Other text may be typed, but Enter must not add it to the list, which stays at these six
    // entries.
    warranty_->setInsertPolicy(QComboBox::NoInsert);
    warranty_->addItems({QStringLiteral("待查"), QStringLiteral("保内"), QStringLiteral("保外"),
                         QStringLiteral("合同保修"), QStringLiteral("维修保修"), QStringLiteral("无保修")});
    warranty_->setCurrentIndex(-1);
    serialNumber_ = valueLabel(u"编_备注", panel);
    completedAt_ = lineEdit(u"编_完成时间", panel, true);
    completedAt_->setText(QStringLiteral("*"));
    fault_ = lineEdit(u"编_故障", panel, true);
    fault_->setText(QStringLiteral("*"));
    cause_ = lineEdit(u"编_故障原因", panel);
    causeButton_ = button(u"超级按钮1", QStringLiteral("选择"), panel);
    causeButton_->setMaximumWidth(40);

    // Fees: the two typed ones take decimal numbers only.
    partsFee_ = lineEdit(u"编_配件费用", panel, true);
    // Set before connectControls runs, so this text does not trigger recomputeTotal while total_
    // is still null.
    partsFee_->setText(QStringLiteral("*"));
    // A line edit has no clicked signal; the filter lets eventFilter see the mouse press.
    partsFee_->installEventFilter(this);
    repairFee_ = lineEdit(u"编_维修费", panel);
    // The validator restrains typing only. Text set by the program bypasses it, and an empty field
    // remains possible.
    repairFee_->setValidator(numberValidator(NumberKind::UnsignedDecimal, repairFee_));
    serviceFee_ = lineEdit(u"编_服务费", panel);
    serviceFee_->setValidator(numberValidator(NumberKind::UnsignedDecimal, serviceFee_));
    total_ = valueLabel(u"编_合计", panel);
    feeRemark_ = lineEdit(u"编_费用说明", panel);
    saveButton_ = button(u"超级按钮5", QStringLiteral("保存数据(Ent)"), panel);
    saveButton_->setMinimumHeight(32);

    // Captions sit in grid columns 0 and 2, fields in 1 and 3. The long fields from row 4 on start
    // in column 1 and span three columns, up to the right edge.
    grid->addWidget(caption(QStringLiteral("维修状态")), 0, 0);
    grid->addWidget(status_, 0, 1);
    grid->addWidget(caption(QStringLiteral("配件费")), 0, 2);
    grid->addWidget(partsFee_, 0, 3);
    grid->addWidget(caption(QStringLiteral("保修类型")), 1, 0);
    grid->addWidget(warranty_, 1, 1);
    grid->addWidget(caption(QStringLiteral("维修费")), 1, 2);
    grid->addWidget(repairFee_, 1, 3);
    grid->addWidget(caption(QStringLiteral("序 列 号")), 2, 0);
    grid->addWidget(serialNumber_, 2, 1);
    grid->addWidget(caption(QStringLiteral("服务费")), 2, 2);
    grid->addWidget(serviceFee_, 2, 3);
    grid->addWidget(caption(QStringLiteral("完成时间")), 3, 0);
    grid->addWidget(completedAt_, 3, 1);
    grid->addWidget(caption(QStringLiteral("合  计")), 3, 2);
    grid->addWidget(total_, 3, 3);
    grid->addWidget(caption(QStringLiteral("报修故障")), 4, 0);
    grid->addWidget(fault_, 4, 1, 1, 3);
    grid->addWidget(named(caption(QStringLiteral("故障原因")), u"标签12"), 5, 0);
    auto* causeRow = new QHBoxLayout;
    causeRow->addWidget(cause_, 1);
    causeRow->addWidget(causeButton_);
    grid->addLayout(causeRow, 5, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("费用说明")), 6, 0);
    grid->addWidget(feeRemark_, 6, 1, 1, 3);
    grid->addWidget(saveButton_, 7, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The follow-up balloon of a completed job: white text on a dark tip, two links.
    balloon_ = named(new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint), u"气球提示框2");
    balloon_->setTextFormat(Qt::RichText);
    // linkActivated, which connectControls listens to, needs this flag; the links answer to the
    // mouse and not to the keyboard.
    balloon_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    balloon_->setStyleSheet(QStringLiteral("QLabel { background-color: #3a3a3a; color: #ffffff; padding: 6px; "
                                           "border: 1px solid #202020; border-radius: 4px; }"));
    // Links in rich text take their colour from the palette, not from the style sheet's `color`,
    // and the default link colour would be hard to read on the dark tip.
    QPalette links = balloon_->palette();
    links.setColor(QPalette::Link, QColor(0x9c, 0xd0, 0xff));
    balloon_->setPalette(links);
    balloon_->hide();
    balloonTimer_ = new QTimer(this);
    balloonTimer_->setSingleShot(true);
    // Milliseconds: once started, the timer fires a single time after ten seconds and hides the
    // balloon.
    balloonTimer_->setInterval(10000);
    return panel;
}

QWidget* RepairWindow::buildSettlementPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    settleButton_ = button(u"按钮_取机", QStringLiteral("取机结算"), panel);
    settleButton_->setFixedSize(68, 80);
    cancelButton_ = button(u"按钮2", QStringLiteral("取消维修"), panel);
    cancelButton_->setFixedSize(67, 80);
    column->addWidget(settleButton_);
    column->addWidget(cancelButton_);
    column->addStretch(1);
    return panel;
}

void RepairWindow::connectControls()
{
    // `clicked` fires for the user's clicks but not for setChecked, so ticking a box in code does
    // not reload the board.
    for (QCheckBox* box : {waitingBox_, inProgressBox_, dispatchedBox_, collectionBox_, completedBox_})
        connect(box, &QCheckBox::clicked, this, [this] { reloadFromFilters(); });
    connect(searchBar_, &SearchBar::searchRequested, this, [this] { search(); });
    connect(board_, &DataGrid::currentRowChanged, this, [this] { showSelectedJob(); });
    connect(board_, &DataGrid::rowDoubleClicked, this, [this](int row) { modifyJob(row); });

    // `activated` reports only a choice made by the user. With currentIndexChanged, merely showing
    // another job would run chooseStatus as if its status had been changed; the same holds for the
    // warranty below.
    connect(status_, &QComboBox::activated, this, [this](int index) { chooseStatus(index); });
    connect(warranty_, &QComboBox::activated, this, [this](int index) { chooseWarranty(index); });
    connect(parts_, &DataGrid::cellEdited, this, [this](int row, int column) { partCellEdited(row, column); });
    // Here programmatic changes must count too: the parts fee is read-only, so its text changes
    // only from code, and textChanged reports that as well as typing in the other two.
    for (QLineEdit* fee : {partsFee_, repairFee_, serviceFee_})
        connect(fee, &QLineEdit::textChanged, this, [this] { recomputeTotal(); });
    connect(causeButton_, &QPushButton::clicked, this, [this] { pickCause(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importParts(); });
    connect(deletePartButton_, &QPushButton::clicked, this, [this] { deleteSelectedPart(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveDetail(); });
    // The link's target is dropped, so both links of the balloon lead to the same handler.
    connect(balloon_, &QLabel::linkActivated, this, [this] { balloonLinkActivated(); });
    connect(balloonTimer_, &QTimer::timeout, balloon_, &QWidget::hide);

    connect(voucherButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::PickupVoucher); });
    connect(repairOrderButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::RepairOrder); });
    connect(dispatchButton_, &QPushButton::clicked, this, [this] { printDocument(DocumentKind::DispatchOrder); });
    connect(settleButton_, &QPushButton::clicked, this, [this] { settle(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelJob(); });
}

bool RepairWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A press of the left button on the parts fee adds the parts up again.
    if (watched == partsFee_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        recomputePartsFee();
    // The press is passed on, not swallowed, so the field still takes the focus and places its
    // cursor.
    return QDialog::eventFilter(watched, event);
}

void RepairWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter saves (保存数据(Ent)), except in the search box, where it searches, and in a part's cell editor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Line edits leave Enter unhandled, so it arrives here from whichever field has the focus.
        // With the focus in the parts grid neither branch runs, and the key is still consumed
        // below.
        QWidget* focus = focusWidget();
        if (focus == searchText_)
            search();
        else if (!focus || !parts_->isAncestorOf(focus))
            saveDetail();
        // Handing Enter to QDialog would also click its default button, so one key press could
        // start a second action.
        event->accept();
        return;
    }
    // Other keys keep their dialog meaning, such as Escape closing the window.
    QDialog::keyPressEvent(event);
}

void RepairWindow::hideEvent(QHideEvent* event)
{
    // The balloon is a top-level window of its own and could otherwise stay on screen until its
    // timer runs out. A timeout that comes later finds it hidden already and changes nothing.
    balloon_->hide();
    QDialog::hideEvent(event);
}

} // namespace qinghe
