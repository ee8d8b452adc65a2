/*
 * Computes grid selections as immutable-style values and publishes them. The functions in
 * GridSelection take the current state and return the next one without touching the notifier,
 * which passes each result to publish(), the one place here that replaces its state and emits
 * signals. A state holds ordered ids, the anchor from which a Shift-click ranges, and a selected
 * folder.
 */
#include "core/grid/grid_selection.h"

GridSelectionState::GridSelectionState(const QStringList &ids, std::optional<QString> lastSelectedId,
                                       std::optional<QString> selectedFolderId)
    : m_anchor(std::move(lastSelectedId)), m_folder(std::move(selectedFolderId))
{
    m_ids.reserve(ids.size());
    m_index.reserve(ids.size());
    for (const QString &id : ids) {
        // The set makes the duplicate test cheap, while the list keeps the order of first
        // appearance: a, b, a becomes a, b. Callers may therefore join lists that overlap.
        if (!m_index.contains(id)) {
            m_index.insert(id);
            m_ids.append(id);
        }
    }
}

bool GridSelectionState::operator==(const GridSelectionState &other) const
{
    // Compares the ids as a set, so a, b equals b, a; isSameAs() also asks for the same order.
    return m_anchor == other.m_anchor && m_folder == other.m_folder && m_index == other.m_index;
}

bool GridSelectionState::isSameAs(const GridSelectionState &other) const
{
    return m_anchor == other.m_anchor && m_folder == other.m_folder && m_ids == other.m_ids;
}

size_t qHash(const GridSelectionState &state, size_t seed)
{
    // Leaves the ids out and hashes only their count, because states that are equal in a different
    // order must hash alike.
    return ::qHash(state.count(), seed) ^ ::qHash(state.lastSelectedId().value_or(QString()))
        ^ ::qHash(state.selectedFolderId().value_or(QString()));
}

namespace GridSelection {

GridSelectionState select(const GridSelectionState &current, const QString &id, bool multi)
{
    if (!multi)
        return GridSelectionState({id}, id);
    if (current.contains(id)) {
        QStringList ids = current.selectedIds();
        // The card taken out still becomes the anchor, so a following Shift-click ranges from it
        // although it is no longer selected.
        ids.removeOne(id);
        // Taking a card out leaves a selected folder as it was.
        return GridSelectionState(ids, id, current.selectedFolderId());
    }
    return GridSelectionState(current.selectedIds() + QStringList{id}, id);
}

GridSelectionState selectRange(const GridSelectionState &current, const QString &id, const QStringList &orderedIds,
                               bool additive)
{
    const std::optional<QString> &anchor = current.lastSelectedId();
    const qsizetype from = anchor ? orderedIds.indexOf(*anchor) : -1;
    const qsizetype to = orderedIds.indexOf(id);
    // With no anchor, or with either end absent from the shown order, there is no range and the
    // click acts as a plain or toggling one.
    if (from < 0 || to < 0)
        return select(current, id, additive);
    // Works in both directions and includes both ends: in a, b, c, d, e with anchor d and a click
    // on b, the positions are 3 and 1, so mid(1, 3) gives b, c, d.
    const QStringList range = orderedIds.mid(std::min(from, to), std::abs(to - from) + 1);
    // The anchor stays, so the next Shift-click ranges from the same card.
    return GridSelectionState(additive ? current.selectedIds() + range : range, anchor);
}

std::optional<GridSelectionState> deselectIds(const GridSelectionState &current, const QStringList &ids)
{
    QStringList remaining;
    remaining.reserve(current.count());
    const QSet<QString> gone(ids.begin(), ids.end());
    for (const QString &id : current.selectedIds())
        if (!gone.contains(id))
            remaining.append(id);
    // Equal sizes mean none of the ids was selected; the empty result tells the notifier to
    // publish nothing.
    if (remaining.size() == current.count())
        return std::nullopt;
    std::optional<QString> anchor = current.lastSelectedId();
    // An anchor that is no longer selected moves to the last remaining id: a, b, c with anchor b
    // becomes a, c with anchor c. With nothing left there is no anchor.
    if (!anchor || !remaining.contains(*anchor))
        anchor = remaining.isEmpty() ? std::nullopt : std::optional<QString>(remaining.last());
    return GridSelectionState(remaining, anchor, current.selectedFolderId());
}

GridSelectionState click(const GridSelectionState &current, const QString &id, const QStringList &orderedIds,
                         Qt::KeyboardModifiers modifiers)
{
    // Ctrl or Meta toggles a single card; together with Shift it adds the range to the selection
    // instead of replacing it.
    const bool multi = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (modifiers & Qt::ShiftModifier)
        return selectRange(current, id, orderedIds, multi);
    return select(current, id, multi);
}

} // namespace GridSelection

void GridSelectionNotifier::publish(GridSelectionState next)
{
    // Uses the order-sensitive comparison, so a mere reordering is published too; operator== would
    // swallow it.
    if (next.isSameAs(m_state))
        return;
    // The new state is in place before the first signal, so a slot that reads the notifier sees it
    // whole. The old one is kept to emit just the signals whose value differs: swapping one
    // selected card for another changes the ids but not the count.
    const GridSelectionState before = std::exchange(m_state, std::move(next));
    emit stateChanged();
    if (before.count() != m_state.count())
        emit countChanged();
    if (before.selectedIds() != m_state.selectedIds())
        emit selectedIdsChanged();
    if (before.lastSelectedId() != m_state.lastSelectedId())
        emit lastSelectedIdChanged();
    if (before.selectedFolderId() != m_state.selectedFolderId())
        emit selectedFolderIdChanged();
    if (before.isEmpty() != m_state.isEmpty())
        emit isEmptyChanged();
}

void GridSelectionNotifier::select(const QString &assetId, bool multi)
{
    publish(GridSelection::select(m_state, assetId, multi));
}

void GridSelectionNotifier::selectRange(const QString &assetId, const QStringList &orderedIds, bool additive)
{
    publish(GridSelection::selectRange(m_state, assetId, orderedIds, additive));
}

void GridSelectionNotifier::selectAll(const QStringList &ids)
{
    // The anchor carries over even when it is not among the new ids.
    publish(GridSelectionState(ids, m_state.lastSelectedId()));
}

void GridSelectionNotifier::selectMultiple(const QSet<QString> &ids)
{
    // A QSet has no defined order, so the ids land in arbitrary order; the list overload keeps the
    // caller's.
    publish(GridSelectionState(QStringList(ids.begin(), ids.end()), m_state.lastSelectedId()));
}

void GridSelectionNotifier::selectMultiple(const QStringList &ids)
{
    publish(GridSelectionState(ids, m_state.lastSelectedId()));
}

void GridSelectionNotifier::selectFolder(const QString &folderId)
{
    // Choosing a folder clears the selected cards and the anchor, so the next Shift-click acts as
    // a plain one.
    publish(GridSelectionState({}, std::nullopt, folderId));
}

void GridSelectionNotifier::deselectIds(const QStringList &ids)
{
    if (auto next = GridSelection::deselectIds(m_state, ids))
        publish(std::move(*next));
}

void GridSelectionNotifier::deselectAll()
{
    publish(GridSelectionState());
}

void GridSelectionNotifier::click(const QString &assetId, const QStringList &orderedIds, Qt::KeyboardModifiers modifiers)
{
    publish(GridSelection::click(m_state, assetId, orderedIds, modifiers));
}
