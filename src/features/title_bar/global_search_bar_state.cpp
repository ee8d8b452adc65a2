/*
 * Carries text between the title bar's search field and the window's filter, with one single-shot
 * timer in between. `edit()` stores the text and restarts the timer, `send()` hands it to the
 * filter's `search()`, and changes of the search query come back through `followSearchText()`.
 * Both directions pass through `setText()`, whose equality check ends the loop and whose flag
 * decides whether the field itself must be rewritten. Nothing is connected until the object is
 * complete and has a scope.
 */
#include "global_search_bar_state.h"

#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/search_focus_node.h"
#include "core/providers/app_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "features/title_bar/logic/title_bar_layout.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTitleBar)

namespace {

// The stored scope switches of the open library; until they are read every scope counts as on.
void loadSearchScopes(AppScope &scope)
{
    // The provider goes in as a parameter, not a capture: a coroutine keeps its parameters in its
    // frame, while the lambda object dies with the statement. The task is not awaited, so a
    // failure has to be caught and logged inside it.
    [](QPointer<SearchScopes> scopes) -> QCoro::Task<void> {
        if (!scopes)
            co_return;
        try {
            co_await scopes->loadScopes();
        } catch (const std::exception &e) {
            qCWarning(lcTitleBar).noquote() << "[TitleBar] Search scopes could not be read:" << e.what();
        }
    }(SettingsScope::of(scope).searchScopesProvider());
}

} // namespace

GlobalSearchBarState::GlobalSearchBarState(QObject *parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &GlobalSearchBarState::send);
}

// A search typed but not yet sent goes with the field.
GlobalSearchBarState::~GlobalSearchBarState() { m_pause.stop(); }

void GlobalSearchBarState::componentComplete()
{
    m_complete = true;
    attach();
}

void GlobalSearchBarState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    attach();
    emit scopeChanged();
}

SearchFocusNode *GlobalSearchBarState::focusNode() const
{
    return m_scope ? NavigationScope::of(*m_scope).searchFocusNodeProvider() : nullptr;
}

void GlobalSearchBarState::attach()
{
    // Both old connections go before the early return, so a null scope also stops the updates from
    // the previous one.
    disconnect(m_searchConnection);
    disconnect(m_switchConnection);
    if (!m_complete || !m_scope)
        return;
    SearchQuery *query = NavigationScope::of(*m_scope).searchQueryProvider();
    // The field starts with the search text in force.
    setText(query->state(), true);
    m_searchConnection = connect(query, &SearchQuery::stateChanged, this, &GlobalSearchBarState::followSearchText);
    m_switchConnection = connect(m_scope, &AppScope::librarySwitched, this, [this] {
        if (m_scope)
            loadSearchScopes(*m_scope);
    });
    // `librarySwitched` reports only later switches, so the library already open is read here.
    loadSearchScopes(*m_scope);
}

void GlobalSearchBarState::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    emit focusedChanged();
}

void GlobalSearchBarState::setFieldShown(bool shown)
{
    if (m_fieldShown == shown)
        return;
    m_fieldShown = shown;
    emit fieldShownChanged();
}

void GlobalSearchBarState::edit(const QString &text)
{
    setText(text, false);
    m_pendingText = text;
    // Read before `start()`, which makes the timer active. Restarting a running pause leaves
    // `searchPending` true, so only the first edit of a burst signals.
    const bool wasPending = m_pause.isActive();
    m_pause.start();
    if (!wasPending)
        emit searchPendingChanged();
}

void GlobalSearchBarState::clear()
{
    // This call empties the field through `textReplaced`; `edit()` then finds the text already
    // empty and only schedules the empty search.
    setText(QString(), true);
    edit(QString());
}

double GlobalSearchBarState::widthFor(double offered)
{
    return TitleBarLayout::searchFieldWidth(offered);
}

void GlobalSearchBarState::followSearchText()
{
    if (!m_scope)
        return;
    const QString value = NavigationScope::of(*m_scope).searchQueryProvider()->state();
    if (value.isEmpty()) {
        // Cleared elsewhere (a new filter): the field empties and an unsent edit is dropped.
        if (!m_text.isEmpty()) {
            setText(QString(), true);
            cancelPause();
        }
        return;
    }
    if (value == m_text || m_focused)
        return; // already shown, or the user's typing wins
    setText(value, true);
}

void GlobalSearchBarState::setText(const QString &text, bool fromOutside)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    if (fromOutside)
        emit textReplaced();
}

void GlobalSearchBarState::cancelPause()
{
    if (!m_pause.isActive())
        return;
    m_pause.stop();
    emit searchPendingChanged();
}

void GlobalSearchBarState::send()
{
    // A single-shot timer is already inactive when its timeout arrives, so `searchPending` reads
    // false here. The signal precedes the checks because the pause is over even when nothing is
    // sent.
    emit searchPendingChanged();
    if (!m_fieldShown || !m_scope)
        return;
    NavigationScope::of(*m_scope).filterProvider()->search(m_pendingText);
}

void SearchFocusTarget::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    disconnect(m_connection);
    m_scope = scope;
    if (scope)
        m_connection = connect(NavigationScope::of(*scope).searchFocusNodeProvider(), &SearchFocusNode::targetChanged, this,
                               &SearchFocusTarget::fieldChanged);
    emit scopeChanged();
    // `field` is looked up through the scope, so it changes along with it and not only on
    // `targetChanged`.
    emit fieldChanged();
}

QQuickItem *SearchFocusTarget::field() const
{
    // The cast gives null for an empty target as well as for one that is not a `QQuickItem`.
    return m_scope ? qobject_cast<QQuickItem *>(NavigationScope::of(*m_scope).searchFocusNodeProvider()->target()) : nullptr;
}

AppScope *GlobalSearchBarState::scope() const { return m_scope; }
AppScope *SearchFocusTarget::scope() const { return m_scope; }
