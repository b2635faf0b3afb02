#pragma once

#include <QString>

class QWidget;

namespace qinghe {

class Prompts;

// The record windows' question "你确定要删除KH-3这条数据吗？" (no title, the question icon), naming the
// record by the code its row shows; true for OK.
bool askToDeleteRow(Prompts& prompts, QWidget* window, const QString& code);

// The account and scheme lists' question "你确定要删除【name】这条记录吗？" (title "信息：", no icon);
// true for OK.
bool askToDeleteRecord(Prompts& prompts, QWidget* window, const QString& name);

} // namespace qinghe
