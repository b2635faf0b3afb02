/*
 * Stands in for the program's dialogs: each call appends a record and returns at once, so no event
 * loop or window is needed. Questions take their reply from answers_ and file choices take theirs
 * from files_, both first in, first out, so a test fills the queues before it triggers the work.
 */
#include "kit/ScriptedPrompts.h"

namespace qinghe::testkit {

void ScriptedPrompts::inform(QWidget*, const QString& text, const QString& title, Icon icon)
{
    records_.append(PromptRecord{PromptRecord::Kind::Inform, text, title, icon, {}, {}});
}

bool ScriptedPrompts::ask(QWidget*, const QString& text, const QString& title, Icon icon)
{
    records_.append(PromptRecord{PromptRecord::Kind::Ask, text, title, icon, {}, {}});
    // An empty queue means yes, so only tests that need a refusal must queue one.
    if (answers_.empty())
        return true;
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
}

QString ScriptedPrompts::openFile(QWidget*, const QString& title, const QString& folder, const QString& filter)
{
    records_.append(PromptRecord{PromptRecord::Kind::OpenFile, {}, title, Icon::None, folder, filter});
    return nextFile();
}

QString ScriptedPrompts::saveFile(QWidget*, const QString& title, const QString& folder, const QString& filter)
{
    records_.append(PromptRecord{PromptRecord::Kind::SaveFile, {}, title, Icon::None, folder, filter});
    return nextFile();
}

// Open and save choices share this queue, so paths must be queued in the order the program asks,
// whichever kind comes first.
QString ScriptedPrompts::nextFile()
{
    if (files_.empty())
        return {};
    QString path = files_.front();
    files_.pop_front();
    return path;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList texts;
    for (const PromptRecord& record : records_) {
        if (record.kind == PromptRecord::Kind::Inform || record.kind == PromptRecord::Kind::Ask)
            texts.append(record.text);
    }
    return texts;
}

} // namespace qinghe::testkit
