#include "accounts/SchemeEditWindow.h"

#include "accounts/SchemeListWindow.h"
#include "data/UserStore.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace qinghe {

namespace {

const QString kForbidden = QStringLiteral("禁止");
const QString kAllowed = QStringLiteral("允许");
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
// The state colours are pure red, green and yellow: they read on black, not on white.
const QColor kGridBase(0x00, 0x00, 0x00);
const QColor kGridText(0xFF, 0xFF, 0xFF);
const QColor kGridChosen(0x20, 0x30, 0x60);

// Keeps a cell's own text colour on the chosen row, so "禁止" stays red or yellow there too.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(Qt::ForegroundRole).isValid())
            option->palette.setBrush(QPalette::HighlightedText, option->palette.brush(QPalette::Text));
    }
};

} // namespace

SchemeEditWindow::SchemeEditWindow(Session& session, SchemeEditRequest request, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("SchemeEditWindow"));
    setWindowTitle(QStringLiteral("新建权限"));

    grid_ = named(new DataGrid(this), QStringLiteral("高级表格1"));
    grid_->setHeaderRow(false);
    QPalette colours = grid_->palette();
    colours.setColor(QPalette::Base, kGridBase);
    colours.setColor(QPalette::Text, kGridText);
    colours.setColor(QPalette::Highlight, kGridChosen);
    colours.setColor(QPalette::HighlightedText, kGridText);
    colours.setColor(QPalette::Window, kGridBase);
    colours.setColor(QPalette::WindowText, kGridText);
    grid_->setPalette(colours);
    grid_->setItemDelegateForColumn(1, new StateDelegate(grid_));
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The check box lives on the grid's face, over column 1 of the chosen row.
    box_ = named(new QCheckBox(QStringLiteral("是否允许"), grid_->viewport()), QStringLiteral("选择框1"));
    // It looks like the window's own controls, not like the dark grid it stands on.
    QPalette plain = QApplication::palette(box_);
    plain.setResolveMask(~QPalette::ResolveMask(0)); // every role its own, none taken from the grid
    box_->setPalette(plain);
    box_->setAutoFillBackground(true);
    box_->hide();

    // 80 by 20 pixels a cell, or more where the running font needs it for a label or the check box.
    int columnWidth = 80;
    for (const QString& label : PermissionStore::flagLabels())
        columnWidth = std::max(columnWidth, grid_->fontMetrics().horizontalAdvance(label) + 12);
    columnWidth = std::max(columnWidth, box_->sizeHint().width() + 4);
    const int rowHeight = std::max({20, grid_->fontMetrics().height() + 6, box_->sizeHint().height() + 1});
    grid_->setColumns({QString(), QString()}, {columnWidth, columnWidth});
    grid_->setUniformRowHeight(rowHeight);
    grid_->setRowCount(PermissionStore::kFlagCount);
    const int frame = 2 * grid_->frameWidth();
    grid_->setFixedSize(2 * columnWidth + frame, PermissionStore::kFlagCount * rowHeight + frame);

    name_ = named(new QLineEdit(this), QStringLiteral("编辑框1"));
    name_->setMaxLength(20);
    saveButton_ = named(new QPushButton(QStringLiteral("保存(Ent)"), this), QStringLiteral("图形按钮1"));
    saveButton_->setDefault(true);
    auto* closeButton = namedButton(QStringLiteral("图形按钮2"), QStringLiteral("关闭(Esc)"), this);
    auto* note =
        named(new QLabel(QStringLiteral("权限修改后，在用户下次登录时生效。"), this), QStringLiteral("标签_生效说明"));
    note->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("权限名称"), this));
    side->addWidget(name_);
    side->addSpacing(8);
    side->addWidget(saveButton_);
    side->addWidget(closeButton);
    side->addSpacing(8);
    side->addWidget(note);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid_, 0, Qt::AlignTop);
    layout->addLayout(side, 1);
    resize(std::max(269, minimumSizeHint().width()), std::max(341, minimumSizeHint().height()));
    // The window opens in the name box: a grid given the focus by the keys makes its first row current,
    // and the check box would stand there before the user chose a row.
    name_->setFocus();

    connect(grid_, &DataGrid::currentCellChanged, this, [this](int row, int) { chooseRow(row); });
    // Choosing the row the box just left shows it again, though the current cell stays where it was.
    connect(grid_, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
    connect(box_, &QCheckBox::clicked, this, &SchemeEditWindow::boxClicked);
    connect(saveButton_, &QPushButton::clicked, this, &SchemeEditWindow::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    load(request);
}

void SchemeEditWindow::load(const SchemeEditRequest& request)
{
    {
        DataGrid::Fill fill(*grid_);
        for (int row = 0; row < PermissionStore::kFlagCount; ++row) {
            grid_->setText(row, 0, PermissionStore::flagLabels()[size_t(row)]);
            setState(row, true, false);
        }
    }
    // A new scheme starts with everything forbidden.
    if (request.editMode != EditMode::Modify)
        return;
    modifying_ = true;
    setWindowTitle(QStringLiteral("修改方案"));
    loadedKey_ = request.passedValues.key;
    name_->setText(request.passedValues.name);
    if (const std::optional<SchemeRecord> scheme = schemeStatements(session_).load(loadedKey_)) {
        DataGrid::Fill fill(*grid_);
        for (int row = 0; row < PermissionStore::kFlagCount; ++row)
            setState(row, scheme->forbidden[size_t(row)], false);
    }
}

void SchemeEditWindow::setState(int row, bool forbidden, bool byHand)
{
    forbidden_[size_t(row)] = forbidden;
    grid_->setText(row, 1, forbidden ? kForbidden : kAllowed);
    grid_->setForeground(row, 1, forbidden ? (byHand ? kYellow : kRed) : kGreen);
}

void SchemeEditWindow::chooseRow(int row)
{
    if (row < 0 || row >= PermissionStore::kFlagCount) {
        boxRow_ = -1;
        box_->hide();
        return;
    }
    boxRow_ = row;
    box_->setGeometry(grid_->visualRect(grid_->gridModel()->index(row, 1)));
    box_->setChecked(!forbidden_[size_t(row)]);
    box_->show();
    box_->raise();
}

void SchemeEditWindow::boxClicked(bool checked)
{
    // The box acts on the row it stands over, which is the row it was put on.
    if (boxRow_ < 0)
        return;
    setState(boxRow_, !checked, true);
    boxRow_ = -1;
    const bool hadFocus = box_->hasFocus();
    box_->hide();
    if (hadFocus)
        grid_->setFocus();
}

std::array<bool, 15> SchemeEditWindow::flags() const { return forbidden_; }

void SchemeEditWindow::save()
{
    const SchemeRecord scheme{name_->text(), flags()};
    SchemeStatements statements = schemeStatements(session_);
    const SchemeStatements::Result result = modifying_ ? statements.modify(loadedKey_, scheme) : statements.add(scheme);
    Prompts& prompts = session_.prompts();
    switch (result) {
    case SchemeStatements::Result::EmptyName:
        prompts.inform(this, QStringLiteral("请输入权限名称"));
        name_->setFocus();
        return;
    case SchemeStatements::Result::NameTaken:
        prompts.inform(this, QStringLiteral("该名称已被使用！"));
        name_->setFocus();
        return;
    case SchemeStatements::Result::NotAllowed:
        prompts.inform(this, kManagingSchemeRefused);
        return;
    case SchemeStatements::Result::Vanished:
        prompts.inform(this, QStringLiteral("该权限方案已不存在，不能修改！"));
        return;
    case SchemeStatements::Result::Failed:
        // A rename that failed half-way was put back as far as it went: the list shows what is stored.
        if (modifying_)
            Q_EMIT schemesChanged();
        prompts.inform(this, modifying_ ? QStringLiteral("修改错误！") : QStringLiteral("增加失败"));
        return;
    case SchemeStatements::Result::Done:
        break;
    }
    Q_EMIT schemesChanged();
    if (modifying_)
        name_->setText(scheme.name.trimmed());
    prompts.inform(this, modifying_ ? QStringLiteral("修改成功") : QStringLiteral("增加成功！"));
}

} // namespace qinghe
