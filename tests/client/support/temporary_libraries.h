// The real engine on temporary folders, a new library for each test case, and pictures imported
// into it: what the tests that read the engine's answers share.
#pragma once

#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace quonta_test {

inline QStringList idsOf(const QList<Asset> &assets)
{
    QStringList ids;
    for (const Asset &a : assets)
        ids.append(a.id);
    return ids;
}

class TemporaryLibraries {
public:
    // Once per test program.
    void startEngine()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
    }
    // A new library named `stem` and a number, made the open one.
    void openNext(const QString &stem)
    {
        ++m_number;
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("%1%2.quonta").arg(stem).arg(m_number), .parentDir = m_files.path()}));
    }
    int number() const { return m_number; }
    // The data folder the engine was given.
    QString appDataPath() const { return m_appData.path(); }
    // A path for a file of the tests, outside every library.
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    // Saves each picture under its name and imports them all in one call; their ids in order.
    QStringList importPictures(const QList<std::pair<QString, QImage>> &pictures)
    {
        QStringList paths;
        for (const auto &[name, image] : pictures) {
            const QString path = filePath(name);
            QDir().mkpath(QFileInfo(path).path());
            image.save(path);
            paths.append(path);
        }
        return idsOf(quonta::waitFor(api::importAssets(paths)));
    }

private:
    QTemporaryDir m_appData;
    QTemporaryDir m_files;
    int m_number = 0;
};

} // namespace quonta_test
