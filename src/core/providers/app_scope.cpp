#include "core/providers/app_scope.h"

#include "api/filters/counts.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/tags/read.h"
#include "api/verification.h"
#include "api/assets/read.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/folders/folder_unlock_state.h"
#include "core/grid/grid_state.h"
#include "core/grid/media_versions.h"
#include "core/runtime/runtime_context.h"
#include "core/selection/selection_providers.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/tags/tag_providers.h"
#include "core/navigation/tag_view_state.h"
#include "core/services/tag_operations.h"
#include "core/utils/asset_filter_ext.h"

#include <QLoggingCategory>
#include <QPixmapCache>

Q_LOGGING_CATEGORY(lcState, "quonta.core.state")

namespace {

QCoro::Task<QString> readLibraryPath(bool bridgeReady)
{
    if (!bridgeReady)
        co_return QString();
    try {
        co_return co_await ::getLibraryPath();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        if (engineErrorCode(e) == EngineErrorCode::libraryNotReady) {
            qCDebug(lcState).noquote() << "[LibraryPathProvider] Bridge not yet ready, returning empty path.";
            co_return QString();
        }
        throw AppException(QStringLiteral("Failed to get library path: ") + text);
    }
}

} // namespace

AppScope::AppScope(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_globalSettings(std::move(preferences))
{
    // Plain state first: the notifiers below reach it through the scope.
    m_filterHistory = new FilterHistory(this);
    m_searchQuery = new SearchQuery(this);
    m_folderSelection = new FolderSelection(this);
    m_gridSelection = new GridSelectionNotifier(this);
    m_activeSmartFolder = new ActiveSmartFolder(this);
    m_tagViewState = new TagViewStateNotifier(this);
    m_smartFolderRefresh = new SmartFolderRefreshTrigger(this);
    m_thumbnailVersion = new VersionCounter(this);
    m_thumbnailVersion->setObjectName(QStringLiteral("thumbnailVersionProvider"));
    m_colorVersion = new VersionCounter(this);
    m_colorVersion->setObjectName(QStringLiteral("colorVersionProvider"));
    m_filter = new CurrentFilterNotifier(*this, this);
    m_centerFilters = new CenterFiltersNotifier(this);
    m_contextualSelection = new ContextualSelectionNotifier(this);
    m_localServer = new LocalServerState(this);
    m_bridgeInitialization = new BridgeInitialization(this);
    replaceLibraryScope();

    m_selectedAsset = new SelectedAsset(*this, this);
    m_assetGrid = new AssetGridNotifier(*this, this);
    m_tagOperations = std::make_unique<TagOperations>(*this);

    // ---- runtime context
    m_libraryPath = new AsyncProvider<QString>(
        QStringLiteral("libraryPathProvider"),
        [this]() { return readLibraryPath(m_bridgeInitialization->state()); }, this);
    m_libraryPath->watch(m_bridgeInitialization, &BridgeInitialization::stateChanged);
    m_libraryPath->watch(this, &AppScope::libraryScopeReplaced);
    m_libraryPathSync = new DerivedProvider<std::optional<QString>>(
        QStringLiteral("libraryPathSyncProvider"),
        [this]() -> std::optional<QString> {
            const auto &path = m_libraryPath->state();
            return path.hasValue() ? std::optional<QString>(path.value()) : std::nullopt;
        },
        this);
    m_libraryPathSync->watch(m_libraryPath, &AsyncProviderBase::stateChanged);

    // ---- settings
    m_knownLibraries = new AsyncProvider<QStringList>(
        QStringLiteral("knownLibrariesProvider"),
        [this]() { return m_globalSettings.getKnownLibraries(); }, this);
    m_knownLibraries->watch(&KnownLibrariesRefreshSignal::instance(), &KnownLibrariesRefreshSignal::changed);
    m_knownLibraries->watch(this, &AppScope::libraryScopeReplaced);
    m_closePolicy = new DesktopClosePolicyController(m_globalSettings, [this] { return m_closePolicySync; }, this);
}

void AppScope::replaceLibraryScope()
{
    LibraryScope *previous = m_library;
    // Current before it builds: its providers reach the scope while they are made.
    m_library = new LibraryScope(*this);
    m_library->setParent(this);
    m_library->build();
    if (previous)
        previous->retire();
    emit libraryScopeReplaced();
}

AppScope::~AppScope() = default;

AsyncProviderBase *AppScope::libraryPathProviderBase() const { return m_libraryPath; }
AsyncProviderBase *AppScope::mainFiltersProviderBase() const { return mainFiltersProvider(); }
AsyncProviderBase *AppScope::tagFiltersProviderBase() const { return tagFiltersProvider(); }
AsyncProviderBase *AppScope::foldersWithCountsProviderBase() const { return foldersWithCountsProvider(); }
AsyncProviderBase *AppScope::knownLibrariesProviderBase() const { return m_knownLibraries; }

std::optional<QString> AppScope::localizedLabel(const AssetFilter &filter, const QLocale &locale)
{
    const bool french = locale.language() == QLocale::French;
    const QList<FilterWithCount> *tags = nullptr;
    const QList<FolderWithCount> *folders = nullptr;
    if (filter.is<AssetFilter_ByTagId>())
        tags = tagFiltersProvider()->state().valueOrNull();
    if (filter.is<AssetFilter_ByFolderId>())
        folders = foldersWithCountsProvider()->state().valueOrNull();
    return AssetFilterExt::label(filter, french, tags, folders);
}

void AppScope::setAssetGrid(AssetGridNotifier *grid)
{
    if (grid == m_assetGrid)
        return;
    grid->setParent(this);
    delete m_assetGrid;
    m_assetGrid = grid;
}

void AppScope::clearDecodedImageCache()
{
    if (m_clearImageCache)
        m_clearImageCache();
    else
        QPixmapCache::clear();
}

void AppScope::onLibrarySwitch(QObject *owner, std::function<void()> reset)
{
    m_resets.append({owner, std::move(reset)});
}

void AppScope::resetForLibrarySwitch()
{
    ++m_libraryEpoch;
    // Everything that holds the previous library's data goes with its scope (folder passwords,
    // lists, tags, families); the library path and the known libraries read again.
    replaceLibraryScope();

    // The window's navigation returns to its start: its chips, filter, search and selection name
    // the previous library's tags, folders and assets. Views keep their guards and connections
    // on these objects, so they are reset rather than replaced.
    m_centerFilters->clear();
    m_filterHistory->clear();
    m_filter->reset();
    m_searchQuery->clear();
    m_folderSelection->reset();
    m_selectedAsset->reset();

    for (qsizetype i = 0; i < m_resets.size();) {
        if (!m_resets[i].owner) {
            m_resets.removeAt(i);
            continue;
        }
        m_resets[i].run();
        ++i;
    }
    emit librarySwitched();
}
