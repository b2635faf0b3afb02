/*
 * Deletes the temporary files of interrupted writes in two passes: a name pattern over three
 * folders, then a separate search beside the two files whose leftovers can be named differently.
 */
#include "data/Leftovers.h"

#include "data/DataLog.h"
#include "data/SafeFile.h"
#include "data/ShopFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace qinghe {

int removeLeftovers(const QString& installDir)
{
    // The name temporaryPathFor() gives: "." + the target's name + ".tmp-" + 16 hexadecimal digits.
    static const QRegularExpression temporary(QStringLiteral("^\\..+\\.tmp-[0-9a-f]{16}(-wal|-shm|-journal)?$"));
    int removed = 0;
    const ShopFolder shop(installDir);
    for (const QString& path : {shop.root(), shop.dataFolder(), shop.backupFolder()}) {
        const QDir folder(path);
        // Hidden is needed because the names begin with a dot, which Unix counts as hidden:
        // without it entryList() would leave them out.
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!temporary.match(name).hasMatch())
                continue;
            // A file that stays is logged and not counted, and the loop goes on.
            if (QFile::remove(folder.filePath(name)))
                ++removed;
            else
                qCWarning(dataLog).noquote() << "cannot remove leftover file" << folder.filePath(name);
        }
    }
    // The shop's files that writeFileAtomically() rewrites in place.
    for (const QString& path : {shop.backupLog(), shop.swapPlan()})
        removed += removeAtomicWriteLeftoversOf(path);
    return removed;
}

} // namespace qinghe
