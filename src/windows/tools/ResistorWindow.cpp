#include "tools/ResistorWindow.h"

#include "tools/ColourBox.h"
#include "tools/ResistorPicture.h"
#include "ui/Controls.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qinghe {

namespace {

constexpr int kCellSize = 16;
// The value line's labels, left to right, as ResistorValue::pieces() gives them.
constexpr const char* kPieceNames[] = {"标签29", "标签25", "标签26", "标签24", "标签27", "标签23", "标签22", "标签1"};
constexpr int kThirdDigitPiece = 5;
// The hint label above each column.
constexpr const char* kHintNames[kBandColumns] = {"标签17", "标签18", "标签19", "标签20", "标签21"};
// The table's grid columns: the row names, the four value columns, a gap, the tolerance.
constexpr int kToleranceGridColumn = 6;

int gridColumn(BandColumn column) { return column == BandColumn::Tolerance ? kToleranceGridColumn : int(column) + 1; }

} // namespace

ResistorWindow::ResistorWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResistorWindow"));
    setWindowTitle(QStringLiteral("色环电阻辨识器"));
    resize(252, 399);

    auto* fourBand = namedButton(QStringLiteral("超级按钮1"), kFourBandKind, this);
    auto* fiveBand = namedButton(QStringLiteral("超级按钮2"), kFiveBandKind, this);
    connect(fourBand, &QPushButton::clicked, this, [this] { setMode(BandMode::FourBand); });
    connect(fiveBand, &QPushButton::clicked, this, [this] { setMode(BandMode::FiveBand); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fourBand);
    buttons->addWidget(fiveBand);

    frame_ = named(new QFrame(this), QStringLiteral("外形框41"));
    frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    hintStrip_ = new QWidget(frame_);
    hintStrip_->setFixedHeight(fontMetrics().height() + 2);
    for (int column = 0; column < kBandColumns; ++column) {
        hints_[size_t(column)] = named(new QLabel(hintStrip_), QString::fromUtf8(kHintNames[column]));
        hints_[size_t(column)]->hide();
    }
    picture_ = new ResistorPicture(frame_);

    auto* inFrame = new QVBoxLayout(frame_);
    inFrame->setSpacing(4);
    inFrame->addLayout(buildValueLine());
    inFrame->addWidget(hintStrip_);
    inFrame->addLayout(buildTable());
    inFrame->addSpacing(6);
    inFrame->addWidget(picture_, 0, Qt::AlignHCenter);
    inFrame->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(frame_, 1);

    // Opens in the mode of the layout it shows, five bands, with a whole resistor on it rather than
    // loose placeholders: 102K and a brown tolerance band, 1%.
    setMode(BandMode::FiveBand);
    if (const ColourCell* brownTolerance = findColourCell(QStringLiteral("外形框33")))
        pressCell(*brownTolerance);
}

QLayout* ResistorWindow::buildValueLine()
{
    QFont valueFont = font();
    valueFont.setPointSizeF(valueFont.pointSizeF() * 1.5);
    valueFont.setBold(true);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addStretch();
    for (size_t i = 0; i < pieces_.size(); ++i) {
        pieces_[i] = named(new QLabel(frame_), QString::fromUtf8(kPieceNames[i]));
        pieces_[i]->setFont(valueFont);
        line->addWidget(pieces_[i]);
    }
    thirdDigit_ = pieces_[kThirdDigitPiece];
    tolerance_ = named(new QLabel(frame_), QStringLiteral("标签28"));
    tolerance_->setFont(valueFont);
    line->addSpacing(3 * kCellSize / 2);
    line->addWidget(tolerance_);
    line->addStretch();
    return line;
}

QLayout* ResistorWindow::buildTable()
{
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(4);
    table->setVerticalSpacing(2);
    for (int row = 0; row < kColourRows; ++row) {
        auto* name = new QLabel(colourRowName(ColourRow(row)), frame_);
        name->setObjectName(QStringLiteral("标签%1").arg(row + 5));
        table->addWidget(name, row, 0);
    }
    // The tolerance column stands apart, as the tolerance band does on the resistor.
    table->addItem(new QSpacerItem(kCellSize / 2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0,
                   kToleranceGridColumn - 1);
    for (const ColourCell& cell : colourCells()) {
        auto* box = new ColourBox(QString::fromUtf8(cell.objectName), bandColour(cell.row), frame_);
        box->setFixedSize(kCellSize, kCellSize);
        box->setMouseTracking(true);
        box->setCursor(Qt::PointingHandCursor);
        table->addWidget(box, int(cell.row), gridColumn(cell.column), Qt::AlignCenter);
        connect(box, &ColourBox::pressed, this, [this, &cell] { pressCell(cell); });
        connect(box, &ColourBox::hovered, this, [this, &cell, box] { hoverCell(cell, box); });
        if (cell.column == BandColumn::ThirdDigit)
            thirdDigitCells_.push_back(box);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(table);
    centred->addStretch();
    return centred;
}

void ResistorWindow::setMode(BandMode mode)
{
    const bool fourBand = mode == BandMode::FourBand;
    for (ColourBox* cell : thirdDigitCells_)
        cell->setVisible(!fourBand);
    picture_->setFourBand(fourBand);
    thirdDigit_->setVisible(!fourBand);
    // A hint may stand over a column that moved or went away.
    for (QLabel* hint : hints_)
        hint->hide();
    resistorKind_ = fourBand ? kFourBandKind : kFiveBandKind;
    // Pieces one mode leaves (a "0." prefix, a K suffix, a third digit) would misread in the other,
    // and the bands must show what the value says.
    value_.clearPieces();
    for (const char* name : startingCells(mode))
        if (const ColourCell* cell = findColourCell(QString::fromUtf8(name)))
            pressCell(*cell);
}

void ResistorWindow::pressCell(const ColourCell& cell)
{
    picture_->band(int(cell.column) + 1)->setColour(bandColour(cell.row));
    // The multiplier's pieces follow ResistorKind, which the mode buttons set.
    applyCell(value_, cell, bandModeOf(resistorKind_));
    showValue();
}

void ResistorWindow::hoverCell(const ColourCell& cell, const ColourBox* box)
{
    QLabel* shown = hints_[size_t(cell.column)];
    for (QLabel* hint : hints_)
        if (hint != shown)
            hint->hide();
    shown->setText(cellHint(cell));
    shown->adjustSize();
    // Above its column, but never cut off at the frame's right edge.
    const int columnX = hintStrip_->mapFrom(frame_, box->mapTo(frame_, QPoint())).x();
    shown->move(qBound(0, columnX, qMax(0, hintStrip_->width() - shown->width())), 0);
    shown->show();
}

void ResistorWindow::showValue()
{
    const std::array<QString, 8> texts = value_.pieces();
    // Each label exactly as wide as its piece (an empty QLabel still asks for room), so the pieces
    // read as one value.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        pieces_[i]->setText(texts[i]);
        pieces_[i]->setFixedWidth(pieces_[i]->fontMetrics().horizontalAdvance(texts[i]));
    }
    tolerance_->setText(value_.tolerance);
}

} // namespace qinghe
