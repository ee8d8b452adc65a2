// All shared state of one window process. Start-up creates one; every test creates its own,
// handing it the stores it wants the state to read (fakes included) before anything is made.
// The state itself lives in small domain scopes, each reached through its own `of(scope)`:
// the window's domains are members of this scope, built in one fixed order with their stores
// (`Domains`), the open library's data members of the LibraryScope a switch replaces. Which
// domains there are is known to the composition (scope_composition.cpp) alone; this file holds
// the switch.
#pragma once

#include "core/library/library_scope.h"
#include "core/models/state_list_models.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppSettingsScope;
class BridgeInitialization;
class CenterControl;
class CenterPanelScope;
class CenterFiltersNotifier;
class ContextualSelectionNotifier;
class CurrentFilterNotifier;
class FilterHistory;
class FolderSelection;
class FolderUnlockState;
class GridSelectionNotifier;
class GridZoomInteraction;
class GridScope;
class LocalServerState;
class NavigationScope;
class PreferencesStore;
class RuntimeScope;
class SearchQuery;
class SelectedAsset;
class SelectionScope;
class SettingsScope;
class SettingsStore;
class SmartFoldersScope;
class TagEditingScope;
class DesktopWorkspaceNotifier;
class WorkspaceScope;

Q_MOC_INCLUDE("core/navigation/filter_history.h")
Q_MOC_INCLUDE("core/navigation/current_filter_notifier.h")
Q_MOC_INCLUDE("core/navigation/center_filters_notifier.h")
Q_MOC_INCLUDE("core/selection/selection_providers.h")
Q_MOC_INCLUDE("core/runtime/runtime_context.h")
Q_MOC_INCLUDE("core/folders/folder_unlock_state.h")
Q_MOC_INCLUDE("core/center_panel/center_control.h")
Q_MOC_INCLUDE("core/workspace/desktop_workspace.h")
Q_MOC_INCLUDE("core/grid/grid_selection.h")

class AppScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by start-up, one per window process")
    // What the views read, typed so that QML tools check every binding.
    Q_PROPERTY(FilterHistory *filterHistory READ filterHistory CONSTANT)
    Q_PROPERTY(CurrentFilterNotifier *filter READ filter CONSTANT)
    Q_PROPERTY(SearchQuery *searchQuery READ searchQuery CONSTANT)
    Q_PROPERTY(FolderSelection *folderSelection READ folderSelection CONSTANT)
    Q_PROPERTY(CenterFiltersNotifier *centerFilters READ centerFilters CONSTANT)
    Q_PROPERTY(SelectedAsset *selectedAsset READ selectedAsset CONSTANT)
    Q_PROPERTY(ContextualSelectionNotifier *contextualSelection READ contextualSelection CONSTANT)
    Q_PROPERTY(BridgeInitialization *bridgeInitialization READ bridgeInitialization CONSTANT)
    Q_PROPERTY(LocalServerState *localServer READ localServer CONSTANT)
    // The open library's path; empty while it is read or when none is open.
    Q_PROPERTY(QString libraryPath READ libraryPath NOTIFY libraryPathChanged)
    // The open library's unlocked folders; a switch replaces the object.
    Q_PROPERTY(FolderUnlockState *folderUnlockState READ folderUnlockState NOTIFY folderUnlockStateChanged)
    // The open library's sort, layout and zoom; a switch replaces the object.
    Q_PROPERTY(CenterControl *centerControl READ centerControl NOTIFY centerControlChanged)
    Q_PROPERTY(GridZoomInteraction *gridZoomInteraction READ gridZoomInteraction CONSTANT)
    // The grid's selected cards; a card click goes through its `click`.
    Q_PROPERTY(GridSelectionNotifier *gridSelection READ gridSelection CONSTANT)
    // The workspace the window shows.
    Q_PROPERTY(DesktopWorkspaceNotifier *desktopWorkspace READ desktopWorkspace CONSTANT)
    // The lists: they follow the open library across switches (same model, new rows).
    Q_PROPERTY(FilterListModel *mainFilters READ mainFilters CONSTANT)
    Q_PROPERTY(FilterListModel *tagFilters READ tagFilters CONSTANT)
    Q_PROPERTY(FolderListModel *folders READ folders CONSTANT)
    Q_PROPERTY(LibraryPathListModel *knownLibraries READ knownLibraries CONSTANT)

public:
    // What the state reads and writes beyond the engine's calls.
    struct Stores {
        // The app-wide preferences; without them the window reads the defaults of the app-wide
        // keys and cannot change them (tests that need neither).
        std::shared_ptr<PreferencesStore> preferences;
        // The open library's settings; the engine's when not given.
        std::shared_ptr<SettingsStore> settings;
    };
    // The window's domains, in the order they are built (their switch resets run in it too).
    struct Domains {
        SmartFoldersScope *smartFolders = nullptr;
        NavigationScope *navigation = nullptr;
        SelectionScope *selection = nullptr;
        GridScope *grid = nullptr;
        RuntimeScope *runtime = nullptr;
        AppSettingsScope *appSettings = nullptr;
        TagEditingScope *tagEditing = nullptr;
        WorkspaceScope *workspace = nullptr;
        CenterPanelScope *centerPanel = nullptr;
        SettingsScope *settings = nullptr;
    };

    // What the domains call outside the state layer (core/composition/app_scope_services.h);
    // the scope made without them does without each.
    struct Services;

    explicit AppScope(Stores stores = {}, QObject *parent = nullptr);
    AppScope(Stores stores, Services services, QObject *parent = nullptr);
    ~AppScope() override;

    // Read by each domain's `of`; a domain's constructor may reach only the domains built before it.
    const Domains &domains() const { return m_domains; }

    // The open library's data; a switch replaces all of it. Domains reach it through their `of`.
    LibraryScope *library() const { return m_library; }

    // ---- the library switch
    // Raises the epoch, replaces the library scope, then runs every registered reset in
    // registration order (the window's domains first: they register as they are made).
    Q_INVOKABLE void resetForLibrarySwitch();
    // `reset` runs on every switch for as long as `owner` lives.
    void onLibrarySwitch(QObject *owner, std::function<void()> reset);
    // Goes up by one at the start of every switch; work that spans awaits compares it.
    quint64 libraryEpoch() const { return m_libraryEpoch; }

    // ---- read by QML (C++ code uses the domains)
    FilterHistory *filterHistory() const;
    CurrentFilterNotifier *filter() const;
    SearchQuery *searchQuery() const;
    FolderSelection *folderSelection() const;
    CenterFiltersNotifier *centerFilters() const;
    SelectedAsset *selectedAsset() const;
    ContextualSelectionNotifier *contextualSelection() const;
    BridgeInitialization *bridgeInitialization() const;
    LocalServerState *localServer() const;
    QString libraryPath() const;
    FolderUnlockState *folderUnlockState() const;
    CenterControl *centerControl() const;
    GridZoomInteraction *gridZoomInteraction() const;
    GridSelectionNotifier *gridSelection() const;
    DesktopWorkspaceNotifier *desktopWorkspace() const;
    // Each list starts following its provider when first read.
    FilterListModel *mainFilters() const;
    FilterListModel *tagFilters() const;
    FolderListModel *folders() const;
    LibraryPathListModel *knownLibraries() const;

signals:
    // The library scope was replaced and every reset ran.
    void librarySwitched();
    // A new library scope is current; the resets have not run yet.
    void libraryScopeReplaced();
    void libraryPathChanged();
    void folderUnlockStateChanged();
    void centerControlChanged();

private:
    // Both in the composition, which knows every domain.
    void buildDomains(const Stores &stores, Services services);
    void followLibraryLists() const;
    void replaceLibraryScope();

    Domains m_domains;
    // Handed to each library scope the switch builds.
    std::shared_ptr<SettingsStore> m_librarySettings;
    quint64 m_libraryEpoch = 0;
    struct Reset {
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    QList<Reset> m_resets;
    LibraryScope *m_library = nullptr;
    FilterListModel *m_mainFilters = nullptr;
    FilterListModel *m_tagFilters = nullptr;
    FolderListModel *m_folders = nullptr;
    LibraryPathListModel *m_knownLibraries = nullptr;
};
