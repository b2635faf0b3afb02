#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// Creating a new installation (the paths are ShopFolder's): the database with every table, the accounts
// file with the account "admin", the schemes file with the scheme "超级用户" (every function allowed), the
// keys file with the two passwords (random ones of its own, unless the keys file is already there or
// defaultKeys is set), the backup folder, and the print templates beside them (one already there is kept).
// Everything is built in a temporary folder and moved into place at the end, so a failure leaves nothing.
// Folders are 0700 and files 0600 whatever the umask: a shop's data is its owner's alone.
struct InstallationOptions {
    QString adminPassword;    // the first password of "admin"
    bool demo = false;        // add a small shop's worth of sample data
    bool defaultKeys = false; // keep the keys every installation once shared (a carried-over shop)
};

bool createInstallation(const QString& programDir, const InstallationOptions& options, QString* error);

// Opens the three files with the installation's keys and checks their integrity. *warnings gets what
// is sound but unsafe: the old shared keys, files or folders of the shop that others may read.
bool checkInstallation(const QString& programDir, QString* report, QStringList* warnings = nullptr);

} // namespace qinghe
