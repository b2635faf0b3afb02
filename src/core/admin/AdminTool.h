#pragma once

#include <QStringList>

#include <functional>

namespace qinghe {

// Writes a job's document: the document command's work, which needs Qt Gui (runDocumentCommand). It
// gets the command line as "qinghe-admin document DIR KIND JOB_NUMBER OUT.pdf" and gives the exit code.
using DocumentWriter = std::function<int(const QStringList& arguments)>;

// qinghe-admin: init, check, backup, restore, compact, rekey, document and passwd of an installation,
// its command line read by QCommandLineParser. Returns the exit code: 2 with the usage on stderr for a
// command line the usage does not describe (and for -h or --help), else the command's own. The
// document command runs through writeDocument; without one it is refused.
int runAdminTool(const QStringList& arguments, const DocumentWriter& writeDocument = {});

} // namespace qinghe
