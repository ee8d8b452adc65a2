/*
 * Keeps a list of entries with a current index and asks the guards before a push, a move or an
 * asset update. A push cuts off the forward entries and appends; the other moves shift the index
 * and finish in land(). Listeners and signals run first, then the caller's continuation, and
 * m_continuationPending is set during that notification so that followers of `changed` leave the
 * entry to the continuation. Guards, back handlers and listeners draw their ids from one counter.
 */
#include "core/navigation/filter_history.h"

#include <QScopeGuard>

FilterHistory::FilterHistory(QObject *parent) : QObject(parent)
{
    // The list must hold at least one entry, since pushState reads the current one without a
    // check; clear() puts this entry back for the same reason.
    m_entries.append(FilterState{AssetFilter::all()});
}

NavigationState FilterHistory::currentState() const
{
    if (m_entries.isEmpty())
        return FilterState{AssetFilter::all()};
    return m_entries.at(m_currentIndex);
}

// Looks back from the current entry, itself included, past detail and graph entries: [all, detail,
// graph] at index 2 gives `all`.
NavigationState FilterHistory::currentGridState() const
{
    for (int i = qMin(m_currentIndex, int(m_entries.size()) - 1); i >= 0; --i) {
        const auto &entry = m_entries.at(i);
        if (!std::holds_alternative<DetailViewState>(entry) && !std::holds_alternative<AssetGraphState>(entry))
            return entry;
    }
    return FilterState{AssetFilter::all()};
}

// The first guard that refuses ends the pass, and later guards are not asked. It receives `retry`,
// which it can keep and call later to replay the whole action.
bool FilterHistory::allowNavigation(const std::function<void()> &action)
{
    if (m_bypassGuards)
        return true;
    const RetryCallback retry = [this, action]() {
        m_bypassGuards = true;
        // The bypass holds for this one replay and is lifted even if the action throws.
        auto reset = qScopeGuard([this] { m_bypassGuards = false; });
        action();
    };
    const auto guards = m_guards; // a guard may register or remove guards while it runs
    for (const auto &guard : guards) {
        if (!guard.fn(retry))
            return false;
    }
    return true;
}

void FilterHistory::notifyListeners()
{
    // Iterating a copy lets a listener add or remove listeners while it runs.
    const auto listeners = m_listeners;
    for (const auto &listener : listeners)
        listener.fn();
    emit changed();
    // Signals a property only if it differs from the value last announced. Pushing C onto [A, B]
    // at index 0 gives [A, C] at index 1: the index is announced, the count of 2 is not.
    const auto announce = [this](auto &shown, auto now, void (FilterHistory::*signal)()) {
        if (shown == now)
            return;
        shown = now;
        emit(this->*signal)();
    };
    announce(m_shownIndex, m_currentIndex, &FilterHistory::currentIndexChanged);
    announce(m_shownCount, count(), &FilterHistory::countChanged);
    announce(m_shownBack, canGoBack(), &FilterHistory::canGoBackChanged);
    announce(m_shownForward, canGoForward(), &FilterHistory::canGoForwardChanged);
}

void FilterHistory::pushState(const NavigationState &entry, const std::function<void()> &retry, const OnAllowed &onAllowed)
{
    if (!allowNavigation(retry))
        return;
    if (m_currentIndex < m_entries.size() - 1)
        m_entries.erase(m_entries.begin() + m_currentIndex + 1, m_entries.end());
    // An entry equal to the current one is not added twice, yet the continuation below still runs,
    // so choosing the same filter again still clears the search text.
    if (m_entries.at(m_currentIndex) != entry) {
        m_entries.append(entry);
        m_currentIndex = int(m_entries.size()) - 1;
        m_continuationPending = bool(onAllowed);
        // Lowers the flag at the end of this block, before onAllowed runs, so a navigation started
        // by the continuation does not inherit it.
        auto reset = qScopeGuard([this] { m_continuationPending = false; });
        notifyListeners();
    }
    if (onAllowed)
        onAllowed();
}

// The retry repeats the push with its own copies of the arguments, and with them the continuation.
void FilterHistory::pushFilter(const AssetFilter &filter, OnAllowed onAllowed)
{
    pushState(FilterState{filter}, [this, filter, onAllowed] { pushFilter(filter, onAllowed); }, onAllowed);
}

void FilterHistory::pushTagGroupView(const QString &groupId, const QString &groupName, OnAllowed onAllowed)
{
    pushState(TagGroupViewState{groupId, groupName},
              [this, groupId, groupName, onAllowed] { pushTagGroupView(groupId, groupName, onAllowed); }, onAllowed);
}

void FilterHistory::pushDetailView(const QString &assetId)
{
    pushState(DetailViewState{assetId}, [this, assetId] { pushDetailView(assetId); }, {});
}

void FilterHistory::pushAssetGraph(const QString &assetId)
{
    pushState(AssetGraphState{assetId}, [this, assetId] { pushAssetGraph(assetId); }, {});
}

void FilterHistory::pushPage()
{
    pushState(PageState{QStringLiteral("settings")}, [this] { pushPage(); }, {});
}

// Replaces the current detail entry instead of pushing one, so going from asset to asset adds no
// Back steps and keeps the forward entries. On any other kind of entry it does nothing.
void FilterHistory::updateDetailViewAsset(const QString &assetId)
{
    if (!allowNavigation([this, assetId] { updateDetailViewAsset(assetId); }))
        return;
    if (!std::holds_alternative<DetailViewState>(currentState()))
        return;
    m_entries[m_currentIndex] = DetailViewState{assetId};
    notifyListeners();
}

// Shared end of the moves; the index must already be set. The entry is read after the
// notification, so if a listener navigates further, onLanded gets the entry that is current by
// then.
void FilterHistory::land(const OnLanded &onLanded)
{
    m_continuationPending = bool(onLanded);
    {
        auto reset = qScopeGuard([this] { m_continuationPending = false; });
        notifyListeners();
    }
    if (onLanded)
        onLanded(currentState());
}

// A back handler that returns true uses up the step: no guard is asked and the index stays. A
// retry enters here again, so the handlers are asked once more before the move.
std::optional<NavigationState> FilterHistory::goBack(OnLanded onLanded)
{
    const auto handlers = m_backHandlers;
    for (const auto &handler : handlers) {
        if (handler.fn())
            return std::nullopt;
    }
    if (!allowNavigation([this, onLanded] { goBack(onLanded); }))
        return std::nullopt;
    if (m_currentIndex <= 0)
        return std::nullopt;
    --m_currentIndex;
    land(onLanded);
    return currentState();
}

std::optional<NavigationState> FilterHistory::goForward(OnLanded onLanded)
{
    if (!allowNavigation([this, onLanded] { goForward(onLanded); }))
        return std::nullopt;
    if (m_currentIndex >= m_entries.size() - 1)
        return std::nullopt;
    ++m_currentIndex;
    land(onLanded);
    return currentState();
}

// Starts one below the current entry, so from a grid-level entry it goes to an earlier one. [all,
// detail, graph] at index 2 lands on 0 and keeps the later entries for goForward; with no earlier
// grid-level entry nothing changes.
std::optional<NavigationState> FilterHistory::returnToGrid(OnLanded onLanded)
{
    if (!allowNavigation([this, onLanded] { returnToGrid(onLanded); }))
        return std::nullopt;
    for (int i = m_currentIndex - 1; i >= 0; --i) {
        if (isGridLevel(m_entries.at(i))) {
            m_currentIndex = i;
            land(onLanded);
            return currentState();
        }
    }
    return std::nullopt;
}

// Asks no guards and passes no continuation, so followers of `changed` take the fresh entry
// themselves.
void FilterHistory::clear()
{
    m_entries.clear();
    m_entries.append(FilterState{AssetFilter::all()});
    m_currentIndex = 0;
    notifyListeners();
}

// The returned id is what removeNavigationGuard needs; the shared counter keeps it distinct from
// the ids of back handlers and listeners.
int FilterHistory::addNavigationGuard(NavigationGuard guard)
{
    const int id = ++m_nextId;
    m_guards.append({nullptr, {}, id, std::move(guard)});
    return id;
}

void FilterHistory::removeNavigationGuard(int id)
{
    removeById(m_guards, id);
}

int FilterHistory::addBackHandler(BackHandler handler)
{
    const int id = ++m_nextId;
    m_backHandlers.append({nullptr, {}, id, std::move(handler)});
    return id;
}

void FilterHistory::removeBackHandler(int id)
{
    removeById(m_backHandlers, id);
}

int FilterHistory::addListener(Listener listener)
{
    const int id = ++m_nextId;
    m_listeners.append({nullptr, {}, id, std::move(listener)});
    return id;
}

void FilterHistory::removeListener(int id)
{
    removeById(m_listeners, id);
}
