#include "core/providers/app_scope.h"

#include "core/app_settings/app_settings_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_editing_scope.h"
#include "core/workspace/desktop_workspace.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcState, "quonta.core.state")

AppScope::AppScope(std::shared_ptr<PreferencesStore> preferences, QObject *parent) : QObject(parent)
{
    // The window's domains first: their switch resets run before those of features, navigation
    // before the selection. Their providers reach other domains only when used, not when made.
    new NavigationScope(*this);
    new SmartFoldersScope(*this);
    new SelectionScope(*this);
    new GridScope(*this);
    new RuntimeScope(*this);
    new AppSettingsScope(*this, std::move(preferences));
    new TagEditingScope(*this);
    new WorkspaceScope(*this);
    replaceLibraryScope();

    m_mainFilters = new FilterListModel(this);
    m_tagFilters = new FilterListModel(this);
    m_folders = new FolderListModel(this);
    m_knownLibraries = new LibraryPathListModel(this);
    connect(RuntimeScope::of(*this).libraryPathProvider(), &AsyncProviderBase::stateChanged, this, &AppScope::libraryPathChanged);
    connect(this, &AppScope::libraryScopeReplaced, this, [this] {
        followLibraryLists();
        emit folderUnlockStateChanged();
        emit centerControlChanged();
    });
}

AppScope::~AppScope() = default;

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

// The center panel's scope is made on first use, so a test can make it first with its own store.
CenterControl *AppScope::centerControl() const
{
    return CenterPanelScope::of(const_cast<AppScope &>(*this)).centerControlProvider();
}

GridZoomInteraction *AppScope::gridZoomInteraction() const
{
    return CenterPanelScope::of(const_cast<AppScope &>(*this)).gridZoomInteractionProvider();
}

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
