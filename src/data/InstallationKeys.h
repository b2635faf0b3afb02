#pragma once

#include <QString>

namespace qinghe {

// The two passwords of an installation: the shop database's and the record stores'. They live in
// "keys.ini" beside the program, outside data/ so that no backup carries them, readable by the owner
// only, and are never logged or shown.
struct InstallationKeys {
    QString database = QStringLiteral("pemtorvalukbriq73");
    QString store = QStringLiteral("tusek");

    static QString fileName() { return QStringLiteral("keys.ini"); }
    // The keys of the installation in programDir; defaults for a missing file or key.
    static InstallationKeys load(const QString& programDir);
    // Writes the file (mode 0600) through a temporary file and a rename.
    bool save(const QString& programDir) const;
};

} // namespace qinghe
