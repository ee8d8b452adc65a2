/*
 * Shows the selected clip's times and revision and saves the clip as an asset on request.
 * followSelection() copies the clip from the contextual selection, and the texts are derived from
 * that copy when read. keepAsAsset() starts promote(), which holds the busy flag during the call
 * and reports the outcome if that clip is still shown.
 */
#include "temporal_selection_inspector_panel.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"

QString clipSecondsText(qint64 us)
{
    // Rounds to hundredths of a second: 1,234,567 us gives "1.23".
    return QString::number(double(us) / 1'000'000.0, 'f', 2);
}

QString clipTimeSummary(qint64 startUs, qint64 endUs)
{
    // 1,500,000 and 4,250,000 us give "1.50-4.25 s".
    return clipSecondsText(startUs) + QStringLiteral("-") + clipSecondsText(endUs) + QStringLiteral(" s");
}

TemporalSelectionInspectorPanelState::TemporalSelectionInspectorPanelState(QObject *parent) : TemporalInspectorState("[ClipInspector]", parent)
{
    m_notifier.prime(*this);
}

TemporalSelectionInspectorPanelState::~TemporalSelectionInspectorPanelState() = default;

void TemporalSelectionInspectorPanelState::followSelection()
{
    // Reset first, so that no selection, or one of another kind, leaves the inspector empty.
    m_selection.reset();
    if (m_scope && m_scope->contextualSelection()->state())
        if (const auto *c = std::get_if<TemporalSelectionContextualSelection>(&*m_scope->contextualSelection()->state()))
            m_selection = c->selection;
    publish();
}

QString TemporalSelectionInspectorPanelState::subtitle() const
{
    return m_selection ? QStringLiteral("Clip - ") + clipTimeSummary(m_selection->startUs, m_selection->endUs) : QString();
}

QList<InspectorRow> TemporalSelectionInspectorPanelState::rows() const
{
    if (!m_selection)
        return {};
    const TemporalSelection &s = *m_selection;
    const QString unit = QStringLiteral(" s");
    // Duration is 0 unless the start lies before the end. It is rounded on its own, so it can
    // differ from the shown times by a hundredth: 1.004 to 2.006 s reads 1.00, 2.01 and 1.00.
    return {{QStringLiteral("Start"), clipSecondsText(s.startUs) + unit},
            {QStringLiteral("End"), clipSecondsText(s.endUs) + unit},
            {QStringLiteral("Duration"), clipSecondsText(s.startUs < s.endUs ? s.endUs - s.startUs : 0) + unit},
            {QStringLiteral("Revision"), QString::number(s.revision)}};
}

void TemporalSelectionInspectorPanelState::keepAsAsset()
{
    if (busy() || !m_selection)
        return;
    // Passes a copy, so the call keeps its clip when the selection moves on.
    promote(*m_selection);
}

QCoro::Task<void> TemporalSelectionInspectorPanelState::promote(TemporalSelection selection)
{
    // Guards against the panel being destroyed during the wait; `this` is not used after it.
    QPointer<TemporalSelectionInspectorPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    setBusy(true);
    try {
        co_await SemanticMediaScope::of(*scope).semanticMediaActionsProvider().promoteTemporalSelectionToAsset(selection.id,
                                                                                                              selection.assetId);
        // Moving to another clip silences the message but does not undo the saving. The selection
        // stays on the clip.
        if (self && self->stillShows(selection.id))
            self->showMessage(QStringLiteral("Saved as Clip"));
    } catch (const std::exception &e) {
        if (self && self->stillShows(selection.id))
            self->showMessage(QStringLiteral("Could not save Clip: ") + errorText(e));
    }
    // Runs on success and failure, so that keepAsAsset() works again.
    if (self)
        self->setBusy(false);
}
