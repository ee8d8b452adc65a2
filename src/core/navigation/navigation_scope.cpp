/*
 * Creates the window's navigation objects once, as children of this scope, and puts them back to
 * their start when the library changes. The scope keeps a reference to the AppScope it is made
 * from and registers its reset there in the constructor. It also words filter labels, fetching tag
 * or folder names from the scopes that hold them.
 */
#include "core/navigation/navigation_scope.h"

#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/search_focus_node.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/utils/asset_filter_ext.h"

NavigationScope &NavigationScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().navigation);
}

NavigationScope::NavigationScope(AppScope &scope) : QObject(&scope), m_scope(scope)
{
    setObjectName(QStringLiteral("navigation"));
    m_history = new FilterHistory(this);
    m_search = new SearchQuery(this);
    m_folderSelection = new FolderSelection(this);
    m_tagView = new TagViewStateNotifier(this);
    m_tagSelection = new TagSelectionNotifier(this);
    // Takes the history as an argument, so the history has to exist before this line.
    m_filter = new CurrentFilterNotifier(scope, m_history, this);
    m_centerFilters = new CenterFiltersNotifier(this);
    m_searchFocus = new SearchFocusNode(this);
    scope.onLibrarySwitch(this, [this] { resetForLibrarySwitch(); });
}

void NavigationScope::resetForLibrarySwitch()
{
    // Chips, filter, search and highlight name the previous library's tags and folders. Views
    // keep their guards and connections on these objects, so they are reset, not replaced.
    m_centerFilters->clear();
    m_history->clear();
    m_filter->reset();
    m_search->clear();
    m_folderSelection->reset();
    // Emits nothing when the sidebar already stands on All.
    m_tagView->selectAll();
}

std::optional<QString> NavigationScope::localizedLabel(const AssetFilter &filter, const QLocale &locale) const
{
    const bool french = locale.language() == QLocale::French;
    const QList<FilterWithCount> *tags = nullptr;
    const QList<FolderWithCount> *folders = nullptr;
    // Both lists stay null unless the filter names a tag or a folder, so other filters never touch
    // these providers and label() has to cope with null.
    if (filter.is<AssetFilter_ByTagId>())
        tags = FilterListsScope::of(m_scope).tagFiltersProvider()->state().valueOrNull();
    if (filter.is<AssetFilter_ByFolderId>())
        folders = FoldersScope::of(m_scope).foldersWithCountsProvider()->state().valueOrNull();
    return AssetFilterExt::label(filter, french, tags, folders);
}
