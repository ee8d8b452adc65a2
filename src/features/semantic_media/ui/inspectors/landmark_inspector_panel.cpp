/*
 * Keeps a copy of the selected landmark with its event, plus the texts being edited, and runs
 * save, preferred sync and delete as coroutines. Each coroutine works on its own copy of what was
 * shown and, after waiting, checks that the panel and scope still exist and the same landmark is
 * shown. A result is not written into m_selection: it is selected on the scope's contextual
 * selection, whose change signal comes back through followSelection(). The busy flag keeps a
 * second action from starting during a call.
 */
#include "landmark_inspector_panel.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "features/semantic_media/timeline/temporal_landmark_mutation.h"
#include "widgets/qml_dialog.h"

LandmarkInspectorPanelState::LandmarkInspectorPanelState(QObject *parent) : TemporalInspectorState("[LandmarkInspector]", parent)
{
    m_notifier.prime(*this);
}

LandmarkInspectorPanelState::~LandmarkInspectorPanelState() = default;

void LandmarkInspectorPanelState::followSelection()
{
    std::optional<Shown> next;
    if (m_scope && m_scope->contextualSelection()->state())
        if (const auto *l = std::get_if<TemporalLandmarkContextualSelection>(&*m_scope->contextualSelection()->state()))
            next = Shown{l->aggregate, l->landmark};
    // The same id and revision means the landmark itself is unchanged, even if its event is not.
    // An open editor and its typed texts then survive, for example when the preferred sync
    // landmark changes during editing.
    const bool same = next && m_selection && next->landmark.id == m_selection->landmark.id
                      && next->landmark.revision == m_selection->landmark.revision;
    // Replaced after the comparison, which needs the old value, and before load(), which reads the
    // new one. It is replaced even for the same landmark, so that preferred() sees the current
    // event.
    m_selection = next;
    if (!same) {
        m_editing = false;
        load();
    }
    publish();
}

void LandmarkInspectorPanelState::load()
{
    // Emptied first, so that a cleared selection leaves no texts of the previous landmark behind.
    m_role = m_label = m_timestamp = QString();
    if (!m_selection)
        return;
    const TemporalLandmark &l = m_selection->landmark;
    m_role = l.role;
    m_label = l.label.value_or(QString());
    // The editor holds seconds as text; save() parses it back into microseconds.
    m_timestamp = microsecondsToSecondsText(l.timestampUs);
}

QString LandmarkInspectorPanelState::title() const
{
    if (!m_selection)
        return QString();
    const QString label = m_selection->landmark.label.value_or(QString()).trimmed();
    // A missing or blank label falls back to the role.
    return label.isEmpty() ? m_selection->landmark.role : label;
}

bool LandmarkInspectorPanelState::preferred() const
{
    return m_selection && isPreferredSyncLandmark(m_selection->aggregate.event, m_selection->landmark);
}

QList<InspectorRow> LandmarkInspectorPanelState::rows() const
{
    if (!m_selection)
        return {};
    const TemporalLandmark &l = m_selection->landmark;
    QList<InspectorRow> out{{QStringLiteral("Role"), l.role}};
    const QString label = l.label.value_or(QString()).trimmed();
    if (!label.isEmpty())
        out.append({QStringLiteral("Label"), label});
    out.append({QStringLiteral("Timestamp"), microsecondsToSecondsText(l.timestampUs) + QStringLiteral(" s")});
    out.append({QStringLiteral("Preferred sync"), preferred() ? QStringLiteral("Yes") : QStringLiteral("No")});
    out.append({QStringLiteral("Origin"), semanticOriginName(l.provenance.origin)});
    out.append({QStringLiteral("Parent Event"), m_selection->aggregate.event.id});
    if (l.provenance.provider && !l.provenance.provider->isEmpty())
        out.append({QStringLiteral("Provider"), *l.provenance.provider});
    if (l.provenance.capability && !l.provenance.capability->isEmpty())
        out.append({QStringLiteral("Capability"), *l.provenance.capability});
    return out;
}

void LandmarkInspectorPanelState::setRoleText(const QString &text)
{
    // Stored as typed. The text is checked in save(), so half-finished input is fine while
    // editing.
    m_role = text;
    publish();
}

void LandmarkInspectorPanelState::setLabelText(const QString &text)
{
    m_label = text;
    publish();
}

void LandmarkInspectorPanelState::setTimestampText(const QString &text)
{
    m_timestamp = text;
    publish();
}

void LandmarkInspectorPanelState::edit()
{
    if (!m_selection)
        return;
    // The fields need no filling here: load() ran when this landmark was selected.
    m_editing = true;
    publish();
}

void LandmarkInspectorPanelState::cancel()
{
    // Reading the selection again throws away what was typed.
    load();
    m_editing = false;
    publish();
}

void LandmarkInspectorPanelState::save()
{
    if (busy() || !m_selection)
        return;
    const QString role = m_role.trimmed();
    const auto timestamp = secondsTextToMicroseconds(m_timestamp);
    // A blank role or a timestamp that does not parse sends nothing, and the editor stays open
    // with the texts. The check also makes the dereference of timestamp below valid.
    if (role.isEmpty() || !timestamp) {
        showMessage(QStringLiteral("Enter a role and valid non-negative timestamp"));
        return;
    }
    // The selection is passed by value: m_selection may change or empty while the coroutine waits,
    // and the coroutine still needs the landmark it was started for.
    saveLandmark(*m_selection, role, *timestamp, m_label);
}

void LandmarkInspectorPanelState::togglePreferred()
{
    if (busy() || !m_selection)
        return;
    setPreferred(*m_selection);
}

void LandmarkInspectorPanelState::deleteLandmark()
{
    if (busy() || !m_selection)
        return;
    confirmAndDelete(*m_selection);
}

bool LandmarkInspectorPanelState::stillShows(const QString &landmarkId) const
{
    return m_selection && m_selection->landmark.id == landmarkId;
}

QCoro::Task<void> LandmarkInspectorPanelState::saveLandmark(Shown shown, QString role, qint64 timestampUs, QString label)
{
    // The panel can be destroyed during the co_await, after which `this` dangles. Code after the
    // wait therefore reaches the panel through this guarded pointer, which turns null.
    QPointer<LandmarkInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    // Returns before setBusy(true), so the panel cannot be left busy without a call.
    if (!scope)
        co_return;
    const TemporalLandmarkUpdate update = buildLandmarkUpdate(label, shown.landmark, role, timestampUs);
    setBusy(true);
    try {
        const TemporalLandmark updated =
            co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().updateLandmark(shown.aggregate.event.assetId, update);
        // If another landmark is shown by now, the answer is dropped here, but the update itself
        // stands.
        if (self && scope && self->stillShows(shown.landmark.id)) {
            // Closed explicitly, because followSelection() closes the editor only when the id or
            // revision differs.
            self->m_editing = false;
            scope->contextualSelection()->select(
                TemporalLandmarkContextualSelection{replaceLandmarkInAggregate(shown.aggregate, updated), updated});
        }
    } catch (const std::exception &e) {
        // m_editing is left alone on failure, so the editor stays open with the typed texts for
        // another try.
        if (self && self->stillShows(shown.landmark.id))
            self->showMessage(QStringLiteral("Could not update Landmark: ") + errorText(e));
    }
    // Reached after success, failure and a dropped answer alike; without it the panel would refuse
    // further actions.
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> LandmarkInspectorPanelState::setPreferred(Shown shown)
{
    QPointer<LandmarkInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    // Clearing sends no landmark. Named before the co_await: GCC 12 destroys a temporary that a
    // conditional makes inside a co_await expression twice.
    std::optional<QString> target;
    // The toggle is decided from the copy taken at the click: a landmark that is already preferred
    // leaves target empty, which clears the preference.
    if (!isPreferredSyncLandmark(shown.aggregate.event, shown.landmark))
        target = shown.landmark.id;
    setBusy(true);
    try {
        const TemporalEvent event = co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().setPreferredLandmark(
            shown.aggregate.event.assetId, shown.aggregate.event.id, target);
        // Just the event in the aggregate is replaced. The landmark keeps its id and revision, so
        // followSelection() does not reload the texts.
        if (self && scope && self->stillShows(shown.landmark.id))
            scope->contextualSelection()->select(
                TemporalLandmarkContextualSelection{replaceAggregateEvent(shown.aggregate, event), shown.landmark});
    } catch (const std::exception &e) {
        if (self && self->stillShows(shown.landmark.id))
            self->showMessage(QStringLiteral("Could not update preferred sync: ") + errorText(e));
    }
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> LandmarkInspectorPanelState::confirmAndDelete(Shown shown)
{
    QPointer<LandmarkInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    const bool confirmed = co_await confirmDelete(QStringLiteral("Delete Landmark?"), QStringLiteral("This removes the persisted Landmark."));
    // The panel is not busy while the question is open, so the selection may move or another
    // action may start meanwhile. Both are checked again before anything is deleted.
    if (!confirmed || !self || !scope || !self->stillShows(shown.landmark.id) || self->busy())
        co_return;
    self->setBusy(true);
    // Lives outside the try so that the re-read runs after it: an error there cannot be reported
    // as a failed delete. It stays false when the delete throws.
    bool deleted = false;
    try {
        deleted = co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().deleteLandmark(
            shown.aggregate.event.assetId, shown.landmark.id);
    } catch (const std::exception &e) {
        if (self && self->stillShows(shown.landmark.id))
            self->showMessage(QStringLiteral("Could not delete Landmark: ") + errorText(e));
    }
    if (deleted && self && scope && self->stillShows(shown.landmark.id)) {
        // The landmark is gone whatever the re-read says: a failed or empty re-read shows the
        // event as shown so far without it, and reports no failure.
        std::optional<TemporalEventAggregate> reread;
        try {
            // A copy: a library switch during the read drops the scope's own.
            const SemanticMediaRepository repository = SemanticMediaScope::of(*scope).semanticMediaRepositoryProvider();
            reread = co_await repository.eventAggregate(shown.aggregate.event.id);
        } catch (const std::exception &e) {
            qInfo().noquote() << "[LandmarkInspector] re-read after delete failed:" << errorText(e);
        }
        // Checked once more, since the re-read is a second wait. Selecting an event makes
        // followSelection() find no landmark, which empties this inspector.
        if (self && scope && self->stillShows(shown.landmark.id))
            scope->contextualSelection()->select(TemporalEventContextualSelection{
                reread ? *reread : removeLandmarkFromAggregate(shown.aggregate, shown.landmark.id)});
    }
    // Busy spans the delete and the re-read, so no action starts on the deleted landmark in
    // between.
    if (self)
        self->setBusy(false);
}
