/*
 * Lays out a record window's bottom frame and then the window around it. The constructor makes the
 * hint and buttons, place() puts captioned boxes into a grid and counts its rows, and finish()
 * adds the hint and buttons below them before giving the window its layout. So boxes are placed
 * first, finish() follows once, and showPickOnly() comes after it, since its notice is inserted
 * into that layout.
 */
#include "ui/RecordFrame.h"

#include "ui/Controls.h"
#include "ui/PickOnly.h"
#include "ui/RecordEditor.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qinghe {

RecordFrame::RecordFrame(QDialog* window)
    : QFrame(window), window_(window), boxes_(new QGridLayout(this)), hint_(new QLabel(this)),
      newButton_(namedButton(QStringLiteral("按钮_新建"), RecordEditor::kNewCaption, this)),
      changeButton_(namedButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), this)),
      saveButton_(namedButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"), this)),
      deleteButton_(namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this)),
      closeButton_(namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), window))
{
    setFrameShape(QFrame::StyledPanel);
    hint_->setObjectName(QStringLiteral("标签_操作"));
    hint_->setStyleSheet(QStringLiteral("color: #C00000;"));
    // An empty hint keeps its line, so the form does not jump when one appears.
    hint_->setMinimumHeight(hint_->fontMetrics().height());
    connect(closeButton_, &QPushButton::clicked, window, &QDialog::reject);
}

void RecordFrame::place(int row, int column, const QString& caption, QWidget* box, int span)
{
    place(row, column, new QLabel(caption, this), box, span);
}

void RecordFrame::place(int row, int column, QLabel* caption, QWidget* box, int span)
{
    // Each of the three columns takes two grid columns, captions in 0, 2, 4 and boxes in 1, 3, 5.
    // A box in column 1 with span 2 starts at 3 and covers 2 * 2 - 1 = 3 cells, up to 5, taking in
    // the caption cell between.
    boxes_->addWidget(caption, row, column * 2);
    boxes_->addWidget(box, row, column * 2 + 1, 1, span * 2 - 1);
    // Rows may be placed in any order; rows_ stays one past the lowest used.
    rows_ = std::max(rows_, row + 1);
}

void RecordFrame::finish(HintPlace hintPlace, QLayout* top, QWidget* grid)
{
    auto* actions = new QHBoxLayout;
    if (hintPlace == HintPlace::OwnLine) {
        // On a line of its own the hint cannot widen the window.
        boxes_->addWidget(hint_, rows_++, 0, 1, 6);
        actions->addStretch();
    } else {
        actions->addWidget(hint_, 1);
    }
    for (QPushButton* button : {newButton_, changeButton_, saveButton_, deleteButton_})
        actions->addWidget(button);
    boxes_->addLayout(actions, rows_, 0, 1, 6);
    // Spare width goes to the boxes; captions keep their own size.
    for (int column : {1, 3, 5})
        boxes_->setColumnStretch(column, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(this, 1);
    bottom->addWidget(closeButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(window_);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);
}

void RecordFrame::showPickOnly(const PickOnly& pickOnly)
{
    if (!pickOnly.active())
        return;
    if (auto* layout = qobject_cast<QVBoxLayout*>(window_->layout()))
        layout->insertWidget(0, pickOnly.notice(window_));
    pickOnly.disable({newButton_, changeButton_, saveButton_, deleteButton_});
}

} // namespace qinghe
