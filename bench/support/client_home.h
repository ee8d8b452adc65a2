// A home folder for starting the real client on a library a benchmark built: its data folder is
// the built one and the first-launch questions are behind it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace benchsupport {

// Prepares `home` to use `appData` (the engine's data folder with its library list); the
// environment to start the client with, nothing when the home could not be written.
inline std::optional<QProcessEnvironment> clientHome(const QString &home, const QString &appData)
{
    for (const char *dir : {".local/share/Quonta", ".config/Quonta/Quonta", "runtime"})
        QDir(home).mkpath(QString::fromLatin1(dir));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(appData, home + QStringLiteral("/.local/share/Quonta/Quonta"));
    QFile preferences(home + QStringLiteral("/.config/Quonta/Quonta/preferences.json"));
    if (!preferences.open(QIODevice::WriteOnly))
        return std::nullopt;
    preferences.write("{\"app_initialized\": true}");
    preferences.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return env;
}

} // namespace benchsupport
