#pragma once

#include "accounts/SchemeStatements.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace qinghe {

class Session;
struct SchemeEditRequest;

// The scheme statements on the session's stores, the session reading the schemes file again when a
// failed purge has to drop its marks.
SchemeStatements schemeStatements(Session& session);
// What an actor without 超级用户 is told when a scheme write would hand out management rights.
extern const QString kManagingSchemeRefused;

// 权限分类: the permission schemes in store order in a list box, with add, modify and delete. Each item
// holds its store record's key (GridModel::KeyRole), so two legacy schemes of one name are two items.
// The editor it opens tells it when a save changed the store, and the list is filled again.
class SchemeListWindow : public QDialog {
    Q_OBJECT
public:
    SchemeListWindow(Session& session, QWidget* parent);

    void fillList();

private:
    // The scheme of the chosen item; nothing when none is chosen.
    std::optional<SchemeEntry> chosen() const;
    void addScheme();
    // 超级用户 is never changed.
    void modifyScheme();
    void openEditor(const SchemeEditRequest& request);
    // A delete removes every scheme of the name, after asking (and saying how many accounts hold it).
    void deleteScheme();

    Session& session_;
    QListWidget* list_ = nullptr;
};

} // namespace qinghe
