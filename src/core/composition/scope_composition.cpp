// Which domains the window's and the library's scopes hold, in what order they are built and
// what the views read from them. The only file of the state layer that knows every domain: the
// scopes themselves hold the switch and name their domains only by declaration.
#include "core/app_settings/app_settings_scope.h"
#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/composition/app_scope_services.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/library/library_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_editing_scope.h"
#include "core/tags/tags_scope.h"
#include "core/workspace/desktop_workspace.h"

namespace {

// The fields an order of the grid sorts by.
QList<AssetField> orderFields(StandardSortField field)
{
    switch (field) {
    case StandardSortField::dateModified:
        return {AssetField::dates};
    case StandardSortField::name:
        return {AssetField::title, AssetField::file};
    case StandardSortField::fileSize:
        return {AssetField::file};
    case StandardSortField::rating:
        return {AssetField::rating};
    case StandardSortField::dateAdded:
    case StandardSortField::dateDeleted:
    case StandardSortField::random:
        break;
    }
    return {};
}

} // namespace

// ---- the window's domains

// The scope is made here, beside the domains it builds: the composition is the one place that
// knows them all and what they call outside the state layer; the scope holds them and the switch.
AppScope::AppScope(Stores stores, QObject *parent) : AppScope(std::move(stores), Services{}, parent) {}

AppScope::AppScope(Stores stores, Services services, QObject *parent) : QObject(parent)
{
    buildDomains(stores, std::move(services));
    m_mainFilters = new FilterListModel(this);
    m_tagFilters = new FilterListModel(this);
    m_folders = new FolderListModel(this);
    m_knownLibraries = new LibraryPathListModel(this);
    connect(this, &AppScope::libraryScopeReplaced, this, [this] {
        followLibraryLists();
        emit folderUnlockStateChanged();
        emit centerControlChanged();
    });
}

void AppScope::buildDomains(const Stores &stores, Services services)
{
    m_librarySettings = stores.settings ? stores.settings : librarySettingsStore();
    // The window's domains first: their switch resets run before those of features, navigation
    // before the selection. Each may reach those built before it (while it is made, too) and
    // includes none built after it.
    m_domains.smartFolders = new SmartFoldersScope(*this);
    m_domains.navigation = new NavigationScope(*this);
    m_domains.selection = new SelectionScope(*this);
    m_domains.grid = new GridScope(*this, std::move(services.grid));
    m_domains.runtime = new RuntimeScope(*this);
    m_domains.appSettings = new AppSettingsScope(*this, stores.preferences, std::move(services.appSettings));
    m_domains.tagEditing = new TagEditingScope(*this);
    m_domains.workspace = new WorkspaceScope(*this);
    m_domains.centerPanel = new CenterPanelScope(*this);
    m_domains.settings = new SettingsScope(*this, m_librarySettings, std::move(services.settings));
    replaceLibraryScope();
    // The grid's notifier last: it follows the filter, the runtime and the open library.
    m_domains.grid->buildAssetGrid(*this);
    // The order is the open library's: read when asked, as a switch replaces it.
    m_domains.grid->assetGridProvider()->setOrderFields([this] {
        const auto &shown = CenterPanelScope::of(*this).centerControlProvider()->peek();
        if (!shown.hasValue())
            return QList<AssetField>{};
        const auto *standard = shown.value().sortField.asStandard();
        return standard ? orderFields(standard->field)
                        : QList<AssetField>{AssetField::title, AssetField::file, AssetField::rating, AssetField::dates};
    });
    connect(m_domains.runtime->libraryPathProvider(), &AsyncProviderBase::stateChanged, this, &AppScope::libraryPathChanged);
}

// ---- the library's domains

void LibraryScope::build()
{
    m_domains.folders = new FoldersScope(m_scope, this);
    m_domains.filterLists = new FilterListsScope(m_domains.folders->folderUnlockStateProvider(), this);
    m_domains.tags = new TagsScope(m_scope, this);
    m_domains.assets = new AssetsScope(this);
    m_domains.pictures = new PicturesScope(m_scope, this);
}

CenterControl *LibraryScope::centerControl()
{
    if (!m_centerControl)
        m_centerControl = new CenterControl(m_scope, m_stores.settings, this);
    return m_centerControl;
}

void LibraryScope::retire()
{
    // The passwords of the previous library must not wait for the deferred delete.
    // Builds still running settle into the retired providers, which no accessor reaches any more.
    FolderUnlockState *unlock = m_domains.folders->folderUnlockStateProvider();
    unlock->blockSignals(true);
    unlock->forgetAll();
    deleteLater();
}

// ---- read by QML

FilterHistory *AppScope::filterHistory() const { return NavigationScope::of(*this).filterHistoryProvider(); }
CurrentFilterNotifier *AppScope::filter() const { return NavigationScope::of(*this).filterProvider(); }
SearchQuery *AppScope::searchQuery() const { return NavigationScope::of(*this).searchQueryProvider(); }
FolderSelection *AppScope::folderSelection() const { return NavigationScope::of(*this).folderSelectionProvider(); }
CenterFiltersNotifier *AppScope::centerFilters() const { return NavigationScope::of(*this).centerFiltersProvider(); }
SelectedAsset *AppScope::selectedAsset() const { return SelectionScope::of(*this).selectedAssetProvider(); }
ContextualSelectionNotifier *AppScope::contextualSelection() const { return SelectionScope::of(*this).contextualSelectionProvider(); }
BridgeInitialization *AppScope::bridgeInitialization() const { return RuntimeScope::of(*this).bridgeInitializationProvider(); }
LocalServerState *AppScope::localServer() const { return RuntimeScope::of(*this).localServerStateProvider(); }
FolderUnlockState *AppScope::folderUnlockState() const { return FoldersScope::of(*this).folderUnlockStateProvider(); }
CenterControl *AppScope::centerControl() const { return m_domains.centerPanel->centerControlProvider(); }
GridZoomInteraction *AppScope::gridZoomInteraction() const { return m_domains.centerPanel->gridZoomInteractionProvider(); }
GridSelectionNotifier *AppScope::gridSelection() const { return GridScope::of(*this).gridSelectionProvider(); }
DesktopWorkspaceNotifier *AppScope::desktopWorkspace() const { return WorkspaceScope::of(*this).desktopWorkspaceProvider(); }

QString AppScope::libraryPath() const
{
    const auto &path = RuntimeScope::of(*this).libraryPathProvider()->state();
    return path.hasValue() ? path.value() : QString();
}

FilterListModel *AppScope::mainFilters() const
{
    if (!m_mainFilters->source())
        m_mainFilters->follow(FilterListsScope::of(*this).mainFiltersProvider());
    return m_mainFilters;
}

FilterListModel *AppScope::tagFilters() const
{
    if (!m_tagFilters->source())
        m_tagFilters->follow(FilterListsScope::of(*this).tagFiltersProvider());
    return m_tagFilters;
}

FolderListModel *AppScope::folders() const
{
    if (!m_folders->source())
        m_folders->follow(FoldersScope::of(*this).foldersWithCountsProvider());
    return m_folders;
}

LibraryPathListModel *AppScope::knownLibraries() const
{
    if (!m_knownLibraries->source())
        m_knownLibraries->follow(AppSettingsScope::of(*this).knownLibrariesProvider());
    return m_knownLibraries;
}

void AppScope::followLibraryLists() const
{
    // A list a view has read moves to the new library's provider; the others wait for a read.
    if (m_mainFilters->source())
        m_mainFilters->follow(FilterListsScope::of(*this).mainFiltersProvider());
    if (m_tagFilters->source())
        m_tagFilters->follow(FilterListsScope::of(*this).tagFiltersProvider());
    if (m_folders->source())
        m_folders->follow(FoldersScope::of(*this).foldersWithCountsProvider());
}
