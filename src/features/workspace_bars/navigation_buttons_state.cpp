/*
 * Computes the button row from the navigation history and passes taps on to the filter. Each
 * history change runs follow(), which recalculates the layout through navigationButtonsFor() and
 * publishes it only if it differs. The tap methods check that same stored layout, then leave the
 * move to the filter; the buttons change when the history reports it.
 */
#include "navigation_buttons_state.h"

#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/providers/app_scope.h"

NavigationButtonsLayout navigationButtonsFor(const QList<NavigationState> &entries, int index)
{
    NavigationButtonsLayout layout;
    // An index outside the list, as with an empty history, must not reach at().
    if (index >= 0 && index < entries.size()) {
        const NavigationState &current = entries.at(index);
        layout.backToGrid = std::holds_alternative<DetailViewState>(current) || std::holds_alternative<AssetGraphState>(current);
    }
    // With three entries, index 0 enables only Forward, 1 enables both and 2 only Back. For an
    // empty list the signed size gives -1, so index -1 enables neither.
    layout.backEnabled = index >= 1;
    layout.forwardEnabled = index < entries.size() - 1;
    return layout;
}

NavigationButtonsState::NavigationButtonsState(QObject *parent) : QObject(parent) {}

void NavigationButtonsState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    disconnect(m_history);
    m_scope = scope;
    if (scope)
        m_history = connect(scope->filterHistory(), &FilterHistory::changed, this, &NavigationButtonsState::follow);
    emit scopeChanged();
    // Called directly because the new history may not signal until the next navigation; without a
    // scope it resets the row.
    follow();
}

void NavigationButtonsState::follow()
{
    NavigationButtonsLayout next;
    if (m_scope) {
        const FilterHistory *history = m_scope->filterHistory();
        next = navigationButtonsFor(history->entries(), history->currentIndex());
    }
    if (next == m_layout)
        return;
    m_layout = next;
    m_notifier.publish(*this);
}

void NavigationButtonsState::backToGrid()
{
    if (m_scope && m_layout.backToGrid)
        m_scope->filter()->returnToGrid();
}

void NavigationButtonsState::back()
{
    if (m_scope && m_layout.backEnabled)
        m_scope->filter()->goBack();
}

void NavigationButtonsState::forward()
{
    if (m_scope && m_layout.forwardEnabled)
        m_scope->filter()->goForward();
}

AppScope *NavigationButtonsState::scope() const { return m_scope; }
