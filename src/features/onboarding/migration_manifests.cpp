/*
 * Keeps one temporary folder per manifest and finds a manifest again by the folder its path lies
 * in. The folder objects own the directories, so erasing one from the list deletes it from disk
 * together with the manifest.
 */
#include "migration_manifests.h"

#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Compares the path's parent folder, so a file in a deeper subfolder does not match. The file need
// not exist yet, and an empty path matches nothing.
bool inside(const QTemporaryDir &folder, const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).absolutePath() == QDir(folder.path()).absolutePath();
}

} // namespace

MigrationManifests &MigrationManifests::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<MigrationManifests *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // Destroyed with the scope, which removes whatever is still kept.
    return *new MigrationManifests(&scope);
}

MigrationManifests::MigrationManifests(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where QTemporaryDir is a complete type, as destroying the unique_ptr list
// requires.
MigrationManifests::~MigrationManifests() = default;

QString MigrationManifests::create()
{
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quonta-migration-XXXXXX"));
    if (!folder->isValid())
        throw AppException(QStringLiteral("Cannot create a temporary folder: ") + folder->errorString());
    // mkdtemp already makes it 0700; said again so a changed default cannot widen it.
    QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder->filePath(QStringLiteral("eagle_import_%1.qimport").arg(QDateTime::currentMSecsSinceEpoch()));
    // The folder must be kept before the path is returned, or it would be deleted on leaving this
    // method.
    m_folders.push_back(std::move(folder));
    return path;
}

bool MigrationManifests::owns(const QString &manifestPath) const
{
    return std::any_of(m_folders.begin(), m_folders.end(), [&](const auto &f) { return inside(*f, manifestPath); });
}

void MigrationManifests::release(const QString &manifestPath)
{
    std::erase_if(m_folders, [&](const auto &f) { return inside(*f, manifestPath); });
}

void MigrationManifests::keepOnly(const QString &manifestPath)
{
    std::erase_if(m_folders, [&](const auto &f) { return !inside(*f, manifestPath); });
}
