// The paged window: pages after and before it, a jump into the result, the page capacity the view
// publishes, and every id of the result for a select-all.
#include "asset_grid_notifier.h"
#include "asset_grid_data_parts.h"

#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/asset_grid/rules/grid_shared.h"

#include <QElapsedTimer>
#include <QSet>

using namespace grid_data;

namespace {

// Pixels left above the viewport below which previousPageDue reports a page as due, so the fetch
// starts while there are still rows to scroll through. The test is strict: 1799 is due, 1800 is
// not.
constexpr double kPreviousPageDistance = 1800.0;

} // namespace

// ---- paging

QCoro::Task<AssetGridPage> AssetGridDataNotifier::fetchPage(PageQuery query, int limit, qint64 offset)
{
    QElapsedTimer clock;
    clock.start();
    // The call takes unsigned numbers, so a negative limit or offset is raised to 0 first; cast
    // directly, -1 would become 4294967295. The query came in by value and lives in the coroutine
    // frame, so its parts can be moved out.
    auto call = m_deps.calls.gridPage(std::move(query.filter), std::move(query.searchQuery), std::move(query.searchColumns),
                                      quint32(std::max(limit, 0)), quint32(std::max<qint64>(offset, 0)));
    AssetGridPage page = co_await call;
    qCDebug(lcGrid) << "[Grid] page of" << page.assets.size() << "at" << offset << "in" << clock.elapsed() << "ms";
    co_return page;
}

AssetGridDataNotifier::PageQuery AssetGridDataNotifier::pagingQuery() const
{
    // The filter kept in the state wins; the navigation's current filter is the fallback when the
    // state has none. The result is a copy, because callers hold it across a wait during which the
    // state may be replaced.
    const AssetGridState &s = state();
    // Later pages keep the search of the first, so the window never mixes two results.
    return {.filter = s.filter ? *s.filter : NavigationScope::of(m_scope).filterProvider()->state(),
            .searchQuery = s.searchQuery,
            .searchColumns = s.searchColumns};
}

// Drops ids the window already holds and ids repeated inside the page itself, keeping the page's
// order. With a and b loaded, a page of b, c, c yields just c.
QList<Asset> AssetGridDataNotifier::unseenAssets(const QList<Asset> &loaded, const QList<Asset> &page)
{
    // First occurrence wins; what the window holds already stays where it is.
    QSet<QString> seen = idSetOf(loaded);
    QList<Asset> fresh;
    for (const Asset &a : page) {
        if (!seen.contains(a.id)) {
            seen.insert(a.id);
            fresh.append(a);
        }
    }
    return fresh;
}

void AssetGridDataNotifier::putInFront(AssetGridState &state, const QList<Asset> &fresh, qint64 start,
                                       const AssetGridPageCapacity &capacity, qint64 totalCount)
{
    // The caller must have a loaded window, as the assets are dereferenced unchecked. Trimming
    // cuts at the far end, so the start stays right: 300 fresh assets from offset 600 in front of
    // 900 make 1200, and a 300/900 capacity cuts that to 900 starting at 600.
    AssetGridWindow window = trimPagedAssetWindow(fresh + *state.assets, start, capacity);
    state.assets = std::move(window.assets);
    state.baseAssets = state.assets;
    state.pagedWindowStart = window.start;
    state.totalCount = totalCount;
}

QCoro::Task<void> AssetGridDataNotifier::loadMorePagedAssets()
{
    return loadAdjacentPage(PagedDirection::forward);
}

QCoro::Task<void> AssetGridDataNotifier::loadPreviousPagedAssets()
{
    return loadAdjacentPage(PagedDirection::reverse);
}

// Serves both directions: check that a page exists, mark the state busy, fetch, then merge the
// page into the state as it stands after the wait. The notifier may be destroyed or show another
// view by then, hence the guarded pointer and the remembered key.
QCoro::Task<void> AssetGridDataNotifier::loadAdjacentPage(PagedDirection direction)
{
    QPointer<AssetGridDataNotifier> self(this);
    const bool forward = direction == PagedDirection::forward;
    const AssetGridState start = state();
    const qint64 loaded = start.assets ? start.assets->size() : 0;
    // The two busy flags turn away repeated requests, for instance from scrolling, while a load is
    // running.
    if (!start.isPageBacked || start.isLoading || start.isLoadingMore || !start.assets || !start.totalCount)
        co_return;
    // With a start of 600, 300 loaded and a total of 900 there is nothing further on; a window
    // starting at 0 has nothing before it.
    if (forward ? start.pagedWindowStart + loaded >= *start.totalCount : start.pagedWindowStart <= 0)
        co_return;
    // Key, query and capacity are taken before the wait, so the reply can be compared with what it
    // was asked for.
    const std::optional<QString> requestKey = m_activeLoadKey;
    const PageQuery query = pagingQuery();
    const AssetGridPageCapacity used = m_capacity;
    // Backwards only the part before the window, so a short first page repeats nothing.
    const qint64 offset = forward ? start.pagedWindowStart + loaded : std::max<qint64>(start.pagedWindowStart - used.pageSize, 0);
    const int limit = forward ? used.pageSize : int(start.pagedWindowStart - offset);
    {
        AssetGridState busy = start;
        busy.isLoadingMore = true;
        publish(std::move(busy));
    }
    try {
        auto fetch = fetchPage(query, limit, offset);
        const AssetGridPage page = co_await fetch;
        // The pointer is tested first because the key is a member. When the key has changed, the
        // state belongs to another load and is left alone, busy flag included.
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        // Built from the current state, not from the copy taken before the fetch, so changes made
        // during the wait survive.
        AssetGridState next = state();
        next.isLoadingMore = false;
        // The page was sized for a capacity that no longer holds, so it is dropped. The cleared
        // busy flag must be published first, since scheduleCapacityReplacement reads it back and
        // gives up while it is set.
        if (!(m_capacity == used)) {
            publish(std::move(next));
            scheduleCapacityReplacement(requestKey, direction, used);
            co_return;
        }
        const QList<Asset> fresh = withMissingFlags(unseenAssets(*next.assets, page.assets));
        // Forwards the window grows without being trimmed; a page with nothing new leaves the
        // assets and the total as they were.
        if (forward && !fresh.isEmpty()) {
            next.assets->append(fresh);
            next.baseAssets = next.assets;
            next.totalCount = page.totalCount;
        } else if (!forward) {
            // Runs even when the page brought nothing new, because the window start has to move to
            // the offset just read.
            putInFront(next, fresh, offset, used, page.totalCount);
        }
        publish(std::move(next));
        cacheActiveState();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcGrid).noquote() << (forward ? QStringLiteral("[Grid] Failed to load next asset page: ")
                                                : QStringLiteral("[Grid] Failed to load previous asset page: "))
                                               + errorTextForm(e);
        if (self->m_activeLoadKey != requestKey)
            co_return;
        // A failure clears the busy flag and keeps the window, so a later scroll can ask again.
        AssetGridState next = self->state();
        next.isLoadingMore = false;
        self->publish(std::move(next));
        self->cacheActiveState();
    }
}

bool AssetGridDataNotifier::previousPageDue(const AssetGridState &state, double pixelsAboveViewport)
{
    return state.isPageBacked && state.pagedWindowStart > 0 && !state.isLoading && !state.isLoadingMore
           && pixelsAboveViewport < kPreviousPageDistance;
}

void AssetGridDataNotifier::loadPreviousPageWhenDue(double pixelsAboveViewport)
{
    // The returned task is dropped, which does not cancel it: a QCoro task starts at once and runs
    // on without its handle.
    if (previousPageDue(state(), pixelsAboveViewport))
        loadPreviousPagedAssets();
}

// Replaces the whole window with one page starting at the offset, instead of joining pages.
// Afterwards paging works both ways from there: after a jump to 600 with pages of 300, the
// previous page is 300 to 599.
QCoro::Task<void> AssetGridDataNotifier::jumpToPage(qint64 offset)
{
    QPointer<AssetGridDataNotifier> self(this);
    const std::optional<QString> requestKey = m_activeLoadKey;
    const PageQuery query = pagingQuery();
    {
        AssetGridState busy = state();
        busy.isLoading = true;
        publish(std::move(busy));
    }
    try {
        auto fetch = fetchPage(query, m_capacity.pageSize, offset);
        const AssetGridPage page = co_await fetch;
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        AssetGridState next = state().next();
        next.assets = withMissingFlags(page.assets);
        next.baseAssets = next.assets;
        next.isLoading = false;
        next.isPageBacked = true;
        next.totalCount = page.totalCount;
        next.pagedWindowStart = offset;
        publish(std::move(next));
        cacheActiveState();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcGrid).noquote() << "[Grid] Failed to jump to page: " + errorTextForm(e);
        if (m_activeLoadKey != requestKey)
            co_return;
        // The old window was not touched while loading, so clearing the flag is enough to return
        // to it.
        AssetGridState next = state();
        next.isLoading = false;
        publish(std::move(next));
    }
}

void AssetGridDataNotifier::scheduleCapacityReplacement(const std::optional<QString> &requestKey,
                                                        PagedDirection direction, const AssetGridPageCapacity &used)
{
    const AssetGridState &s = state();
    if (!requestKey || !s.totalCount || !s.assets)
        return;
    const bool hasMore = direction == PagedDirection::forward ? s.pagedWindowStart + s.assets->size() < *s.totalCount
                                                              : s.pagedWindowStart > 0;
    // The returned capacity serves as a yes or no; the repeated load reads m_capacity itself.
    const auto replacement = m_capacityReplacement.replacementFor({.activeKey = m_activeLoadKey.value_or(QString()),
                                                                   .current = m_capacity,
                                                                   .direction = direction,
                                                                   .hasMore = hasMore,
                                                                   .busy = s.isLoading || s.isLoadingMore,
                                                                   .requested = used,
                                                                   .requestKey = *requestKey});
    if (!replacement)
        return;
    QPointer<AssetGridDataNotifier> self(this);
    // Queued, so the repeat starts from the event loop and not inside the load that is just
    // ending. Key and busy flags are tested again because either may have changed by then.
    QMetaObject::invokeMethod(this, [self, requestKey, direction] {
        if (!self || self->m_activeLoadKey != requestKey || self->state().isLoading || self->state().isLoadingMore)
            return;
        if (direction == PagedDirection::forward)
            self->loadMorePagedAssets();
        else
            self->loadPreviousPagedAssets();
    }, Qt::QueuedConnection);
}

void AssetGridDataNotifier::publishPageCapacity(double tileWidth, double tileHeight, double mainAxisExtent,
                                                double crossAxisExtent)
{
    applyPageCapacity(pageCapacityForGrid(tileWidth, tileHeight, mainAxisExtent, crossAxisExtent));
}

void AssetGridDataNotifier::applyPageCapacity(const AssetGridPageCapacity &capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    emit pageCapacityChanged();
    // A larger viewport may show more tiles than the window holds: with 64 assets loaded, a page
    // size of 140 and a total of 500, the next page is fetched without waiting for a scroll.
    const AssetGridState &s = state();
    if (s.isPageBacked && !s.isLoading && !s.isLoadingMore && s.totalCount && s.assets
        && s.assets->size() < capacity.pageSize && s.assets->size() < *s.totalCount)
        loadMorePagedAssets();
}

QCoro::Task<QStringList> AssetGridDataNotifier::allAssetIdsForSelection()
{
    QPointer<AssetGridDataNotifier> self(this);
    const AssetGridState start = state();
    if (!start.assets || start.assets->isEmpty())
        co_return QStringList();
    // The window already holds the whole result, or the view is not paged, so no fetch is needed.
    if (!start.isPageBacked || !start.totalCount || start.assets->size() >= *start.totalCount)
        co_return idsOf(*start.assets);
    const PageQuery query = pagingQuery();
    const qint64 total = *start.totalCount;
    QStringList ids;
    ids.reserve(total);
    qint64 offset = 0;
    // Walks the result from 0, whatever the window shows. The offset advances by what arrived, so
    // a capacity change between rounds leaves no gap: a total of 700 in pages of 300 reads at 0,
    // 300 and 600. An empty page ends the loop, which would otherwise not advance. A failed fetch
    // throws to the caller.
    while (offset < total && self) {
        auto fetch = self->fetchPage(query, self->m_capacity.pageSize, offset);
        const AssetGridPage page = co_await fetch;
        if (page.assets.isEmpty())
            break;
        for (const Asset &a : page.assets)
            ids.append(a.id);
        offset += page.assets.size();
    }
    co_return ids;
}
