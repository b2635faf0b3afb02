#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qinghe {

// An initialization file as the profile functions read and write it: [section] and key=value lines,
// names compared case-insensitively, values cut at 10239 bytes. On disk it is GB18030 (GBK files
// read unchanged; any character survives a write), and every write rewrites the file through a
// temporary file and a rename.
class IniFile {
public:
    static constexpr int kMaxValueBytes = 10240; // including the terminating zero of the old API

    explicit IniFile(QString path);

    // The value, or defaultValue when the file, section or key is missing.
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Writes one key, creating the file and section when missing.
    bool write(const QString& section, const QString& key, const QString& value);

    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace qinghe
