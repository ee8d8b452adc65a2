/*
 * Computes what a time line shows for one asset and carries out the clicks and drags made on it. A
 * new scope, asset, width, player time, selection or provider state leads to publish(), and the
 * getters work out their values afresh from those sources at each call. Gestures are held as track
 * pixels and become microseconds only when finished. Creating or moving an item runs as a
 * coroutine that sets m_busy while the request is under way, then makes the result the contextual
 * selection. After each wait the coroutines check that this object still exists.
 */
#include "semantic_timeline_dock.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "features/semantic_media/timeline/temporal_landmark_mutation.h"
#include "widgets/qml_dialog.h"

#include <QDebug>

#include <cmath>

namespace L = SemanticTimelineLayout;

// The callback reaches m_notifier, which is declared after m_player and so is built later. That
// works because the DetailPlayerTimes constructor only stores the callback and does not run it.
SemanticTimelineDockState::SemanticTimelineDockState(QObject *parent)
    : QObject(parent), m_player(new DetailPlayerTimes([this] { publish(); }, this))
{
    m_notifier.prime(*this);
}

SemanticTimelineDockState::~SemanticTimelineDockState() = default;

AppScope *SemanticTimelineDockState::scope() const
{
    return m_scope;
}

// Providers are rebuilt before the player is followed, since follow() can itself call publish()
// when the times change, and the getters must then read the new scope's data. A null scope leaves
// no providers and sets the player times to 0.
void SemanticTimelineDockState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    disconnect(m_selectionWatch);
    if (m_scope)
        m_selectionWatch = connect(m_scope->contextualSelection(), &ContextualSelectionNotifier::stateChanged, this,
                                   &SemanticTimelineDockState::publish);
    rebuildProviders();
    m_player->follow(m_scope);
    emit scopeChanged();
    publish();
}

DialogHost *SemanticTimelineDockState::dialogs() const
{
    return m_dialogs;
}

// No publish() is needed, as no displayed value depends on the dialog host; only
// promptForEventLabel() uses it.
void SemanticTimelineDockState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void SemanticTimelineDockState::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    // Nothing of a gesture or a composer carries over to another asset.
    m_dragStartX.reset();
    // Role and label text may stay, because beginLandmarkDraft() resets both. m_busy also stays: a
    // request still running clears it when it ends.
    m_dragEndX.reset();
    m_draggedLandmarkId.reset();
    m_draggedLandmarkX.reset();
    m_draft.reset();
    rebuildProviders();
    emit assetIdChanged();
    publish();
}

void SemanticTimelineDockState::setAvailableWidth(double width)
{
    // qFuzzyCompare is relative and hardly ever matches when one side is 0, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(m_availableWidth + 1, width + 1))
        return;
    m_availableWidth = width;
    emit availableWidthChanged();
    publish();
}

void SemanticTimelineDockState::setPlayerTimes(qint64 durationUs, qint64 positionUs)
{
    m_player->setTimes(durationUs, positionUs);
}

// Drops the old asset's providers and, given a scope and an asset, gets and watches the new ones.
// It does not publish at its end, so the callers do.
void SemanticTimelineDockState::rebuildProviders()
{
    disconnect(m_eventsWatch);
    disconnect(m_clipsWatch);
    m_events.reset();
    m_clips.reset();
    if (!m_scope || m_assetId.isEmpty())
        return;
    auto &media = SemanticMediaScope::of(*m_scope);
    m_events = media.temporalEventAggregatesProvider().get(m_assetId);
    m_clips = media.temporalSelectionsProvider().get(m_assetId);
    m_eventsWatch = connect(m_events.get(), &AsyncProviderBase::stateChanged, this, &SemanticTimelineDockState::publish);
    m_clipsWatch = connect(m_clips.get(), &AsyncProviderBase::stateChanged, this, &SemanticTimelineDockState::publish);
    // Reading comes after connecting, so that a state change caused by the read is not missed.
    m_events->read();
    m_clips->read();
}

void SemanticTimelineDockState::publish()
{
    m_notifier.publish(*this);
}

// Gives an empty list both when there is no provider and when it holds no value. Callers that must
// tell "none" from "not loaded" use content().
QList<TemporalEventAggregate> SemanticTimelineDockState::eventList() const
{
    if (!m_events)
        return {};
    const auto *value = m_events->peek().valueOrNull();
    return value ? *value : QList<TemporalEventAggregate>();
}

QList<TemporalSelection> SemanticTimelineDockState::clipList() const
{
    if (!m_clips)
        return {};
    const auto *value = m_clips->peek().valueOrNull();
    return value ? *value : QList<TemporalSelection>();
}

// Events are checked before clips, so one state covers both: with events still loading and clips
// already failed, the result is LoadingEvents. A missing provider counts as loading, which is also
// the state without a scope or an asset.
SemanticTimelineDockState::Content SemanticTimelineDockState::content() const
{
    if (!m_events || m_events->peek().isLoading())
        return Content::LoadingEvents;
    if (m_events->peek().hasError())
        return Content::EventsUnavailable;
    if (!m_clips || m_clips->peek().isLoading())
        return Content::LoadingClips;
    if (m_clips->peek().hasError())
        return Content::ClipsUnavailable;
    return Content::Ready;
}

QString SemanticTimelineDockState::statusText() const
{
    switch (content()) {
    case Content::LoadingEvents:
        return QStringLiteral("Loading events…");
    case Content::EventsUnavailable:
        return QStringLiteral("Events unavailable");
    case Content::LoadingClips:
        return QStringLiteral("Loading selections...");
    case Content::ClipsUnavailable:
        return QStringLiteral("Selections unavailable");
    case Content::Ready:
        break;
    }
    // Reached only in the Ready state, so an empty list here means there are no items, not that
    // they are still to come.
    return showsEmptyStatus() ? QStringLiteral("No semantic timeline items") : QString();
}

QString SemanticTimelineDockState::statusTooltip() const
{
    switch (content()) {
    // content() returns this case only after finding m_events non-null, and likewise m_clips
    // below, so neither pointer needs a check here.
    case Content::EventsUnavailable:
        return m_events->peek().errorMessage();
    case Content::ClipsUnavailable:
        return m_clips->peek().errorMessage();
    default:
        return QString();
    }
}

// The length of the axis, which can differ from playerDurationUs() because events and clips go
// into it too. geometry() is built on it, so the same pixel can mean another time once the lists
// or the player's duration change.
qint64 SemanticTimelineDockState::durationUs() const
{
    return L::visibleDurationUs(playerDurationUs(), eventList(), clipList());
}

double SemanticTimelineDockState::playheadX() const
{
    return geometry().microsecondsToX(positionUs());
}

QList<TimelineRulerTick> SemanticTimelineDockState::rulerTicks() const
{
    QList<TimelineRulerTick> ticks;
    for (const auto &tick : L::rulerTicks(geometry()))
        ticks.append({tick.x, tick.label});
    return ticks;
}

QList<TimelineEventBand> SemanticTimelineDockState::events() const
{
    const TimelineGeometry g = geometry();
    const auto selected = selectedEventId();
    QList<TimelineEventBand> bands;
    for (const auto &aggregate : eventList()) {
        const auto &e = aggregate.event;
        // An event whose start and end fall on the same microsecond is marked as a point. With no
        // event selected, the empty optional equals no id, not even an empty one.
        bands.append({e.id, L::eventLabel(e), L::eventBox(g, e), L::eventStartUs(e) == L::eventEndUs(e), selected == e.id});
    }
    return bands;
}

QList<TimelineClipBand> SemanticTimelineDockState::clips() const
{
    const TimelineGeometry g = geometry();
    const auto selected = selectedClipId();
    QList<TimelineClipBand> bands;
    for (const auto &clip : clipList())
        bands.append({clip.id, L::clipText(clip), L::clipBox(g, clip), selected == clip.id});
    return bands;
}

// Shows landmarks of the selected event only, and only while that event is in this asset's list.
QList<TimelineLandmarkBand> SemanticTimelineDockState::landmarks() const
{
    const auto aggregate = selectedAggregate();
    if (!aggregate)
        return {};
    const TimelineGeometry g = geometry();
    const auto selected = selectedLandmarkId();
    QList<TimelineLandmarkBand> bands;
    for (const auto &landmark : aggregate->landmarks) {
        // The dragged marker follows the stored pixel position; the others are placed from their
        // timestamps. Once the drag is forgotten, the marker falls back to its timestamp without
        // further work.
        const double x = m_draggedLandmarkId == landmark.id && m_draggedLandmarkX ? *m_draggedLandmarkX
                                                                                  : landmarkTimelineX(g, landmark);
        bands.append({landmark.id, L::landmarkTooltip(landmark), L::landmarkBox(x),
                      isPreferredSyncLandmark(aggregate->event, landmark), selected == landmark.id});
    }
    return bands;
}

QRectF SemanticTimelineDockState::dragBox() const
{
    return dragging() ? L::intervalDragBox(*m_dragStartX, *m_dragEndX) : QRectF();
}

// Null without a scope, without a selection, or when the selection is of another kind. The pointer
// leads into the selection's own state, so callers copy what they need at once instead of keeping
// it.
template<class T> const T *SemanticTimelineDockState::contextual() const
{
    if (!m_scope || !m_scope->contextualSelection()->state())
        return nullptr;
    return std::get_if<T>(&*m_scope->contextualSelection()->state());
}

// A landmark selection carries its event's aggregate, so the event stays highlighted while one of
// its landmarks is selected.
std::optional<TemporalEventAggregate> SemanticTimelineDockState::selectionAggregate() const
{
    if (const auto *e = contextual<TemporalEventContextualSelection>())
        return e->aggregate;
    if (const auto *l = contextual<TemporalLandmarkContextualSelection>())
        return l->aggregate;
    return std::nullopt;
}

std::optional<QString> SemanticTimelineDockState::selectedEventId() const
{
    const auto aggregate = selectionAggregate();
    return aggregate ? std::optional<QString>(aggregate->event.id) : std::nullopt;
}

std::optional<QString> SemanticTimelineDockState::selectedClipId() const
{
    const auto *c = contextual<TemporalSelectionContextualSelection>();
    return c ? std::optional<QString>(c->selection.id) : std::nullopt;
}

std::optional<QString> SemanticTimelineDockState::selectedLandmarkId() const
{
    const auto *l = contextual<TemporalLandmarkContextualSelection>();
    return l ? std::optional<QString>(l->landmark.id) : std::nullopt;
}

// Takes only the id from the selection and looks the event up in the provider's list. The result
// is therefore the provider's data, not the selection's copy, and is empty for an event of another
// asset.
std::optional<TemporalEventAggregate> SemanticTimelineDockState::selectedAggregate() const
{
    const auto id = selectedEventId();
    if (!id)
        return std::nullopt;
    for (const auto &aggregate : eventList())
        if (aggregate.event.id == *id)
            return aggregate;
    return std::nullopt;
}

// Unlike selectedAggregate(), this returns the selection's own copy and checks its asset id. An
// event just created and selected thus qualifies even before the provider's list contains it.
std::optional<TemporalEventAggregate> SemanticTimelineDockState::selectionAggregateOfThisAsset() const
{
    auto aggregate = selectionAggregate();
    if (!aggregate || aggregate->event.assetId != m_assetId)
        return std::nullopt;
    return aggregate;
}

// The same condition that beginLandmarkDraft() checks; keep the two in step, or the button would
// be enabled without effect.
bool SemanticTimelineDockState::canAddLandmark() const
{
    return !m_busy && selectionAggregateOfThisAsset().has_value();
}

QString SemanticTimelineDockState::composerTitle() const
{
    return m_draft ? QStringLiteral("Landmark at %1 s").arg(microsecondsToSecondsText(m_draft->timestampUs)) : QString();
}

void SemanticTimelineDockState::setLandmarkRole(const QString &role)
{
    if (m_landmarkRole == role)
        return;
    m_landmarkRole = role;
    publish();
}

void SemanticTimelineDockState::setLandmarkLabel(const QString &label)
{
    if (m_landmarkLabel == label)
        return;
    m_landmarkLabel = label;
    publish();
}

// With a player duration of 10000000 the result is 10000000; with 0, while the player reports
// nothing, it is the length of the visible axis.
qint64 SemanticTimelineDockState::bound() const
{
    return playerDurationUs() >= 1 ? playerDurationUs() : durationUs();
}

void SemanticTimelineDockState::selectEvent(const QString &eventId)
{
    if (!m_scope)
        return;
    // The loop runs over its own copy of the list, so whatever the selection's signals set off
    // cannot alter it midway. An unknown id selects nothing.
    for (const auto &aggregate : eventList())
        if (aggregate.event.id == eventId)
            m_scope->contextualSelection()->select(TemporalEventContextualSelection{aggregate});
}

void SemanticTimelineDockState::selectClip(const QString &clipId)
{
    if (!m_scope)
        return;
    for (const auto &clip : clipList())
        if (clip.id == clipId)
            m_scope->contextualSelection()->select(TemporalSelectionContextualSelection{clip});
}

// Searches the selected event alone, so the event has to be selected before one of its landmarks
// can be.
void SemanticTimelineDockState::selectLandmark(const QString &landmarkId)
{
    const auto aggregate = selectedAggregate();
    if (!m_scope || !aggregate)
        return;
    for (const auto &landmark : aggregate->landmarks)
        if (landmark.id == landmarkId)
            m_scope->contextualSelection()->select(TemporalLandmarkContextualSelection{*aggregate, landmark});
}

void SemanticTimelineDockState::beginIntervalDrag(double x)
{
    if (m_busy)
        return;
    const double clamped = geometry().clampX(x);
    // Both ends are set at once because dragging() needs both; the drag starts as an interval of
    // zero width.
    m_dragStartX = clamped;
    m_dragEndX = clamped;
    publish();
}

void SemanticTimelineDockState::moveIntervalDrag(double x)
{
    if (!m_dragStartX)
        return;
    m_dragEndX = geometry().clampX(x);
    publish();
}

void SemanticTimelineDockState::cancelIntervalDrag()
{
    m_dragStartX.reset();
    m_dragEndX.reset();
    publish();
}

void SemanticTimelineDockState::finishIntervalDrag()
{
    // The ends are taken out and published first, so the drawn box is gone before the label prompt
    // opens. Without a drag in progress both are empty and nothing follows.
    const auto start = std::exchange(m_dragStartX, std::nullopt);
    const auto end = std::exchange(m_dragEndX, std::nullopt);
    publish();
    // Under 3 px it was a click.
    if (!start || !end || std::abs(*end - *start) < 3)
        return;
    // The distance test ignores direction: 100 to 102 was dropped as a click, while 103 to 100
    // gets here. Ends that come out at the same microsecond create nothing, since that would be a
    // point and not an interval.
    const TimelineIntervalDraft draft = normalizeIntervalDrag(geometry(), bound(), *start, *end);
    if (draft.startUs == draft.endUs)
        return;
    // The returned task is not kept. A QCoro task starts running at once and goes on after its
    // Task object is destroyed.
    createInterval(draft);
}

void SemanticTimelineDockState::beginLandmarkDrag(const QString &landmarkId)
{
    if (m_busy)
        return;
    const auto aggregate = selectedAggregate();
    if (!aggregate)
        return;
    for (const auto &landmark : aggregate->landmarks) {
        if (landmark.id != landmarkId)
            continue;
        // Selecting comes before the drag values are set. It can trigger publish() through the
        // selection watch, but the loop holds its own aggregate and is unaffected.
        selectLandmark(landmarkId);
        m_draggedLandmarkId = landmarkId;
        m_draggedLandmarkX = landmarkTimelineX(geometry(), landmark);
        publish();
        return;
    }
}

void SemanticTimelineDockState::moveLandmarkDrag(double dx)
{
    if (!m_draggedLandmarkX)
        return;
    // The position is clamped at each step, so movement past the edge is not remembered: a marker
    // 5 px from the left edge, moved by -20 and then +20, ends at 20 px.
    m_draggedLandmarkX = geometry().clampX(*m_draggedLandmarkX + dx);
    publish();
}

void SemanticTimelineDockState::cancelLandmarkDrag()
{
    m_draggedLandmarkId.reset();
    m_draggedLandmarkX.reset();
    publish();
}

// Ends the drag on screen first, then looks the landmark up again, as the selection or the list
// may have changed meanwhile. If the landmark is no longer found, or another request is running,
// the move is dropped.
void SemanticTimelineDockState::finishLandmarkDrag()
{
    const auto id = std::exchange(m_draggedLandmarkId, std::nullopt);
    const auto x = std::exchange(m_draggedLandmarkX, std::nullopt);
    publish();
    const auto aggregate = selectedAggregate();
    if (!id || !x || m_busy || !aggregate)
        return;
    for (const auto &landmark : aggregate->landmarks) {
        if (landmark.id != *id)
            continue;
        // A drag that ends on the stored timestamp sends no request.
        const qint64 timestamp = landmarkTimestampFromX(geometry(), playerDurationUs(), *x);
        if (timestamp != landmark.timestampUs)
            moveLandmark(*aggregate, landmark, timestamp);
        return;
    }
}

void SemanticTimelineDockState::createPointAtPlayhead()
{
    if (m_busy)
        return;
    // Position and duration are passed by value now, so the event lands where the playhead was at
    // the click even if playback goes on during the prompt.
    createPoint(positionUs(), playerDurationUs());
}

void SemanticTimelineDockState::beginLandmarkDraft()
{
    const auto aggregate = selectionAggregateOfThisAsset();
    if (m_busy || !aggregate)
        return;
    // The draft keeps a copy of the event and a fixed time. Later selection changes or playback
    // alter neither the target nor the time shown in the composer's title.
    m_draft = Draft{*aggregate, clampPlayheadMicroseconds(positionUs(), playerDurationUs())};
    m_landmarkRole = QStringLiteral("marker");
    m_landmarkLabel.clear();
    publish();
}

void SemanticTimelineDockState::cancelLandmarkDraft()
{
    m_draft.reset();
    publish();
}

// A role of blanks only is refused, while an empty label is allowed. The draft is passed as a
// copy, so m_draft can be cleared while the coroutine still uses its own.
void SemanticTimelineDockState::addLandmark()
{
    if (!m_draft || m_busy || m_landmarkRole.trimmed().isEmpty())
        return;
    persistLandmarkDraft(*m_draft);
}

// Returns no value if there is no dialog host, the dialog gives no answer, or the text is blank; "
// Goal " becomes "Goal". After the wait it touches only locals, because this object may be gone by
// then. Callers must check that themselves before using members.
QCoro::Task<std::optional<QString>> SemanticTimelineDockState::promptForEventLabel(QString title)
{
    QPointer<DialogHost> dialogs = m_dialogs;
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("hintText"), QStringLiteral("Label"));
    properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Create"));
    properties.insert(QStringLiteral("cancelLabel"), QStringLiteral("Cancel"));
    const QVariant answer = co_await dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassInputDialog"), properties);
    const QString label = answer.toString().trimmed();
    if (!answer.isValid() || label.isEmpty())
        co_return std::nullopt;
    co_return label;
}

QCoro::Task<void> SemanticTimelineDockState::createPoint(qint64 positionUs, qint64 durationUs)
{
    QPointer<SemanticTimelineDockState> self(this);
    const auto label = co_await promptForEventLabel(QStringLiteral("Point Event"));
    if (!self || !label)
        co_return;
    co_await persistNewEvent(TemporalExtent::point(clampPlayheadMicroseconds(positionUs, durationUs)), *label);
}

QCoro::Task<void> SemanticTimelineDockState::createInterval(TimelineIntervalDraft draft)
{
    QPointer<SemanticTimelineDockState> self(this);
    const auto label = co_await promptForEventLabel(QStringLiteral("Interval Event"));
    if (!self || !label)
        co_return;
    co_await persistNewEvent(draft.extent(), *label);
}

QCoro::Task<void> SemanticTimelineDockState::persistNewEvent(TemporalExtent extent, QString label)
{
    // Checked again here because m_busy is not set while the prompt is open, so another request
    // may have started since the gesture.
    if (m_busy || !m_scope)
        co_return;
    QPointer<SemanticTimelineDockState> self(this);
    QPointer<AppScope> scope = m_scope;
    // Copied so that the rest of the call stays with one asset, even if setAssetId() runs during
    // the wait.
    const QString assetId = m_assetId;
    setBusy(true);
    try {
        auto &actions = SemanticMediaScope::of(*scope).semanticMediaActionsProvider();
        const TemporalEventAggregate created = co_await actions.createEventBundle(assetId, buildManualEventBundle(assetId, extent, label));
        // Only the selection is set here. The band itself appears once the provider's list
        // includes the new event.
        if (self && scope)
            scope->contextualSelection()->select(TemporalEventContextualSelection{created});
    } catch (const std::exception &e) {
        if (self)
            self->showError(QStringLiteral("Could not create Event"), e);
    }
    // Reached after success and after a caught error alike. An exit that skipped this would leave
    // m_busy set and block further gestures.
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> SemanticTimelineDockState::persistLandmarkDraft(Draft draft)
{
    if (m_busy || !m_scope)
        co_return;
    QPointer<SemanticTimelineDockState> self(this);
    QPointer<AppScope> scope = m_scope;
    const QString assetId = m_assetId;
    // Role and label are read from the composer now, before the wait, whereas event and time come
    // from the draft. The number passed is how many landmarks the event had when the draft was
    // made: with two present it is 2.
    const NewTemporalLandmark request = buildManualLandmark(draft.aggregate.event.id, m_landmarkLabel, m_landmarkRole,
                                                            qint32(draft.aggregate.landmarks.size()), draft.timestampUs);
    setBusy(true);
    try {
        auto &actions = SemanticMediaScope::of(*scope).semanticMediaActionsProvider();
        const TemporalLandmark added = co_await actions.addLandmark(assetId, request);
        if (self && scope) {
            // The draft's copy lacks the new landmark, so it is appended before the pair is
            // selected.
            TemporalEventAggregate aggregate = draft.aggregate;
            aggregate.landmarks.append(added);
            scope->contextualSelection()->select(TemporalLandmarkContextualSelection{aggregate, added});
            // Cleared only on success, so after an error the composer stays open with its text.
            // The change is published by setBusy(false) below.
            self->m_draft.reset();
        }
    } catch (const std::exception &e) {
        if (self)
            self->showError(QStringLiteral("Could not add Landmark"), e);
    }
    if (self)
        self->setBusy(false);
}

// Does not test m_busy itself; finishLandmarkDrag() does so before calling. Label and role are
// passed on unchanged, so only the time differs.
QCoro::Task<void> SemanticTimelineDockState::moveLandmark(TemporalEventAggregate aggregate, TemporalLandmark landmark, qint64 timestampUs)
{
    if (!m_scope)
        co_return;
    QPointer<SemanticTimelineDockState> self(this);
    QPointer<AppScope> scope = m_scope;
    const QString assetId = m_assetId;
    setBusy(true);
    try {
        auto &actions = SemanticMediaScope::of(*scope).semanticMediaActionsProvider();
        const TemporalLandmark updated =
            co_await actions.updateLandmark(assetId, buildLandmarkUpdate(landmark.label, landmark, landmark.role, timestampUs));
        if (self && scope)
            scope->contextualSelection()->select(
                TemporalLandmarkContextualSelection{replaceLandmarkInAggregate(aggregate, updated), updated});
    } catch (const std::exception &e) {
        // The drag is already forgotten, so the marker is back at its stored time.
        if (self)
            self->showError(QStringLiteral("Could not move Landmark"), e);
    }
    if (self)
        self->setBusy(false);
}

// Publishes on each change. persistLandmarkDraft() relies on this to show that the composer has
// closed.
void SemanticTimelineDockState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    publish();
}

void SemanticTimelineDockState::showError(const QString &operation, const std::exception &error)
{
    const QString message = operation + QStringLiteral(": ") + errorText(error);
    qInfo().noquote() << "[Timeline]" << message;
    // The dock's view puts it on the window's message bar.
    emit errorShown(message);
}
