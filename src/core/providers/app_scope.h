// All shared state of one window process. Start-up creates one; every test creates its own.
// Accessors carry the provider names the views and the operations use.
#pragma once

#include "core/models/card_label_mode.h"
#include "core/folders/folder_with_count.h"
#include "core/providers/provider.h"
#include "core/app_settings/settings_providers.h"
#include "core/app_settings/settings_repository.h"
#include "core/library/library_scope.h"
#include "core/tags/tag_details.h"
#include "core/tags/tag_sections.h"

#include <QLocale>
#include <QObject>
#include <QSet>
#include <memory>

class ActiveSmartFolder;
class AssetGridNotifier;
class BridgeInitialization;
class CenterFiltersNotifier;
class ContextualSelectionNotifier;
class CurrentFilterNotifier;
class FilterHistory;
class FolderSelection;
class FolderUnlockState;
class GridSelectionNotifier;
class LocalServerState;
class SearchQuery;
class SelectedAsset;
class SmartFolderRefreshTrigger;
class TagGroupNotifier;
class TagOperations;
class TagViewStateNotifier;
class TagsNotifier;
class VersionCounter;

Q_MOC_INCLUDE("core/navigation/filter_history.h")
Q_MOC_INCLUDE("core/navigation/current_filter_notifier.h")
Q_MOC_INCLUDE("core/navigation/center_filters_notifier.h")
Q_MOC_INCLUDE("core/selection/selection_providers.h")
Q_MOC_INCLUDE("core/runtime/runtime_context.h")
Q_MOC_INCLUDE("core/folders/folder_unlock_state.h")

class AppScope : public QObject {
    Q_OBJECT
    Q_PROPERTY(FilterHistory *filterHistoryProvider READ filterHistoryProvider CONSTANT)
    Q_PROPERTY(CurrentFilterNotifier *filterProvider READ filterProvider CONSTANT)
    Q_PROPERTY(SearchQuery *searchQueryProvider READ searchQueryProvider CONSTANT)
    Q_PROPERTY(FolderSelection *folderSelectionProvider READ folderSelectionProvider CONSTANT)
    Q_PROPERTY(CenterFiltersNotifier *centerFiltersProvider READ centerFiltersProvider CONSTANT)
    Q_PROPERTY(SelectedAsset *selectedAssetProvider READ selectedAssetProvider CONSTANT)
    Q_PROPERTY(ContextualSelectionNotifier *contextualSelectionProvider READ contextualSelectionProvider CONSTANT)
    Q_PROPERTY(BridgeInitialization *bridgeInitializationProvider READ bridgeInitializationProvider CONSTANT)
    Q_PROPERTY(LocalServerState *localServerStateProvider READ localServerStateProvider CONSTANT)
    Q_PROPERTY(AsyncProviderBase *libraryPathProvider READ libraryPathProviderBase CONSTANT)
    Q_PROPERTY(AsyncProviderBase *knownLibrariesProvider READ knownLibrariesProviderBase CONSTANT)
    // The open library's state; a switch replaces it.
    Q_PROPERTY(FolderUnlockState *folderUnlockStateProvider READ folderUnlockStateProvider NOTIFY librarySwitched)
    Q_PROPERTY(AsyncProviderBase *mainFiltersProvider READ mainFiltersProviderBase NOTIFY librarySwitched)
    Q_PROPERTY(AsyncProviderBase *tagFiltersProvider READ tagFiltersProviderBase NOTIFY librarySwitched)
    Q_PROPERTY(AsyncProviderBase *foldersWithCountsProvider READ foldersWithCountsProviderBase NOTIFY librarySwitched)

public:
    // `preferences` is the app-wide store; the shared one in the user's configuration folder
    // when none is given.
    explicit AppScope(std::shared_ptr<PreferencesStore> preferences = nullptr, QObject *parent = nullptr);
    ~AppScope() override;

    // ---- navigation and filters
    FilterHistory *filterHistoryProvider() const { return m_filterHistory; }
    CurrentFilterNotifier *filterProvider() const { return m_filter; }
    SearchQuery *searchQueryProvider() const { return m_searchQuery; }
    FolderSelection *folderSelectionProvider() const { return m_folderSelection; }
    CenterFiltersNotifier *centerFiltersProvider() const { return m_centerFilters; }
    AsyncProvider<QList<FilterWithCount>> *mainFiltersProvider() const { return m_library->mainFiltersProvider(); }
    AsyncProvider<QList<FilterWithCount>> *tagFiltersProvider() const { return m_library->tagFiltersProvider(); }
    // The label of a filter in the view's language; nothing for filters without one.
    std::optional<QString> localizedLabel(const AssetFilter &filter, const QLocale &locale);

    // ---- selection and runtime context
    SelectedAsset *selectedAssetProvider() const { return m_selectedAsset; }
    ContextualSelectionNotifier *contextualSelectionProvider() const { return m_contextualSelection; }
    BridgeInitialization *bridgeInitializationProvider() const { return m_bridgeInitialization; }
    AsyncProvider<QString> *libraryPathProvider() const { return m_libraryPath; }
    DerivedProvider<std::optional<QString>> *libraryPathSyncProvider() const { return m_libraryPathSync; }
    LocalServerState *localServerStateProvider() const { return m_localServer; }

    // ---- settings
    const GlobalSettingsRepository &globalSettingsRepositoryProvider() const { return m_globalSettings; }
    KnownLibrariesRefreshSignal *knownLibrariesRefreshSignalProvider() const { return &KnownLibrariesRefreshSignal::instance(); }
    AsyncProvider<QStringList> *knownLibrariesProvider() const { return m_knownLibraries; }
    DesktopClosePolicyController *desktopClosePolicyProvider() const { return m_closePolicy; }
    // The window service's hook; close-policy changes are handed to it once it is set.
    void setClosePolicySynchronizer(ClosePolicySynchronizer synchronizer) { m_closePolicySync = std::move(synchronizer); }

    // ---- the open library's data (LibraryScope); a switch replaces all of it
    LibraryScope *library() const { return m_library; }
    AsyncProvider<QList<FolderWithCount>> *foldersWithCountsProvider() const { return m_library->foldersWithCountsProvider(); }
    AsyncProvider<QList<Folder>> *foldersProvider() const { return m_library->foldersProvider(); }
    FolderUnlockState *folderUnlockStateProvider() const { return m_library->folderUnlockStateProvider(); }
    AsyncProvider<QList<Tag>> *allTagsProvider() const { return m_library->allTagsProvider(); }
    AsyncProvider<QList<Tag>> *tagsProvider() const { return m_library->tagsProvider(); }
    TagsNotifier *tagsNotifierProvider() const { return m_library->tagsNotifierProvider(); }
    AsyncProvider<QList<Tag>> *starredTagsProvider() const { return m_library->starredTagsProvider(); }
    AsyncProvider<QList<Tag>> *uncategorizedTagsProvider() const { return m_library->uncategorizedTagsProvider(); }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagSearchProvider() { return m_library->tagSearchProvider(); }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagsInGroupProvider() { return m_library->tagsInGroupProvider(); }
    TagGroupNotifier *tagGroupProvider() const { return m_library->tagGroupProvider(); }
    AsyncProvider<TagSections> *sectionedTagsProvider() const { return m_library->sectionedTagsProvider(); }
    RecentTags *recentTagsProvider() { return m_library->recentTagsProvider(); }
    TagExpansion *tagExpansionProvider() { return m_library->tagExpansionProvider(); }
    AsyncProvider<QSet<QString>> *missingAssetsProvider() const { return m_library->missingAssetsProvider(); }
    ProviderFamily<QString, AsyncProvider<std::optional<Asset>>> &assetByIdProvider() { return m_library->assetByIdProvider(); }
    TagOperations &tagOperationsProvider() const { return *m_tagOperations; }

    // ---- state owned by other features, reachable from here
    AssetGridNotifier *assetGridProvider() const { return m_assetGrid; }
    // The grid feature installs its notifier; the scope takes it over.
    void setAssetGrid(AssetGridNotifier *grid);
    GridSelectionNotifier *gridSelectionProvider() const { return m_gridSelection; }
    SmartFolderRefreshTrigger *smartFolderRefreshTriggerProvider() const { return m_smartFolderRefresh; }
    ActiveSmartFolder *activeSmartFolderProvider() const { return m_activeSmartFolder; }
    TagViewStateNotifier *tagViewStateProvider() const { return m_tagViewState; }
    VersionCounter *thumbnailVersionProvider() const { return m_thumbnailVersion; }
    VersionCounter *colorVersionProvider() const { return m_colorVersion; }
    void clearDecodedImageCache();
    void setDecodedImageCacheClearer(std::function<void()> clearer) { m_clearImageCache = std::move(clearer); }
    AsyncProviderBase *recentFoldersObjectsProvider() const { return m_recentFoldersObjects; }
    void setRecentFoldersObjectsProvider(AsyncProviderBase *provider) { m_recentFoldersObjects = provider; }
    // The grid card label while the card settings are loaded; nothing before.
    std::optional<CardLabelMode> cardLabelMode() const { return m_cardLabelMode ? m_cardLabelMode() : std::nullopt; }
    void setCardLabelModeSource(std::function<std::optional<CardLabelMode>()> source) { m_cardLabelMode = std::move(source); }

    // ---- the library switch
    // Replaces the library scope, returns the window's navigation to its start, then runs every
    // registered reset in order.
    Q_INVOKABLE void resetForLibrarySwitch();
    // `reset` runs on every switch for as long as `owner` lives.
    void onLibrarySwitch(QObject *owner, std::function<void()> reset);
    // Goes up by one at the start of every switch; work that spans awaits compares it.
    quint64 libraryEpoch() const { return m_libraryEpoch; }

signals:
    // The library scope was replaced and every reset ran.
    void librarySwitched();
    // A new library scope is current; the resets have not run yet.
    void libraryScopeReplaced();

private:
    void replaceLibraryScope();
    AsyncProviderBase *libraryPathProviderBase() const;
    AsyncProviderBase *mainFiltersProviderBase() const;
    AsyncProviderBase *tagFiltersProviderBase() const;
    AsyncProviderBase *foldersWithCountsProviderBase() const;
    AsyncProviderBase *knownLibrariesProviderBase() const;

    GlobalSettingsRepository m_globalSettings;
    ClosePolicySynchronizer m_closePolicySync;
    std::function<void()> m_clearImageCache;
    std::function<std::optional<CardLabelMode>()> m_cardLabelMode;
    quint64 m_libraryEpoch = 0;
    struct Reset {
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    QList<Reset> m_resets;

    FilterHistory *m_filterHistory = nullptr;
    SearchQuery *m_searchQuery = nullptr;
    FolderSelection *m_folderSelection = nullptr;
    GridSelectionNotifier *m_gridSelection = nullptr;
    ActiveSmartFolder *m_activeSmartFolder = nullptr;
    TagViewStateNotifier *m_tagViewState = nullptr;
    CurrentFilterNotifier *m_filter = nullptr;
    CenterFiltersNotifier *m_centerFilters = nullptr;
    ContextualSelectionNotifier *m_contextualSelection = nullptr;
    SelectedAsset *m_selectedAsset = nullptr;
    BridgeInitialization *m_bridgeInitialization = nullptr;
    AsyncProvider<QString> *m_libraryPath = nullptr;
    DerivedProvider<std::optional<QString>> *m_libraryPathSync = nullptr;
    LocalServerState *m_localServer = nullptr;
    AsyncProvider<QStringList> *m_knownLibraries = nullptr;
    DesktopClosePolicyController *m_closePolicy = nullptr;
    std::unique_ptr<TagOperations> m_tagOperations;
    LibraryScope *m_library = nullptr;
    AssetGridNotifier *m_assetGrid = nullptr;
    SmartFolderRefreshTrigger *m_smartFolderRefresh = nullptr;
    VersionCounter *m_thumbnailVersion = nullptr;
    VersionCounter *m_colorVersion = nullptr;
    QPointer<AsyncProviderBase> m_recentFoldersObjects;
};
