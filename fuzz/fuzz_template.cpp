// The print template reader on any bytes: it refuses with a reason or gives a grid whose cells all
// lie inside it, and writing text into any place of that grid keeps it so.
#include "FuzzWork.h"

#include "documents/ReportTemplate.h"

#include <cstdint>
#include <cstdio>

using qinghe::ReportTemplate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    std::optional<ReportTemplate> grid =
        ReportTemplate::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!grid) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(int(grid->columnWidths().size()) == grid->columnCount());
    FUZZ_CHECK(int(grid->rowHeights().size()) == grid->rowCount());
    for (const qinghe::TemplateCell& cell : grid->cells()) {
        FUZZ_CHECK(cell.row >= 1 && cell.column >= 1 && cell.rowSpan >= 1 && cell.columnSpan >= 1);
        FUZZ_CHECK(cell.row <= grid->rowCount() - cell.rowSpan + 1);
        FUZZ_CHECK(cell.column <= grid->columnCount() - cell.columnSpan + 1);
    }
    // Every place of the grid (and one beyond it) answers; a written text reads back where it is taken.
    const int rows = std::min(grid->rowCount(), 12);
    const int columns = std::min(grid->columnCount(), 12);
    for (int row = 0; row <= rows + 1; ++row) {
        for (int column = 0; column <= columns + 1; ++column) {
            if (const qinghe::TemplateCell* cell = grid->cellAt(row, column))
                (void)cell->printedText();
            (void)grid->cellText(row, column);
            if (grid->setCellText(row, column, QStringLiteral("值")))
                FUZZ_CHECK(grid->cellText(row, column) == QStringLiteral("值"));
        }
    }
    return 0;
}
