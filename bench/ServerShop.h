#pragma once

#include "BenchData.h"

#include "data/ServerAddress.h"

#include <QString>

namespace qinghe::bench {

// Makes `folder` a counter's folder of a server shop holding the bench's generated jobs, as
// qinghe-admin server-init (an empty database) or server-join (one the bench filled before) makes
// it. An empty database is laid out and filled with `jobs` jobs of the same shop as the file's;
// a database that holds them already is used as it is. Says on stdout what it did.
bool prepareServerShop(const QString& folder, const ServerAddress& server, qint64 jobs, QString* error);

} // namespace qinghe::bench
