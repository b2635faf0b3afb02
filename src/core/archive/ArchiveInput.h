#pragma once

#include <minizip/ioapi.h>

namespace qinghe {

// Read functions for minizip that keep a window of the archive in memory. minizip reads the
// directory a few bytes at a time and seeks between the fields; through stdio every such seek
// throws the buffer away and costs two system calls, so a damaged archive with thousands of
// tiny extra fields took as many reads. Here seeks inside the window cost nothing, and the
// entries' data (large reads) go straight from the file.
zlib_filefunc64_def archiveInputFunctions();

} // namespace qinghe
