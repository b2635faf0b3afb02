#pragma once

#include "ui/Prompts.h"

#include <QList>
#include <QStringList>

#include <deque>

namespace qinghe::testkit {

// What the program said through its prompts.
struct PromptRecord {
    enum class Kind { Inform, Ask, OpenFile, SaveFile };
    Kind kind = Kind::Inform;
    QString text; // the message; empty for file choices
    QString title;
    Prompts::Icon icon = Prompts::Icon::None;
    QString folder; // file choices only
    QString filter; // file choices only
};

// Prompts without windows: records every message and answers from queues the test fills.
// With the queues empty a question is answered OK (true) and a file choice is cancelled (empty).
class ScriptedPrompts : public Prompts {
public:
    void inform(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;

    void queueAnswer(bool ok) { answers_.push_back(ok); }
    void queueFile(const QString& path) { files_.push_back(path); }

    const QList<PromptRecord>& records() const { return records_; }
    // The texts of the messages and questions, in order.
    QStringList texts() const;
    PromptRecord last() const { return records_.isEmpty() ? PromptRecord{} : records_.last(); }
    void clear() { records_.clear(); }

private:
    QString nextFile();

    QList<PromptRecord> records_;
    std::deque<bool> answers_;
    std::deque<QString> files_;
};

} // namespace qinghe::testkit
