/*
 * Changes the grid filter by way of the history: a push or move is asked for there, and the filter
 * and the states around it change in a continuation that the history runs once its guards allow
 * it. Moves without a continuation reach the filter through the history's `changed` signal. The
 * folder highlight is a small state of its own, with a flag that a timer drops after 100 ms.
 */
#include "core/navigation/current_filter_notifier.h"

#include "core/navigation/filter_history.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/navigation/tag_view_state.h"
#include "core/utils/asset_filter_ext.h"
#include "core/navigation/navigation_scope.h"
#include "core/smart_folders/smart_folders_scope.h"

// ---- FolderSelection

FolderSelection::FolderSelection(QObject *parent) : QObject(parent)
{
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(100);
    connect(&m_pendingTimer, &QTimer::timeout, this, [this] { setState(m_state.withIsPending(false)); });
}

void FolderSelection::setState(FolderSelectionState state)
{
    // An equal state ends here, so a timeout that finds the flag already down signals nothing.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

// With no folder selected nothing happens, so the pending flag is raised only when a highlight
// really goes.
void FolderSelection::selectFolder()
{
    if (!m_state.selectedFolderId)
        return;
    setState({std::nullopt, true});
    // A timer still running from an earlier clear starts over, so the flag stays up for 100 ms
    // after the latest one.
    m_pendingTimer.start();
}

void FolderSelection::selectFolderFromNavigation(const QString &folderId)
{
    setState(m_state.withSelectedFolderId(folderId));
}

void FolderSelection::reset()
{
    m_pendingTimer.stop();
    setState({});
}

// ---- CurrentFilterNotifier

CurrentFilterNotifier::CurrentFilterNotifier(AppScope &scope, FilterHistory *history, QObject *parent)
    : QObject(parent), m_scope(scope)
{
    connect(history, &FilterHistory::changed, this, &CurrentFilterNotifier::followHistory);
}

void CurrentFilterNotifier::followHistory()
{
    // Moves made straight on the history (keyboard Back, closing the detail view) land here;
    // moves with a continuation apply the entry themselves.
    auto *history = NavigationScope::of(m_scope).filterHistoryProvider();
    // The history notifies before it runs the continuation. Taking the filter here would change it
    // before setFilter has cleared the search text and emitted filterReplacing.
    if (history->continuationPending())
        return;
    // Entries of other kinds leave the filter alone, so a detail view opened over a folder keeps
    // that folder's filter.
    if (const auto *entry = std::get_if<FilterState>(&history->entries().at(history->currentIndex())))
        m_state = entry->filter;
}

// The order inside the continuation counts: listeners of filterReplacing still read the old
// filter, with the search already empty. `filter` is captured by value because a guard may run the
// retry after this call has returned.
void CurrentFilterNotifier::setFilter(const AssetFilter &filter)
{
    // A blocked push changes nothing; the guard's retry completes the whole change.
    NavigationScope::of(m_scope).filterHistoryProvider()->pushFilter(filter, [this, filter] {
        NavigationScope::of(m_scope).searchQueryProvider()->clear();
        emit filterReplacing();
        m_state = filter;
    });
}

void CurrentFilterNotifier::showAll() { setFilter(AssetFilter::all()); }
void CurrentFilterNotifier::showRecentlyUsed() { setFilter(AssetFilter::recentlyUsed()); }
void CurrentFilterNotifier::showHighlyRated() { setFilter(AssetFilter::highlyRated()); }
void CurrentFilterNotifier::showFavorites() { setFilter(AssetFilter::favorites()); }
void CurrentFilterNotifier::showTrash() { setFilter(AssetFilter::trash()); }
void CurrentFilterNotifier::showRandom() { setFilter(AssetFilter::random()); }
void CurrentFilterNotifier::showUntagged() { setFilter(AssetFilter::untagged()); }
void CurrentFilterNotifier::showUncategorized() { setFilter(AssetFilter::uncategorized()); }
void CurrentFilterNotifier::showAllTags() { setFilter(AssetFilter::allTags()); }
void CurrentFilterNotifier::filterByFolder(const QString &folderId) { setFilter(AssetFilter::byFolderId(folderId)); }
void CurrentFilterNotifier::filterByTag(const QString &tagId) { setFilter(AssetFilter::byTagId(tagId)); }
void CurrentFilterNotifier::filterByFileType(const QString &key) { setFilter(AssetFilter::byFileType(key)); }

// A tag group entry carries no filter, so the continuation sets the filter to all itself. The
// active smart folder is let go only once the push is allowed.
void CurrentFilterNotifier::showTagGroup(const QString &groupId, const QString &groupName)
{
    NavigationScope::of(m_scope).filterHistoryProvider()->pushTagGroupView(groupId, groupName, [this] {
        if (m_state.value() != AssetFilter::all())
            m_state = AssetFilter::all();
        SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->setState(std::nullopt);
    });
}

// The search text bypasses the history: no guard is asked and no entry is added.
void CurrentFilterNotifier::search(const QString &query)
{
    NavigationScope::of(m_scope).searchQueryProvider()->setState(query);
}

// Applies the entry a move ended on. An entry that is not a filter returns early and leaves
// filter, folder highlight and tag view as they were.
void CurrentFilterNotifier::applyLanded(const NavigationState &entry)
{
    const auto *filterEntry = std::get_if<FilterState>(&entry);
    if (!filterEntry)
        return;
    m_state = filterEntry->filter;
    // Three cases: a filter with a folder id highlights that folder, a filter that is not a folder
    // filter clears the highlight, and a folder filter without an id leaves it unchanged.
    if (const auto folderId = AssetFilterExt::folderId(filterEntry->filter))
        NavigationScope::of(m_scope).folderSelectionProvider()->selectFolderFromNavigation(*folderId);
    else if (!AssetFilterExt::isFolderFilter(filterEntry->filter))
        NavigationScope::of(m_scope).folderSelectionProvider()->selectFolder();
    NavigationScope::of(m_scope).tagViewStateProvider()->selectAll();
}

// applyLanded runs only if the history really moves; at the first entry, or when a back handler
// takes the step, nothing changes here.
void CurrentFilterNotifier::goBack()
{
    NavigationScope::of(m_scope).filterHistoryProvider()->goBack([this](const NavigationState &e) { applyLanded(e); });
}

void CurrentFilterNotifier::goForward()
{
    NavigationScope::of(m_scope).filterHistoryProvider()->goForward([this](const NavigationState &e) { applyLanded(e); });
}

void CurrentFilterNotifier::returnToGrid()
{
    NavigationScope::of(m_scope).filterHistoryProvider()->returnToGrid([this](const NavigationState &e) { applyLanded(e); });
}

// Writes the filter alone. FilterHistory::clear() starts again from the same filter, which keeps
// the two in step when both are called.
void CurrentFilterNotifier::reset()
{
    m_state = AssetFilter::all();
}
