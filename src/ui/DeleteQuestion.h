#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace qinghe {

class DataGrid;
class Prompts;

// The record windows' way into a delete: "请选择一条要删除的记录" when no data row is current, else the
// question "你确定要删除KH-3这条数据吗？". The shop row to delete and its shown code, or nothing.
struct RowToDelete {
    int row;
    QString code;
};
std::optional<RowToDelete> askToDeleteCurrentRow(Prompts& prompts, QWidget* window, const DataGrid& grid,
                                                 int codeColumn);

// The account and scheme lists' question "你确定要删除【name】这条记录吗？" (title "信息：", no icon);
// true for OK.
bool askToDeleteRecord(Prompts& prompts, QWidget* window, const QString& name);

} // namespace qinghe
