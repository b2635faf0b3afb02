#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// Replacing a set of an installation's files at once (a restore, a rekey) so that a crash, a kill or
// a power cut at any moment leaves either every old file or every new one, never a mix.
//
// The new files are prepared and checked in the swap's new folder of the installation (see ShopFolder).
// Then a plan naming every rename of the swap is written durably, the renames are made one by one
// (each synced), and the plan is removed last. Whoever opens the installation next (the program at
// start, `check`, every admin command) calls recover() under the installation lock first: a plan
// left behind is carried to its end, or rolled back when it cannot be, and re-running it after
// another crash is harmless. The replaced files go to a kept folder beside data/ (the last swap's
// only) or are deleted.
//
// Every path is relative to the installation folder.
class SwapJournal {
public:
    // Starts a swap: an empty new folder (mode 0700) to prepare the new files in. Call after recover().
    static bool begin(const QString& installDir, QString* error);
    // Gives up a swap before run(): the prepared files go, nothing else was touched.
    static void abandon(const QString& installDir);

    struct Swap {
        QString kind;             // what the swap is, for the plan's reader: "restore", "rekey"
        QStringList targets;      // files replaced by the file of the same name in the new folder
        QStringList companions;   // suffixes of files that leave with a replaced target ("-wal")
        QString keep;             // folder that receives the replaced files; empty: they are deleted
        QStringList discardAtEnd; // folders removed when the swap is complete
    };
    // Writes the plan and swaps. On failure everything is as before (the renames made are undone)
    // and *error says why.
    static bool run(const QString& installDir, const Swap& swap, QString* error);

    enum class Recovery { NothingPending, Finished, RolledBack, Failed };
    // Finishes or rolls back a swap that was cut off; removes what a swap left before its plan. A plan
    // is followed only when this user wrote it (a plain file of theirs that no one else may change)
    // and it names only what a swap of its kind touches; any other is refused (Failed, *error says
    // why) and nothing is moved or deleted.
    static Recovery recover(const QString& installDir, QString* error);
};

} // namespace qinghe
