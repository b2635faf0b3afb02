#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

class RecordStore;
class ShopDatabase;
class ShopFolder;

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

// What every new shop starts with, on either engine. The built-in records of the two stores (the scheme
// "超级用户", with options.demo the clerk's "前台", and "admin" with its first password); `opened`
// says whether both stores opened, and both are closed afterwards.
bool fillAccounts(bool opened, RecordStore& schemes, RecordStore& users, const InstallationOptions& options,
                  QString* error);
// The print templates the tool carries, beside the shop's data (one the shop has is kept); *created
// gets each file made.
bool installTemplates(const ShopFolder& shop, QStringList* created, QString* error);
// The demo shop's name, telephone and address in soft.ini, unless the shop has a soft.ini.
bool introduceDemoShop(const ShopFolder& shop, QStringList* created, QString* error);

// Opens the three files with the installation's keys and checks their integrity. *warnings gets what
// is sound but unsafe: the old shared keys, files or folders of the shop that others may read.
bool checkInstallation(const QString& programDir, QString* report, QStringList* warnings = nullptr);
// The numbers the shop's unique keys cover, each held once: a number held twice (a key that waits
// for it) is a warning, a table that cannot be read a problem, and a pending schema step is said.
// `database` names the database in what is said.
void checkUniqueKeys(ShopDatabase& db, const QString& database, QStringList* problems, QStringList* warnings);

} // namespace qinghe
