// The slice of the asset grid's state that shared operations reach: the loaded assets, the
// multi-selection and the per-asset lookup. The grid feature derives its notifier from
// AssetGridNotifier and installs it in the scope; until then this in-memory one stands in.
#pragma once

#include "engine_types.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class AppScope;

struct AssetGridState {
    std::optional<QList<Asset>> assets; // display order; absent before the first load
    QList<Asset> baseAssets;
    qint64 totalCount = 0;
    bool isLoading = false;
};

class AssetGridNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY stateChanged)
    Q_PROPERTY(int reloadCount READ reloadCount NOTIFY reloadRequested)

public:
    explicit AssetGridNotifier(AppScope &scope, QObject *parent = nullptr);

    const AssetGridState &state() const { return m_state; }
    int loadedCount() const { return m_state.assets ? int(m_state.assets->size()) : 0; }
    int reloadCount() const { return m_reloadCount; }
    std::optional<Asset> loadedAsset(const QString &assetId) const;

    // In-memory edits of the loaded list; an id that is not loaded changes nothing.
    void updateAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform);
    void updateAssetTags(const QString &assetId, const EngineMap<QString, QList<Tag>> &groupedTags);
    void updateAssetRating(const QString &assetId, std::optional<quint8> rating);
    void updateFolderName(const QString &folderId, const QString &name);
    void removeFolderFromAll(const QString &folderId);
    void clearGrid();
    void setLoadedAssets(QList<Asset> assets, qint64 totalCount);

    // Reloads; the grid feature overrides `reload` with its own loading.
    void refreshAssets();
    QCoro::Task<void> refreshAndResyncSelected(QString assetId);
    void refreshAfterFolderAssignment(bool changesVisibility = false);
    void invalidateOtherGridCaches();

signals:
    void stateChanged();
    void reloadRequested();
    // The sidebar counts should be read again.
    void sidebarCountsRefreshRequested();

protected:
    virtual QCoro::Task<void> reload();
    void publish(AssetGridState state);
    AppScope &m_scope;

private:
    AssetGridState m_state;
    int m_reloadCount = 0;
};
