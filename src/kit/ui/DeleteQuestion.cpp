/*
 * Both functions join the caller's text into a fixed question as it stands and return the answer
 * of Prompts::ask; the deleting itself is left to the caller.
 */
#include "ui/DeleteQuestion.h"

#include "ui/Prompts.h"

namespace qinghe {

bool askToDeleteRow(Prompts& prompts, QWidget* window, const QString& code)
{
    return prompts.ask(window, QStringLiteral("你确定要删除") + code + QStringLiteral("这条数据吗？"), QString(),
                       Prompts::Icon::Question);
}

bool askToDeleteRecord(Prompts& prompts, QWidget* window, const QString& name)
{
    return prompts.ask(window, QStringLiteral("你确定要删除【") + name + QStringLiteral("】这条记录吗？"),
                       QStringLiteral("信息："), Prompts::Icon::None);
}

} // namespace qinghe
