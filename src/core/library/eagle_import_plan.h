// What the set-up step of another application's library conversion decided: the library read,
// the manifest written for it and, only when a new library is made for it, where and under
// which name.
#pragma once

#include <QDir>
#include <QString>
#include <optional>

struct EagleImportPlan {
    QString sourcePath;
    QString manifestPath;
    std::optional<QString> destinationParentPath;
    std::optional<QString> libraryName;

    // The library folder to make: none unless both the parent and the name are set; the name
    // gains ".quonta" unless it already ends with it (case-sensitive).
    std::optional<QString> destinationLibraryPath() const
    {
        if (!destinationParentPath || !libraryName)
            return std::nullopt;
        static const QString extension = QStringLiteral(".quonta");
        return QDir(*destinationParentPath).filePath(libraryName->endsWith(extension) ? *libraryName : *libraryName + extension);
    }
};
