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

protected:
    Prompts& prompts() override;
    void listChosen() override;
    void startAdding() override;
    void startChanging() override;
    bool confirmDelete(int shopRow) override;
    Outcome removeRecord(qint64 key) override;
    void recordDeleted(int shopRow, qint64 key) override;

private:
    void openEditor(const SchemeEditRequest& request);
    SchemeEntry schemeOf(int shopRow) const;

    Program& program_;
    SchemeListModel* model_;
};

} // namespace qinghe
