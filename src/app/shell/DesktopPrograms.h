#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qinghe {

class Prompts;

// The desktop's own helpers, started without waiting.
enum class StartResult { Started, NotInstalled, Failed };

// The programs tried in turn, by name on the search path (PATH).
QStringList calculatorPrograms();
QStringList textEditorPrograms();
StartResult startFirstOf(const QStringList& programs);

// Starts the calculator or the text editor; when none is installed or it does not start, says so.
void startCalculator(Prompts& prompts, QWidget* parent);
void startTextEditor(Prompts& prompts, QWidget* parent);

} // namespace qinghe
