#pragma once

#include "accounts/SchemeStatements.h"

#include <QDialog>

#include <optional>

class QListWidget;
class QPushButton;

namespace qinghe {

class Program;

// The scheme statements on the program's stores, the session reading the schemes file again when a
// failed purge has to drop its marks.
SchemeStatements schemeStatements(Program& program);
// What an actor without 超级用户 is told when a scheme write would hand out management rights.
extern const QString kManagingSchemeRefused;

// 权限分类: the permission schemes in store order, with add, modify and delete. The editor it opens
// tells it when a save changed the store, and the list is filled again.
class SchemeListWindow : public QDialog {
    Q_OBJECT
public:
    SchemeListWindow(Program& program, QWidget* parent);

    void fillList();

private:
    void addScheme();
    void modifyScheme();
    void deleteScheme();
    // The chosen scheme as listed; nothing when no item is chosen.
    std::optional<SchemeEntry> chosen() const;

    Program& program_;
    QListWidget* list_ = nullptr;
};

} // namespace qinghe
