#pragma once

#include <QElapsedTimer>
#include <QString>

namespace qinghe::bench {

// Ends the run with the reason on stderr: a bench that cannot do what a line says has no figure to give.
[[noreturn]] void giveUp(const QString& why);

inline double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace qinghe::bench
