#pragma once

#include "data/Progress.h"

#include <QString>

namespace qinghe {

// The steps of a compaction that tests make fail, as a full disk, a bad copy or a refused rename would.
enum class CompactionStep { None, Copy, Check, Rename };

// Rewrites the shop database at `path` without its free pages: a compacted copy under the same key,
// page size and user_version is written beside it, opened afresh with the key and checked
// (integrity_check), then renamed over the database and the folder synced. The database is never
// deleted first: on any failure it is left exactly as it was and the copy is removed.
//
// From before the copy until after the rename the database is held exclusively, so that no other
// connection reads it now and writes to the replaced file later. Every open connection holds the
// file, so any other connection (an engine shell, a second program) makes the compaction fail; the
// shop's own connection must be closed first. No "-wal" or "-shm" file of the old database stays.
// progress hears of the copy and its check against the database's size, and of the total once the
// copy is in place.
bool compactDatabase(const QString& path, const QString& key, QString* error = nullptr,
                     CompactionStep failAt = CompactionStep::None, const ProgressSink& progress = {});

} // namespace qinghe
