#pragma once

#include <QString>

namespace qinghe {

// The desktop's own helpers, started without waiting; false when none could be started.
bool startCalculator();
bool startTextEditor();
// Opens a file with the program the desktop associates with it.
bool openWithDesktop(const QString& path);

} // namespace qinghe
