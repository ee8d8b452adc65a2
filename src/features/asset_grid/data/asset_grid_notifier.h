// The grid's loads: which of the three paths the current view takes (smart folder, tag group,
// filtered in a paged or a full mode), the key and memory cache of filtered results, the paged
// window with its page capacity, and the refresh that follows edits. Installed in the window's
// GridScope in place of the bare AssetGridNotifier, so every shared operation reaches it.
#pragma once

#include "core/utils/connection_list.h"
#include "asset_grid_calls.h"
#include "asset_grid_kept_results.h"
#include "asset_grid_load_key.h"
#include "core/center_panel/center_control_state.h"
#include "core/grid/grid_state.h"
#include "core/models/navigation_state.h"
#include "grid_paging.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <optional>

class AssetGridDataNotifier : public AssetGridNotifier {
    Q_OBJECT
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool pageBacked READ isPageBacked NOTIFY pageBackedChanged)
    Q_PROPERTY(int pageSize READ pageSize NOTIFY pageCapacityChanged)

public:
    struct Dependencies {
        AssetGridCalls calls = AssetGridCalls::engine();
    };

    struct FilteredLoadOptions {
        bool forceReshuffle = false;
        bool includeSubfolders = false;
        int unlockGeneration = 0;
    };

    AssetGridDataNotifier(AppScope &scope, Dependencies deps, QObject *parent = nullptr);
    ~AssetGridDataNotifier() override;

    bool isLoadingMore() const { return state().isLoadingMore; }
    bool isPageBacked() const { return state().isPageBacked; }
    int pageSize() const { return m_capacity.pageSize; }
    const AssetGridPageCapacity &pageCapacity() const { return m_capacity; }
    const std::optional<QString> &activeLoadKey() const { return m_activeLoadKey; }
    const std::optional<QString> &inFlightLoadKey() const { return m_inFlightLoadKey; }
    QStringList cachedKeys() const { return m_kept.keys(); }

    // Derives the state from the window's inputs again (the Retry of the error placeholder).
    Q_INVOKABLE void rebuild();

    QCoro::Task<void> loadFilteredAssets(QList<ActiveCenterFilter> centerFilters, AssetFilter filter, QString libraryPath,
                                         std::optional<QString> searchQuery, FilteredLoadOptions options);
    QCoro::Task<void> loadSmartFolderAssets(QList<SmartFolderQuery> queries, QList<ActiveCenterFilter> centerFilters);
    QCoro::Task<void> loadTagGroupAssets(QString groupId, QList<ActiveCenterFilter> centerFilters, bool ascending,
                                         SortField sortField);

    // Paging: the next page after the window, the page before it, a jump to an offset.
    QCoro::Task<void> loadMorePagedAssets();
    QCoro::Task<void> loadPreviousPagedAssets();
    QCoro::Task<void> jumpToPage(qint64 offset);
    // Every asset id of the current result in the engine's order, page by page when paged.
    QCoro::Task<QStringList> allAssetIdsForSelection();

    // The grid view's capacity publisher calls this after the frame with its tile and viewport
    // sizes: a new capacity is kept, and a page-backed window that one page no longer fills is
    // topped up.
    Q_INVOKABLE void publishPageCapacity(double tileWidth, double tileHeight, double mainAxisExtent,
                                         double crossAxisExtent);
    void applyPageCapacity(const AssetGridPageCapacity &capacity);
    // Pages before the window are due once the window starts after the first asset and the view
    // is within 1,800 pixels of its top.
    static bool previousPageDue(const AssetGridState &state, double pixelsAboveViewport);
    // The grid view calls this while scrolling near the top of a window that was jumped into.
    Q_INVOKABLE void loadPreviousPageWhenDue(double pixelsAboveViewport);

    // A new random order for the Random view.
    void reshuffleRandomAssets();
    QCoro::Task<void> refreshAndResyncSelected(QString assetId) override;

    // Decisions the build makes, exposed for their callers and tests.
    static bool canUsePagedAssetGrid(const QList<ActiveCenterFilter> &centerFilters, const CenterControlState &control,
                                     const AssetFilter &filter, bool forceReshuffle);
    AssetFilter expandSubfolderFilter(const AssetFilter &filter, bool includeSubfolders) const;
    static QList<SmartFolderQuery> buildAncestorQueries(const SmartFolder &folder, const QList<SmartFolder> &all);
    // The custom-property conditions of "custom_" chips; throws on a wrongly typed value.
    static std::optional<QList<CustomPropertyFilter>> tagGroupConditions(const QList<ActiveCenterFilter> &centerFilters);
    static std::optional<QString> tagGroupSortName(const SortField &field);

signals:
    void pageCapacityChanged();
    void loadingMoreChanged();
    void pageBackedChanged();

protected:
    void reload() override;
    bool deferRefresh() override;
    bool insertImportedAssets(const QStringList &ids) override;
    void dropKeptResults() override;
    void cacheActiveState() override;
    void dropInactiveCachedStates() override;
    void editKeptAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform) override;

private:
    enum Input : unsigned {
        WatchHistory = 1u << 0, WatchSmartFolder = 1u << 1, WatchChips = 1u << 2, WatchControl = 1u << 3, WatchFilter = 1u << 4,
        WatchSearch = 1u << 5, WatchScopes = 1u << 6, WatchSubfolders = 1u << 7, WatchUnlock = 1u << 8, WatchPath = 1u << 9,
        WatchLibraryOpen = 1u << 10,
    };
    void connectWindowInputs();
    void connectLibraryInputs();
    void inputChanged(Input input);
    void scheduleBuild();
    void build();
    // The reload of the current view along the path the build would take, awaited by the rename.
    QCoro::Task<void> reloadCurrentView();

    CenterControlState controlState() const;
    bool libraryOpen() const;
    QString libraryPath() const;
    int unlockGeneration() const;
    QStringList enabledSearchColumns() const;
    bool includeSubfolders() const;
    QList<Asset> withMissingFlags(QList<Asset> assets) const;
    // A missing-file check that ends after the shown result loaded flags its cards in place.
    void applyMissingFlagsToShownResult();
    void cacheFilteredState(const QString &key, const AssetGridState &state);
    void finishFilteredLoad(const QString &key);
    // A cache hit or another path takes the screen from a running filtered load.
    void overtakeRunningLoad();
    QCoro::Task<void> runSmartFolderLoad(std::optional<SmartFolder> folder, QList<SmartFolderQuery> queries,
                                         QList<ActiveCenterFilter> centerFilters);
    QCoro::Task<void> runViewLoad(std::function<QCoro::Task<QList<Asset>>()> fetch, QList<ActiveCenterFilter> centerFilters,
                                  QString failurePrefix);
    QCoro::Task<QList<Asset>> fullModeAssets(QList<ActiveCenterFilter> centerFilters, AssetFilter filter,
                                             std::optional<QString> searchQuery, quint64 generation,
                                             FilterCriteria criteria);
    // What a page of the current paged result asks: its filter and the search it was made with.
    struct PageQuery {
        AssetFilter filter;
        std::optional<QString> searchQuery;
        std::optional<QStringList> searchColumns;
    };
    QCoro::Task<AssetGridPage> fetchPage(PageQuery query, int limit, qint64 offset);
    PageQuery pagingQuery() const;
    static QList<Asset> unseenAssets(const QList<Asset> &loaded, const QList<Asset> &page);
    // `fresh` before the window, which then starts at `start` (its end trimmed to the window).
    static void putInFront(AssetGridState &state, const QList<Asset> &fresh, qint64 start, const AssetGridPageCapacity &capacity,
                           qint64 totalCount);
    QCoro::Task<void> loadAdjacentPage(PagedDirection direction);
    QCoro::Task<void> prependNewestAssets(int count);
    void scheduleCapacityReplacement(const std::optional<QString> &requestKey, PagedDirection direction,
                                     const AssetGridPageCapacity &used);

    Dependencies m_deps;
    unsigned m_watched = 0;
    bool m_buildQueued = false;
    std::optional<NavigationState> m_gridEntry;
    ConnectionList m_libraryConnections;

    quint64 m_loadGeneration = 0;
    std::optional<QString> m_inFlightLoadKey;
    std::optional<QString> m_activeLoadKey;
    bool m_refreshPending = false;
    GridCapacityReplacement m_capacityReplacement;
    AssetGridKeptResults m_kept;
    AssetGridPageCapacity m_capacity;
};
