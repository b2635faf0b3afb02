/*
 * Starts a calculator or text editor by trying known program names in order, and leaves opening a
 * file to the desktop's own association.
 */
#include "shell/DesktopPrograms.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace qinghe {

namespace {

bool startFirstOf(const QStringList& programs)
{
    for (const QString& program : programs) {
        const QString found = QStandardPaths::findExecutable(program);
        // A program that is found but does not start is passed over for the next name; the first
        // that starts ends the search.
        if (!found.isEmpty() && QProcess::startDetached(found, {}))
            return true;
    }
    return false;
}

} // namespace

bool startCalculator()
{
    return startFirstOf({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                         QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
}

bool startTextEditor()
{
    return startFirstOf({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kwrite"),
                         QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                         QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")});
}

// fromLocalFile keeps characters such as # and % as part of the path, where parsing the text as a
// URL would give them a meaning.
bool openWithDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace qinghe
