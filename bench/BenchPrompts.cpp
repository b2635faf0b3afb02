/*
 * Every call returns at once, so a timed run never waits for a user; messages start with # and
 * stay off stdout, where printLine() writes the report.
 */
#include "BenchPrompts.h"

#include <cstdio>

namespace qinghe::bench {

void BenchPrompts::inform(QWidget*, const QString& text, const QString&, Icon)
{
    std::fprintf(stderr, "# the program said: %s\n", text.toUtf8().constData());
}

bool BenchPrompts::ask(QWidget*, const QString&, const QString&, Icon) { return true; }

QString BenchPrompts::openFile(QWidget*, const QString&, const QString&, const QString&) { return {}; }

QString BenchPrompts::saveFile(QWidget*, const QString&, const QString&, const QString&) { return {}; }

} // namespace qinghe::bench
