#pragma once

#include <QStringList>

namespace qinghe {

// qinghe-admin document DIR qj|yh|pg JOB_NUMBER OUT.pdf: a job's document as a PDF file, with the
// same template, values and renderer as the print preview. The shop's lines of the sign-in are read
// from the settings file now, as a sign-in would read them. Needs a QGuiApplication. Returns the exit code:
// 0 written, 1 refused (unknown kind, job number that is not a number or names no job, missing or
// unreadable template, file not writable; nothing is written), 2 wrong arguments.
int runDocumentCommand(const QStringList& arguments);

} // namespace qinghe
