/*
 * Shows the selected event and lets a manual one be edited or deleted. The selection fills a copy
 * of the aggregate and the text fields; edits stay in those texts until save() checks them and
 * starts a coroutine. After each wait the coroutines check that the panel still exists and shows
 * the same event before they touch the selection or report an error. Busy blocks a second save or
 * delete in the meantime.
 */
#include "event_inspector_panel.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "widgets/qml_dialog.h"

EventInspectorPanelState::EventInspectorPanelState(QObject *parent) : TemporalInspectorState("[EventInspector]", parent)
{
    m_notifier.prime(*this);
}

EventInspectorPanelState::~EventInspectorPanelState() = default;

void EventInspectorPanelState::followSelection()
{
    // Stays empty without a scope or when something other than an event is selected, which empties
    // the panel.
    std::optional<TemporalEventAggregate> next;
    if (m_scope && m_scope->contextualSelection()->state())
        if (const auto *e = std::get_if<TemporalEventContextualSelection>(&*m_scope->contextualSelection()->state()))
            next = e->aggregate;
    // Id and revision must both match for typed text to survive. A new revision means the stored
    // event has changed, so the edit ends and the fields are reloaded.
    const bool sameEvent = next && m_aggregate && next->event.id == m_aggregate->event.id
                           && next->event.revision == m_aggregate->event.revision;
    // Replaced even for the same event, since other parts of the aggregate, such as its landmarks,
    // may differ. The comparison above needs the old value, so it comes first.
    m_aggregate = next;
    if (!sameEvent) {
        m_editing = false;
        loadControllers();
    }
    publish();
}

void EventInspectorPanelState::loadControllers()
{
    // All four are cleared first because the visit fills only those of the event's own kind; a
    // point would otherwise keep the start and end of the interval shown before.
    m_label = m_point = m_start = m_end = QString();
    if (!m_aggregate)
        return;
    const TemporalEvent &e = m_aggregate->event;
    m_label = e.label.value_or(QString());
    e.extent.visit([this](const TemporalExtent_Point &p) { m_point = microsecondsToSecondsText(p.atUs); },
                   [this](const TemporalExtent_Interval &i) {
                       m_start = microsecondsToSecondsText(i.startUs);
                       m_end = microsecondsToSecondsText(i.endUs);
                   });
}

EventInspectorPresentation EventInspectorPanelState::presentation() const
{
    return m_aggregate ? EventInspectorPresentation::fromAggregate(*m_aggregate) : EventInspectorPresentation{};
}

QList<InspectorRow> EventInspectorPanelState::semanticsRows() const
{
    return m_aggregate ? presentation().semanticsRows(m_aggregate->event) : QList<InspectorRow>();
}

QString EventInspectorPanelState::landmarksTitle() const
{
    return QStringLiteral("Landmarks · %1").arg(m_aggregate ? m_aggregate->landmarks.size() : 0);
}

// Here and in the three setters below the raw text is stored unchecked, so a half-typed number is
// allowed; parsing waits for save().
void EventInspectorPanelState::setLabelText(const QString &text)
{
    m_label = text;
    publish();
}

void EventInspectorPanelState::setPointText(const QString &text)
{
    m_point = text;
    publish();
}

void EventInspectorPanelState::setStartText(const QString &text)
{
    m_start = text;
    publish();
}

void EventInspectorPanelState::setEndText(const QString &text)
{
    m_end = text;
    publish();
}

void EventInspectorPanelState::edit()
{
    if (!manual())
        return;
    m_editing = true;
    publish();
}

// Typed text is thrown away by refilling the fields from the held aggregate.
void EventInspectorPanelState::cancel()
{
    loadControllers();
    m_editing = false;
    publish();
}

void EventInspectorPanelState::save()
{
    if (busy() || !m_aggregate || !manual())
        return;
    const QString label = m_label.trimmed();
    if (label.isEmpty()) {
        showMessage(QStringLiteral("Event label is required"));
        return;
    }
    // Stays empty when a text does not parse or an interval runs backwards, so one check below
    // covers both kinds of event.
    std::optional<TemporalExtent> extent;
    if (point()) {
        if (const auto at = secondsTextToMicroseconds(m_point))
            extent = TemporalExtent::point(*at);
    } else {
        const auto start = secondsTextToMicroseconds(m_start);
        const auto end = secondsTextToMicroseconds(m_end);
        if (start && end && *end >= *start)
            extent = TemporalExtent::interval(*start, *end);
    }
    if (!extent) {
        showMessage(QStringLiteral("Enter valid timing; interval start must be before end"));
        return;
    }
    saveEvent(*m_aggregate, *extent, label);
}

void EventInspectorPanelState::deleteEvent()
{
    if (busy() || !m_aggregate || !manual())
        return;
    confirmAndDelete(*m_aggregate);
}

// Compares the id alone, so a newer revision of the same event still counts as shown.
bool EventInspectorPanelState::stillShows(const QString &eventId) const
{
    return m_aggregate && m_aggregate->event.id == eventId;
}

// The arguments are taken by value because they must outlive the wait, during which m_aggregate
// may be replaced by another selection.
QCoro::Task<void> EventInspectorPanelState::saveEvent(TemporalEventAggregate aggregate, TemporalExtent extent, QString label)
{
    // The panel and the scope can both be destroyed while the engine works; these pointers then
    // turn null, where a plain this would dangle.
    QPointer<EventInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    setBusy(true);
    try {
        const TemporalEvent updated = co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().updateEvent(
            aggregate.event.assetId, buildEventUpdate(aggregate.event, extent, label));
        // If the user has moved on to another event, the result must not pull the selection back.
        // Otherwise the updated event is selected with the landmarks it had when the save began.
        if (self && scope && self->stillShows(aggregate.event.id)) {
            self->m_editing = false;
            scope->contextualSelection()->select(TemporalEventContextualSelection{replaceAggregateEvent(aggregate, updated)});
        }
    } catch (const std::exception &e) {
        if (self && self->stillShows(aggregate.event.id))
            self->showMessage(QStringLiteral("Could not update Event: ") + errorText(e));
    }
    // Not tied to stillShows: after a change of selection the panel would otherwise stay busy for
    // good.
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> EventInspectorPanelState::confirmAndDelete(TemporalEventAggregate aggregate)
{
    QPointer<EventInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    const bool confirmed = co_await confirmDelete(QStringLiteral("Delete Event?"), QStringLiteral("This removes the persisted Event from the timeline."));
    // Busy is not yet set while the dialog is open, so the panel may have closed, changed its
    // event or begun a save by now. All of this is checked again before anything is deleted.
    if (!confirmed || !self || !scope || !self->stillShows(aggregate.event.id) || self->busy())
        co_return;
    self->setBusy(true);
    try {
        const bool deleted = co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().deleteEvent(
            aggregate.event.assetId, aggregate.event.id);
        // The deleted event must not stay selected, so the selection falls back to the asset if
        // there is one, else to nothing. A result of false leaves it alone.
        if (deleted && self && scope && self->stillShows(aggregate.event.id)) {
            if (scope->selectedAsset()->hasSelection())
                scope->contextualSelection()->select(AssetContextualSelection{});
            else
                scope->contextualSelection()->clear();
        }
    } catch (const std::exception &e) {
        if (self && self->stillShows(aggregate.event.id))
            self->showMessage(QStringLiteral("Could not delete Event: ") + errorText(e));
    }
    if (self)
        self->setBusy(false);
}
