#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qinghe {

// An initialization file as the profile functions read and write it: [section] and key=value lines,
// names compared case-insensitively, values cut at 10239 bytes. On disk it is GB18030 (GBK files
// read unchanged; any character survives a write), and every write rewrites the file through a
// temporary file and a rename; lines a write does not change keep their bytes. Settings name the shop
// and where its files are: a written file is the owner's alone (0600), whatever the umask.
class IniFile {
public:
    static constexpr int kMaxValueBytes = 10240; // including the terminating zero of the old API

    using Entry = std::pair<QString, QString>; // key, value

    // Gb18030OrUtf8: a file that is valid UTF-8 holding non-ASCII text (as a Linux editor saves it)
    // is read as UTF-8 and written back in UTF-8; any other file, and a new one, is GB18030.
    enum class Encodings { Gb18030, Gb18030OrUtf8 };

    explicit IniFile(QString path, Encodings encodings = Encodings::Gb18030);

    // The value, or defaultValue when the file, section or key is missing.
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The same read from an open file (or any device standing at its start).
    static QString readFrom(QIODevice& file, Encodings encodings, const QString& section, const QString& key,
                            const QString& defaultValue = {});
    // Writes one key, creating the file and section when missing.
    bool write(const QString& section, const QString& key, const QString& value);
    // Writes several keys of one section in a single rewrite of the file: all of them or none. Each
    // value reads back exactly as given, blanks and quotes at its ends included.
    // A value, key or section name that would break the line format (a line break, "=" in a key,
    // "]" in a section) is refused and nothing is written.
    bool writeKeys(const QString& section, const std::vector<Entry>& entries);

    // Every value written in quotes, not only those that need them (the keys file has always been so).
    void setAlwaysQuoted(bool always) { alwaysQuoted_ = always; }

    // Why the last write failed.
    QString errorText() const { return error_; }

    QString path() const { return path_; }

private:
    QString path_;
    Encodings encodings_;
    bool alwaysQuoted_ = false;
    QString error_;
};

} // namespace qinghe
