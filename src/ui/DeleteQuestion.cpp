/*
 * Puts the confirmation question before a delete and hands back only the answer; nothing is
 * deleted here. The code is read once, so the question and the caller get the same one.
 */
#include "ui/DeleteQuestion.h"

#include "ui/DataGrid.h"
#include "ui/Prompts.h"

namespace qinghe {

std::optional<RowToDelete> askToDeleteCurrentRow(Prompts& prompts, QWidget* window, const DataGrid& grid,
                                                 int codeColumn)
{
    if (!grid.hasCurrentDataRow()) {
        prompts.inform(window, QStringLiteral("请选择一条要删除的记录"), QStringLiteral("错误"), Prompts::Icon::Error);
        return std::nullopt;
    }
    // Past the guard above this is not noRow(), so the code comes from a data row.
    const int row = grid.currentShopRow();
    const QString code = grid.text(row, codeColumn);
    if (!prompts.ask(window, QStringLiteral("你确定要删除") + code + QStringLiteral("这条数据吗？"), QString(),
                     Prompts::Icon::Question))
        return std::nullopt;
    return RowToDelete{row, code};
}

bool askToDeleteRecord(Prompts& prompts, QWidget* window, const QString& name)
{
    return prompts.ask(window, QStringLiteral("你确定要删除【") + name + QStringLiteral("】这条记录吗？"),
                       QStringLiteral("信息："), Prompts::Icon::None);
}

} // namespace qinghe
