#pragma once

#include "accounts/SchemeStatements.h"
#include "ui/RecordWindow.h"

namespace qinghe {

class Program;
class SchemeListModel;
struct SchemeEditRequest;

// The scheme statements on the program's stores, the session reading the schemes file again when a
// failed purge has to drop its marks.
SchemeStatements schemeStatements(Program& program);
// What an actor without 超级用户 is told when a scheme write would hand out management rights.
extern const QString kManagingSchemeRefused;

// 权限分类: the permission schemes in store order, with add, modify and delete. The editor it opens
// tells it when a save changed the store, and the list is filled again.
class SchemeListWindow : public RecordWindow {
    Q_OBJECT
public:
    SchemeListWindow(Program& program, QWidget* parent);

    void fillList();

private:
    void listChosen() override;
    SchemeEntry schemeOf(int shopRow) const;
    // 增加 and 修改 open the scheme editor; 超级用户 is never changed.
    void startAdding() override;
    void startChanging() override;
    void openEditor(const SchemeEditRequest& request);
    // A delete removes every scheme of the name, after asking (and saying how many accounts hold it).
    bool confirmDelete(int shopRow) override;
    Outcome removeRecord(qint64 key) override;
    void recordDeleted(int shopRow, qint64 key) override;

    Program& program_;
    SchemeListModel* model_;
};

} // namespace qinghe
