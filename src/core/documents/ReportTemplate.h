#pragma once

#include <QByteArray>
#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qinghe {

// How a template is put on paper. Lengths are in 0.1 mm.
struct PrintSettings {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int leftMargin = 230;
    int topMargin = 230;
    int rightMargin = 230;
    int bottomMargin = 230;
    int zoom = 0; // percent; 0 means 100

    double scale() const { return zoom > 0 ? zoom / 100.0 : 1.0; }
    QPageLayout pageLayout() const;
};

struct CellFont {
    QStringList families;
    double points = 10;
    bool bold = false;
    bool italic = false;
};

// One cell of a template: where it stands (row and column from 1), how far it spans, its fixed text
// and how it looks. A cell the program writes keeps its look and its prefix; only the text changes.
struct TemplateCell {
    enum Border { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    int row = 1;
    int column = 1;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
    QString prefix; // printed before the text, e.g. "合计(大写)："
    CellFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    int borders = 0;
    int borderWidth = 2; // 0.1 mm
    QColor background;   // invalid: none
    QColor color = Qt::black;

    QString printedText() const { return text.isEmpty() ? prefix : prefix + text; }
};

// A print template (.grd): a grid of cells with column widths, row heights and print settings, kept
// as a JSON document. templates/README.md describes the format.
class ReportTemplate {
public:
    // A template from a file; nothing and *error (in the shop's words, naming the file) when it is
    // missing or not a template.
    static std::optional<ReportTemplate> load(const QString& path, QString* error);
    // The same from the file's bytes; *error says what is wrong, without the file's name.
    static std::optional<ReportTemplate> parse(const QByteArray& json, QString* error);

    QString title() const { return title_; }
    const PrintSettings& printSettings() const { return print_; }
    void setPrintSettings(const PrintSettings& settings) { print_ = settings; }

    int rowCount() const { return int(rowHeights_.size()); }
    int columnCount() const { return int(columnWidths_.size()); }
    const std::vector<int>& columnWidths() const { return columnWidths_; }
    const std::vector<int>& rowHeights() const { return rowHeights_; }
    const std::vector<TemplateCell>& cells() const { return cells_; }

    // The cell that starts at row, column (from 1); null when none starts there.
    const TemplateCell* cellAt(int row, int column) const;
    // Writes a cell's text. A place inside the grid that the template leaves empty becomes a cell of
    // the default look; false when the place is outside the grid or covered by another cell's span.
    bool setCellText(int row, int column, const QString& text);
    QString cellText(int row, int column) const;

private:
    int coveringCell(int row, int column) const; // index of the cell covering the place, -1 when none

    QString title_;
    PrintSettings print_;
    std::vector<int> columnWidths_;
    std::vector<int> rowHeights_;
    std::vector<TemplateCell> cells_;
    TemplateCell defaultCell_;
};

} // namespace qinghe
