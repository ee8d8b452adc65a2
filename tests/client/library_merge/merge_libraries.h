// Two kinds of library on disk for the merge tests: a source with four photos, one of them in a
// locked folder, and fresh destinations opened in the engine one after another.
#pragma once

#include "api/folders.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

struct MergeLibraries {
    QTemporaryDir appData;
    QTemporaryDir libraries;
    QTemporaryDir files;
    QString source;      // the source library's folder
    QString notALibrary; // a folder without a library
    QStringList photos;  // the photo files, the last one in the locked folder
    int destinations = 0;

    void setUp()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(appData.path()));
        source = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Source"), .parentDir = libraries.path()}));
        for (int i = 0; i < 4; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 200, 220));
            const QString path = files.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            image.save(path);
            photos.append(path);
        }
        const QList<Asset> imported = quonta::waitFor(api::importAssets(photos));
        QString lockedId;
        for (const Asset &a : imported)
            if (a.filename == QStringLiteral("photo-3.jpg"))
                lockedId = a.id;
        const Folder locked = quonta::waitFor(api::createFolder({.name = QStringLiteral("Private"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {lockedId}, .folderId = locked.id}));
        quonta::waitFor(api::setFolderPassword({.folderId = locked.id, .securityLevel = QStringLiteral("ui_only")}));
        notALibrary = QDir(libraries.path()).filePath(QStringLiteral("Plain"));
        QDir().mkpath(notALibrary);
    }

    // A new library that the engine then has open; with `withFirstPhoto` it already holds the
    // first photo.
    QString openNewDestination(bool withFirstPhoto = false)
    {
        const QString path =
            quonta::waitFor(api::createLibrary({.name = QStringLiteral("Destination%1").arg(++destinations), .parentDir = libraries.path()}));
        if (withFirstPhoto)
            quonta::waitFor(api::importAssets({photos.first()}));
        return path;
    }
};
