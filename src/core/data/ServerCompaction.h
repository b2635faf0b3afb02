#pragma once

#include "data/ServerAddress.h"

#include <QString>

namespace qinghe {

// The server shop's compaction: VACUUM (ANALYZE) of its database, which gives the space of deleted
// rows back to the tables and brings the planner's figures up to date. Counters may go on working
// meanwhile. False, and the server's word in *error, when it could not run.
bool compactServerShop(const ServerAddress& server, QString* error = nullptr);

} // namespace qinghe
