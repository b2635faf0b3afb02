#pragma once

#include "ui/Prompts.h"

namespace qinghe {

// The prompts a person sees: one modal QMessageBox per message, a QFileDialog per file choice.
class MessagePrompts : public Prompts {
public:
    void inform(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;

    // "备份文件(*.bfd)|*.bfd" → "备份文件(*.bfd)"; a Qt filter passes unchanged.
    static QString qtFilter(const QString& filter);
};

} // namespace qinghe
