#pragma once

#include <QString>

namespace qinghe {

// The print templates installed with the program: share/qinghe/templates beside the bin/ folder that
// holds it. Empty when there is no application object to ask.
QString installedTemplateFolder();

// The file a document prints on: the shop's own template (one it changed) first, then the installed
// one. When neither is there, the shop's path, so that the message says where a template belongs.
QString findTemplate(const QString& shopDir, const QString& fileName,
                     const QString& installedFolder = installedTemplateFolder());

} // namespace qinghe
