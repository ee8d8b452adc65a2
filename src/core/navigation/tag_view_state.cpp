/*
 * Computes the tag selection of the grid from clicks and from the list of shown ids. Each
 * operation builds a complete new state through TagSelectionState::of, which keeps list and set in
 * step, and hands it to set(), which stores and announces it.
 */
#include "core/navigation/tag_view_state.h"

TagSelectionState TagSelectionState::of(const QStringList &ids, std::optional<QString> anchor)
{
    TagSelectionState state;
    for (const QString &id : ids) {
        if (state.m_set.contains(id))
            continue;
        state.m_set.insert(id);
        state.m_ids.append(id);
    }
    state.m_anchor = std::move(anchor);
    return state;
}

void TagSelectionNotifier::set(TagSelectionState next)
{
    m_state = std::move(next);
    emit stateChanged();
}

void TagSelectionNotifier::select(const QString &id, const QStringList &shownIds, bool additive, bool range)
{
    if (range && m_state.anchorId()) {
        const qsizetype from = shownIds.indexOf(*m_state.anchorId());
        const qsizetype to = shownIds.indexOf(id);
        if (from >= 0 && to >= 0) {
            // Works in both directions: with a, b, c, d shown, anchor d and a click on b, from is
            // 3 and to is 1, giving mid(1, 3) = b, c, d. The anchor stays, so the next range
            // starts from d again.
            const QStringList run = shownIds.mid(std::min(from, to), std::abs(to - from) + 1);
            set(TagSelectionState::of(additive ? m_state.selectedIds() + run : run, m_state.anchorId()));
            return;
        }
    }
    if (!additive) {
        set(TagSelectionState::of({id}, id));
        return;
    }
    // The clicked tag becomes the anchor even when this click deselects it.
    QStringList ids = m_state.selectedIds();
    if (m_state.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    set(TagSelectionState::of(ids, id));
}

void TagSelectionNotifier::selectAll(const QStringList &ids)
{
    set(TagSelectionState::of(ids, ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first())));
}

void TagSelectionNotifier::clear()
{
    set(TagSelectionState());
}

void TagSelectionNotifier::retain(const QSet<QString> &shownIds)
{
    QStringList kept;
    for (const QString &id : m_state.selectedIds())
        if (shownIds.contains(id))
            kept.append(id);
    if (kept.size() == m_state.selectedIds().size())
        return;
    std::optional<QString> anchor = m_state.anchorId();
    if (anchor && !shownIds.contains(*anchor))
        anchor.reset();
    set(TagSelectionState::of(kept, anchor));
}
