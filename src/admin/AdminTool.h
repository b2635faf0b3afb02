#pragma once

#include <QStringList>

namespace qinghe {

// qinghe-admin: init, check, backup, restore, compact and rekey of an installation. Returns the exit code.
int runAdminTool(const QStringList& arguments);

} // namespace qinghe
