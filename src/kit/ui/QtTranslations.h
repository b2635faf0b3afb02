#pragma once

#include <QLocale>

class QCoreApplication;

namespace qinghe {

// Qt's own texts (file dialogs, the print preview, the buttons of standard dialogs) in the user's
// Chinese: the system locale when it is a Chinese one, otherwise Simplified Chinese, as the rest of
// the program speaks. False when the translation files are not installed (Qt then stays English).
bool installQtTranslations(QCoreApplication& application, const QLocale& system = QLocale::system());

} // namespace qinghe
