#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// Every path of one shop, made from the shop's folder: data/ with the shop database and the two record
// stores, the files beside it (keys, settings, the backup log, the print templates), the backup folder,
// and the folders and plan of a swap of data files. A value: it reads nothing and makes nothing, apart
// from finding the backup log whatever the case of its name.
//
// The static names are paths relative to the shop folder, "/" separated, as a swap plan, a backup
// archive and the check's report name them; the members give the full paths in this shop.
class ShopFolder {
public:
    // The folder as given, cleaned ("shop/" and "shop" are one shop).
    explicit ShopFolder(const QString& folder);

    const QString& root() const { return root_; }

    // data/ and the files in it.
    QString dataFolder() const { return path(dataFolderName()); }
    QString databaseFile() const { return dataFile(databaseName()); }
    QString accountsFile() const { return dataFile(accountsName()); }
    QString schemesFile() const { return dataFile(schemesName()); }
    // A file of data/ by its bare name (one of dataFileNames(), or a companion such as its "-wal").
    QString dataFile(const QString& name) const { return path(relativeDataFile(name)); }
    // Where a new installation's data/ is made before it is moved into place.
    QString newDataFolder() const { return path(newDataFolderName()); }

    // Beside data/.
    QString keysFile() const { return path(keysName()); }
    QString softSettingsFile() const { return path(softSettingsName()); }
    QString backupSettingsFile() const { return path(backupSettingsName()); }
    // A server shop: its data lives on the database server.ini names, not in data/.
    QString serverSettingsFile() const { return path(serverSettingsName()); }
    bool isServerShop() const;
    QString backupFolder() const { return path(backupFolderName()); }
    // Where a backup goes when the shop never chose a place: BACK.bfd in the backup folder.
    QString defaultArchive() const;
    // The backup log: the file there whatever the case of its name, else the log's own name.
    QString backupLog() const;
    // The print templates the shop has of its own sit in the shop folder itself.
    QString templatesFolder() const { return root_; }
    QString templateFile(const QString& name) const { return path(name); }

    // A swap of data files (a restore, a rekey): its plan, the folders it prepares the new files in and
    // moves the replaced ones to, and the copy a restore keeps of what it replaced.
    QString swapPlan() const { return path(swapPlanName()); }
    QString swapNewFolder() const { return path(swapNewFolderName()); }
    QString swapOldFolder() const { return path(swapOldFolderName()); }
    QString keptCopyFolder() const { return path(keptCopyName()); }

    // A path of this shop from its name relative to the shop folder.
    QString path(const QString& relative) const { return root_ + u'/' + relative; }

    // The data files by bare name: a backup archive's entries, the files of a swap's folders.
    static QString databaseName() { return QStringLiteral("db.cdb"); }
    static QString accountsName() { return QStringLiteral("user.cdb"); }
    static QString schemesName() { return QStringLiteral("QX.cdb"); }
    // What a backup archives and a restore brings back: the database first, then the two stores.
    static QStringList dataFileNames() { return {databaseName(), accountsName(), schemesName()}; }
    // Each of them relative to the shop folder.
    static QStringList relativeDataFiles();
    static QString relativeDataFile(const QString& name) { return dataFolderName() + u'/' + name; }

    static QString dataFolderName() { return QStringLiteral("data"); }
    static QString newDataFolderName() { return QStringLiteral(".data-new"); }
    static QString keysName() { return QStringLiteral("keys.ini"); }
    static QString softSettingsName() { return QStringLiteral("soft.ini"); }
    static QString backupSettingsName() { return QStringLiteral("beifen.ini"); }
    static QString serverSettingsName() { return QStringLiteral("server.ini"); }
    static QString backupFolderName() { return QStringLiteral("beifen"); }
    static QString backupLogName() { return QStringLiteral("备份日志.TXT"); }
    static QString swapPlanName() { return QStringLiteral("swap.plan"); }
    static QString swapNewFolderName() { return QStringLiteral(".swap-new"); }
    static QString swapOldFolderName() { return QStringLiteral(".swap-old"); }
    static QString keptCopyName() { return QStringLiteral("data.before-restore"); }

    // The print templates a new installation gets, by file name.
    static QStringList templateNames();
    // A document's template by the document's short name: "qj" gives "qj.grd".
    static QString templateName(const QString& document) { return document + QStringLiteral(".grd"); }
    // Whether a file of the shop folder is a print template, whatever the case of its name.
    static bool isTemplateName(const QString& name);
    // The name filter that lists the templates of a folder.
    static QString templateNameFilter() { return QStringLiteral("*.grd"); }

private:
    QString root_;
};

} // namespace qinghe
