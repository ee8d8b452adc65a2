// Manifests converted from another application's library wait here until they are imported.
// Each lies alone in a folder only this user can open, made fresh for it under the temporary
// directory, so no other account can read the library's paths or swap the file, and each folder
// goes away when its manifest is no longer wanted, or with the window's scope that keeps them (a
// pending manifest outlives onboarding until the review after it has read it).
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class AppScope;
class QTemporaryDir;

class MigrationManifests : public QObject {
    Q_OBJECT
public:
    // The window's set: a child of its scope, made on first use.
    static MigrationManifests &of(AppScope &scope);

    explicit MigrationManifests(QObject *parent = nullptr);
    ~MigrationManifests() override;

    // A path for a new manifest ("eagle_import_<ms since the epoch>.qimport") in a new private
    // folder. Throws AppException when no folder can be made.
    QString create();
    // Whether `manifestPath` is one of the manifests kept here.
    bool owns(const QString &manifestPath) const;
    // Removes the folder of `manifestPath`; a path not kept here is left alone.
    void release(const QString &manifestPath);
    // Removes every folder but that of `manifestPath` (an empty path removes them all).
    void keepOnly(const QString &manifestPath);

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};
