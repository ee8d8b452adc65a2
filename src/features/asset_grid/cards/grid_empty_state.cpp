/*
 * Derives the empty state from the main filter, the search text, the filter chips and the folder
 * tree. follow() connects to these sources and ends in read(), which works out kind, folder id and
 * folder name afresh on each change and publishes only when one of them differs. A library switch
 * runs follow() again, so the connections move to the providers then current.
 */
#include "grid_empty_state.h"

#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"

GridEmptyState::GridEmptyState(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

GridEmptyState::~GridEmptyState()
{
    m_connections.disconnectAll();
}

void GridEmptyState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    // read() returns without publishing when the kind and folder stay the same, so the scope
    // change itself has to be announced here.
    publish();
}

GridEmptyState::Kind GridEmptyState::kindOf(const AssetFilter &filter, bool narrowed)
{
    // Narrowing outranks the filter: an empty trash under an active search gives NoResults, not
    // Trash. Filters not named below count as Library.
    if (narrowed)
        return Kind::NoResults;
    const auto &v = filter.variant();
    if (std::holds_alternative<AssetFilter_Uncategorized>(v))
        return Kind::Uncategorized;
    if (std::holds_alternative<AssetFilter_Untagged>(v))
        return Kind::Untagged;
    if (std::holds_alternative<AssetFilter_Trash>(v))
        return Kind::Trash;
    if (std::holds_alternative<AssetFilter_ByFolderId>(v))
        return Kind::Folder;
    return Kind::Library;
}

std::optional<QString> GridEmptyState::findFolderName(const QList<FolderWithCount> &folders, const QString &id)
{
    if (const FolderWithCount *found = FolderWithCount::findInTree(folders, id))
        return found->name;
    return std::nullopt;
}

void GridEmptyState::follow()
{
    m_connections.disconnectAll();
    if (m_scope) {
        const NavigationScope &navigation = NavigationScope::of(*m_scope);
        m_connections << connect(navigation.filterProvider(), &CurrentFilterNotifier::stateChanged, this, &GridEmptyState::read);
        m_connections << connect(navigation.searchQueryProvider(), &SearchQuery::stateChanged, this, &GridEmptyState::read);
        m_connections << connect(navigation.centerFiltersProvider(), &CenterFiltersNotifier::stateChanged, this, &GridEmptyState::read);
        // Queued, so follow() runs from the event loop and not inside the switch signal, whose own
        // connection it drops and makes again.
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &GridEmptyState::follow, Qt::QueuedConnection);
        m_connections << connect(FoldersScope::of(*m_scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this, &GridEmptyState::read);
    }
    // Also runs without a scope, which resets the state to Library with no folder.
    read();
}

void GridEmptyState::read()
{
    Kind kind = Kind::Library;
    QString folderId, folderName;
    if (m_scope) {
        const NavigationScope &navigation = NavigationScope::of(*m_scope);
        const AssetFilter filter = navigation.filterProvider()->state();
        kind = kindOf(filter, navigation.searchQueryProvider()->isActive() || navigation.centerFiltersProvider()->count() > 0);
        if (kind == Kind::Folder) {
            // Kind::Folder comes only from a folder filter, so std::get cannot throw here. In a
            // narrowed folder view the kind is NoResults, and id and name stay empty.
            folderId = std::get<AssetFilter_ByFolderId>(filter.variant()).folderId;
            const auto &tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state();
            // While the tree has no value the name stays empty; the tree's own stateChanged calls
            // read() again and fills it in.
            if (tree.hasValue())
                folderName = findFolderName(tree.value(), folderId).value_or(QString());
        }
    }
    if (kind == m_kind && folderId == m_folderId && folderName == m_folderName)
        return;
    // All three are stored before publishing, so a handler of one signal does not read the old
    // value of another.
    m_kind = kind;
    m_folderId = folderId;
    m_folderName = folderName;
    publish();
}

AppScope *GridEmptyState::scope() const { return m_scope; }
