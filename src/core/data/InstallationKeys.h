#pragma once

#include <QString>

#include <optional>

namespace qinghe {

// The two passwords of an installation: the shop database's and the record stores'. They live in the
// shop's keys file (see ShopFolder), outside data/ so that no backup carries them, readable by the owner
// only, and are never logged or shown.
struct InstallationKeys {
    QString database = QStringLiteral("pemtorvalukbriq73");
    QString store = QStringLiteral("tusek");

    // The keys of the installation in programDir; nothing, and *error says so in the shop's words,
    // when the keys file is missing, unreadable or lacks a key: the data files never open under keys
    // guessed in its place.
    static std::optional<InstallationKeys> load(const QString& programDir, QString* error = nullptr);
    // The keys written in a keys file (another installation's, for a restore); nothing, and
    // *error says why, when it cannot be read or lacks either key.
    static std::optional<InstallationKeys> readFile(const QString& keysFile, QString* error);
    // Two new random keys, for a new installation or a rekey.
    static InstallationKeys generate();
    // The keys every installation had before each got its own.
    bool isDefault() const { return *this == InstallationKeys(); }
    bool operator==(const InstallationKeys&) const = default;

    // Writes the file (mode 0600) through a temporary file and a rename.
    bool save(const QString& programDir) const;
    bool saveFile(const QString& keysFile, QString* error = nullptr) const;
};

} // namespace qinghe
