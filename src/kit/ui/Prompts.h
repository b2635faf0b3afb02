#pragma once

#include <QString>

class QWidget;

namespace qinghe {

// Every message and file choice of the program goes through here, so a test can script the answers.
class Prompts {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Prompts() = default;
    // A message with an OK button; the title defaults to "信息：".
    virtual void inform(QWidget* parent, const QString& text, const QString& title = QStringLiteral("信息："),
                        Icon icon = Icon::None) = 0;
    // A question with OK and Cancel; true when OK was chosen.
    virtual bool ask(QWidget* parent, const QString& text, const QString& title = QStringLiteral("信息："),
                     Icon icon = Icon::Question) = 0;
    // A file to open or to save; empty text when the user cancels. The filter is in the shop's
    // "描述|*.ext" form or Qt's "描述 (*.ext)" form.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
};

} // namespace qinghe
