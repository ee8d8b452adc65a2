// The asset grid's published result and the operations that shared code reaches: in-place edits
// of the loaded assets, removals, the refresh and the debounced sidebar recount. The grid feature
// derives its notifier from AssetGridNotifier (the loads, the memory cache, paging) and installs it
// in the scope; without it nothing loads and a refresh only counts itself.
#pragma once

#include "core/models/center_filter.h"
#include "engine_types_assets.h"
#include "engine_types_events.h"
#include "engine_types_filters.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>

class AppScope;

Q_DECLARE_LOGGING_CATEGORY(lcGrid)

// One published result of the grid; a new value for every change. A copy made with `next()`
// carries no error.
struct AssetGridState {
    std::optional<QList<Asset>> assets;     // what is shown, in load order; absent before a load
    std::optional<QList<Asset>> baseAssets; // the same before the chips' criteria
    std::optional<FilterCriteria> activeCriteria;
    std::optional<AssetFilter> filter;      // of the filtered load that made it
    std::optional<QString> searchQuery;
    std::optional<QStringList> searchColumns; // the scopes searchQuery was asked with
    std::optional<QString> error;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool isPageBacked = false;              // `assets` is a window of the engine's paged result
    std::optional<qint64> totalCount;
    qint64 pagedWindowStart = 0;            // position of assets[0] in the whole paged result

    static AssetGridState loadingValue();
    static AssetGridState emptyValue();
    AssetGridState next() const
    {
        AssetGridState copy = *this;
        copy.error.reset();
        return copy;
    }
};

// Whether putting assets into a folder or taking them out can change what the grid shows.
bool folderAssignmentNeedsGridReload(bool changesVisibility, const AssetFilter &mainFilter, bool centerFiltersActive,
                                     bool searchActive, bool smartFolderActive, bool tagGroupViewShown);

class AssetGridNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int reloadCount READ reloadCount NOTIFY reloadRequested)

public:
    explicit AssetGridNotifier(AppScope &scope, QObject *parent = nullptr);
    ~AssetGridNotifier() override;

    // The fields the grid's current order sorts by: a change of one can move a shown card. The
    // composition hands it in, as the order lives above the grid.
    void setOrderFields(std::function<QList<AssetField>()> fields) { m_orderFields = std::move(fields); }

    const AssetGridState &state() const { return m_state; }
    int loadedCount() const { return m_state.assets ? int(m_state.assets->size()) : 0; }
    bool isLoading() const { return m_state.isLoading; }
    QString errorText() const { return m_state.error.value_or(QString()); }
    int reloadCount() const { return m_reloadCount; }
    std::optional<Asset> loadedAsset(const QString &assetId) const;

    // In-place edits of the loaded result; an id that is not loaded publishes nothing.
    void updateAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform);
    void updateAssetTags(const QString &assetId, const EngineMap<QString, QList<Tag>> &groupedTags);
    void updateAssetRating(const QString &assetId, std::optional<quint8> rating);
    void updateFolderName(const QString &folderId, const QString &name);
    void removeFolderFromAll(const QString &folderId);
    // After a move to the trash, a restore or a deletion: out of the result and the selection.
    void removeAssetsFromGrid(const QStringList &ids);
    void clearGrid();
    // Shows a given result (what a test or a caller without the loads puts on screen).
    void setLoadedAssets(QList<Asset> assets, qint64 totalCount);

    // Reloads the current view (after the running filtered load, when one runs), recounts the
    // sidebar and brings the selected asset back from the reloaded result. Only a change set
    // that says "many" needs it; everything else is applied in place.
    void refreshAssets();
    int refreshCount() const { return m_refreshCount; }

    // ---- what a write changed (a settled change set, this window's or another's)
    // Whether a change of `fields` can move a shown asset in or out of the view or along its
    // order, so the view must ask for its page again instead of replacing the card.
    bool changeMovesAsset(const QList<AssetField> &fields) const;
    // The fresh records of changed assets: cards are replaced in place; when a change can move
    // one, the view asks for its page once (no reload of everything else).
    void applyChangedAssets(const QList<Asset> &fresh, const QHash<QString, QList<AssetField>> &fields);
    int pageRequestCount() const { return m_pageRequests; }
    virtual QCoro::Task<void> refreshAndResyncSelected(QString assetId);
    void refreshAfterFolderAssignment(bool changesVisibility = false);
    // Keeps only the shown view's cached result.
    void invalidateOtherGridCaches();
    // Recounts the sidebar 200 ms after the last call.
    void refreshSidebarCounts();

    // ---- new assets: one path from the engine's event feed
    // The feed announced one imported asset; its burst's ids follow.
    void noteImportedAsset() { ++m_importsAnnounced; }
    // A settled burst of imported assets: the view takes them in place where its order puts
    // new assets first, else it reloads once; the sidebar is recounted.
    void applyImportedAssets(const QStringList &ids);
    // An import job ended. Its assets reach the grid through the feed, so this reloads only
    // when the feed announced none since the last job ended (imports this window never heard).
    void importsLanded();

signals:
    void stateChanged();
    void reloadRequested();

protected:
    // Starts a reload of the current view without waiting for it.
    virtual void reload();
    // A refresh that arrives while a load runs waits for it: true when it was queued.
    virtual bool deferRefresh() { return false; }
    // Puts new assets into the shown result without reloading it; false when the view's
    // order or window needs a reload instead.
    virtual bool insertImportedAssets(const QStringList &) { return false; }
    // Hooks for the feature's caches: drop every kept result, store the shown one, drop the
    // others, and edit an asset inside results kept outside the state.
    virtual void dropKeptResults() {}
    virtual void cacheActiveState() {}
    virtual void dropInactiveCachedStates() {}
    virtual void editKeptAsset(const QString &, const std::function<Asset(const Asset &)> &) {}

    void publish(AssetGridState state);
    void restoreSelectedAsset(const Asset &previous);
    AppScope &m_scope;
    std::function<QList<AssetField>()> m_orderFields;

private:
    AssetGridState m_state;
    int m_reloadCount = 0;
    int m_refreshCount = 0;
    int m_pageRequests = 0;
    int m_importsAnnounced = 0;
    QTimer m_sidebarRefresh;
};
