/*
 * Loads Qt's base translation for a Chinese locale and installs it on the application.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qinghe {

bool installQtTranslations(QCoreApplication& application, const QLocale& system)
{
    const QLocale locale = system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
    // installTranslator() does not take ownership, so the application is made the parent and keeps
    // it after this returns.
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace qinghe
