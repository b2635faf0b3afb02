#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// Creating a new installation: data/db.cdb with every table, data/user.cdb with the account "admin",
// data/QX.cdb with the scheme "超级用户" (every function allowed), keys.ini with the two passwords, and
// the print templates qj.grd, yh.grd and pg.grd beside them (a template already there is kept).
// Everything is built in a temporary folder and moved into place at the end, so a failure leaves nothing.
struct InstallationOptions {
    QString adminPassword; // the first password of "admin"
    bool demo = false;     // add a small shop's worth of sample data
};

bool createInstallation(const QString& programDir, const InstallationOptions& options, QString* error);

// The print templates a new installation gets, by file name.
QStringList printTemplateNames();

// Opens the three files with the installation's keys and checks their integrity.
bool checkInstallation(const QString& programDir, QString* report);

} // namespace qinghe
