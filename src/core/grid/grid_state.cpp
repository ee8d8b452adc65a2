#include "core/grid/grid_state.h"

#include "api/assets/read.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/selection/selection_scope.h"

#include <QPointer>

AssetGridNotifier::AssetGridNotifier(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope) {}

void AssetGridNotifier::publish(AssetGridState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

std::optional<Asset> AssetGridNotifier::loadedAsset(const QString &assetId) const
{
    if (m_state.assets) {
        for (const Asset &a : *m_state.assets)
            if (a.id == assetId)
                return a;
    }
    return std::nullopt;
}

void AssetGridNotifier::updateAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform)
{
    if (!m_state.assets)
        return;
    bool changed = false;
    auto apply = [&](QList<Asset> &list) {
        for (Asset &a : list) {
            if (a.id == assetId) {
                a = transform(a);
                changed = true;
            }
        }
    };
    AssetGridState next = m_state;
    apply(*next.assets);
    apply(next.baseAssets);
    if (changed)
        publish(std::move(next));
}

void AssetGridNotifier::updateAssetTags(const QString &assetId, const EngineMap<QString, QList<Tag>> &groupedTags)
{
    updateAsset(assetId, [&](const Asset &a) { return a.withGroupedTags(groupedTags); });
    emit sidebarCountsRefreshRequested();
}

void AssetGridNotifier::updateAssetRating(const QString &assetId, std::optional<quint8> rating)
{
    updateAsset(assetId, [&](const Asset &a) { return a.withRating(rating); });
}

void AssetGridNotifier::updateFolderName(const QString &folderId, const QString &name)
{
    if (!m_state.assets)
        return;
    auto rename = [&](QList<Asset> &list) {
        for (Asset &a : list) {
            if (std::none_of(a.folders.begin(), a.folders.end(), [&](const Folder &f) { return f.id == folderId; }))
                continue;
            QList<Folder> folders;
            for (const Folder &f : a.folders)
                folders.append(f.id == folderId ? f.withName(name) : f);
            a = a.withFolders(folders);
        }
    };
    AssetGridState next = m_state;
    rename(*next.assets);
    rename(next.baseAssets);
    publish(std::move(next));
}

void AssetGridNotifier::removeFolderFromAll(const QString &folderId)
{
    if (!m_state.assets)
        return;
    auto strip = [&](QList<Asset> &list) {
        for (Asset &a : list) {
            if (std::none_of(a.folders.begin(), a.folders.end(), [&](const Folder &f) { return f.id == folderId; }))
                continue;
            QList<Folder> folders;
            for (const Folder &f : a.folders)
                if (f.id != folderId)
                    folders.append(f);
            a = a.withFolders(folders);
        }
    };
    AssetGridState next = m_state;
    strip(*next.assets);
    strip(next.baseAssets);
    publish(std::move(next));
}

void AssetGridNotifier::clearGrid()
{
    publish(AssetGridState{QList<Asset>(), {}, 0, false});
}

void AssetGridNotifier::setLoadedAssets(QList<Asset> assets, qint64 totalCount)
{
    publish(AssetGridState{assets, assets, totalCount, false});
}

QCoro::Task<void> AssetGridNotifier::reload()
{
    ++m_reloadCount;
    emit reloadRequested();
    co_return;
}

void AssetGridNotifier::refreshAssets()
{
    reload();
}

QCoro::Task<void> AssetGridNotifier::refreshAndResyncSelected(QString assetId)
{
    QPointer<AssetGridNotifier> self(this);
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FilterListsScope::of(m_scope).tagFiltersProvider()->invalidate();
    co_await reload();
    // The stored record, whatever the reload kept: the selection must show what the engine has.
    const std::optional<Asset> fresh = co_await api::getAssetById(assetId);
    if (!self || !fresh)
        co_return;
    updateAsset(assetId, [&](const Asset &) { return *fresh; });
    SelectionScope::of(m_scope).selectedAssetProvider()->selectAsset(*fresh);
}

void AssetGridNotifier::refreshAfterFolderAssignment(bool changesVisibility)
{
    if (changesVisibility) {
        invalidateOtherGridCaches();
        reload();
    } else {
        emit sidebarCountsRefreshRequested();
    }
}

void AssetGridNotifier::invalidateOtherGridCaches() {}
