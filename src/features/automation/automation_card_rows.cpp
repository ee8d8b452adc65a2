/*
 * Feeds automation cards to a view as a filtered list that changes by small row edits where it
 * can. m_all holds the cards and m_shown the indexes into it that are visible, so a model row is a
 * position in m_shown. setRows carries the visible rows over to a new list and lets show apply the
 * filter; show can also be called alone. The selection is kept as an id apart from the cards, so
 * it survives both.
 */
#include "automation_card_rows.h"

#include <QHash>

namespace {

enum Role { RuleId = Qt::UserRole, Name, Enabled, TriggerLine, ActionLine, Warning, Selected, Accent };

} // namespace

AutomationCardRows::AutomationCardRows(QObject *parent) : ListModelBase(parent) {}

int AutomationCardRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant AutomationCardRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const AutomationCardRow &r = m_all.at(m_shown.at(index.row()));
    switch (role) {
    case RuleId: return r.id;
    case Name: return r.name;
    case Enabled: return r.enabled;
    case TriggerLine: return r.triggerLine;
    case ActionLine: return r.actionLine;
    case Warning: return r.warning;
    // The empty check keeps a card with an empty id from reading as selected when nothing is.
    case Selected: return !m_selected.isEmpty() && r.id == m_selected;
    case Accent: return r.accent;
    default: return {};
    }
}

QHash<int, QByteArray> AutomationCardRows::roleNames() const
{
    return {{RuleId, "ruleId"},           {Name, "name"},       {Enabled, "enabled"},   {TriggerLine, "triggerLine"},
            {ActionLine, "actionLine"}, {Warning, "warning"}, {Selected, "selected"}, {Accent, "accent"}};
}

QList<AutomationCardRow> AutomationCardRows::items() const
{
    QList<AutomationCardRow> out;
    out.reserve(m_shown.size());
    for (const int at : m_shown) {
        AutomationCardRow r = m_all.at(at);
        r.selected = !m_selected.isEmpty() && r.id == m_selected;
        out.append(std::move(r));
    }
    return out;
}

int AutomationCardRows::indexOf(const QString &id) const
{
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_all.at(m_shown.at(i)).id == id)
            return i;
    return -1;
}

// Indexes in shown refer to the new list and must ascend. With a, b, c visible and a, x, c
// arriving, b is removed, a and c map to 0 and 2, and show inserts x between them. If c, a arrives
// instead, a maps to 1 and c to 0, which forces a reset.
void AutomationCardRows::setRows(QList<AutomationCardRow> all, const QList<int> &shown)
{
    QHash<QString, int> place;
    place.reserve(all.size());
    for (int i = 0; i < all.size(); ++i)
        place.insert(all.at(i).id, i);
    // Reads the old m_all, so it holds only until the lists are exchanged below. Runs are removed
    // from the end so that the row numbers still to be visited stay valid.
    const auto kept = [&](qsizetype row) { return place.contains(m_all.at(m_shown.at(row)).id); };
    // Shown cards whose rule went leave first, in runs.
    for (qsizetype last = m_shown.size() - 1; last >= 0;) {
        if (kept(last)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !kept(first - 1))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_shown.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    // The others take their places in the new list; only a new order among them resets.
    QList<int> moved;
    moved.reserve(m_shown.size());
    for (const int at : std::as_const(m_shown)) {
        const int to = place.value(m_all.at(at).id);
        if (!moved.isEmpty() && to <= moved.last()) {
            beginResetModel();
            m_all = std::move(all);
            m_shown = shown;
            endResetModel();
            rowsSettled();
            return;
        }
        moved.append(to);
    }
    // Surviving rows keep their row numbers here, so the old and new card at each row can be
    // compared directly, before show shifts them.
    const QList<AutomationCardRow> before = std::exchange(m_all, std::move(all));
    const QList<int> was = std::exchange(m_shown, moved);
    for (int row = 0; row < m_shown.size(); ++row)
        if (!(before.at(was.at(row)) == m_all.at(m_shown.at(row))))
            emit dataChanged(index(row), index(row));
    show(shown);
}

// Merges two strictly ascending index lists; old stays fixed while m_shown is edited, and row
// tracks the place in m_shown. From 0, 2, 3 to 0, 1, 3, it keeps 0, inserts 1 at row 1, removes 2
// at row 2 and keeps 3.
void AutomationCardRows::show(const QList<int> &shown)
{
    const QList<int> old = m_shown;
    qsizetype i = 0, j = 0;
    int row = 0;
    while (i < old.size() || j < shown.size()) {
        if (i < old.size() && j < shown.size() && old.at(i) == shown.at(j)) {
            ++i, ++j, ++row;
            continue;
        }
        if (j == shown.size() || (i < old.size() && old.at(i) < shown.at(j))) {
            // A run of cards no longer kept.
            qsizetype end = i;
            while (end < old.size() && (j == shown.size() || old.at(end) < shown.at(j)))
                ++end;
            beginRemoveRows({}, row, row + int(end - i) - 1);
            m_shown.remove(row, end - i);
            endRemoveRows();
            i = end;
            continue;
        }
        // A run of cards kept anew.
        qsizetype end = j;
        while (end < shown.size() && (i == old.size() || shown.at(end) < old.at(i)))
            ++end;
        beginInsertRows({}, row, row + int(end - j) - 1);
        m_shown.insert(row, end - j, 0);
        for (qsizetype k = j; k < end; ++k)
            m_shown[row + (k - j)] = shown.at(k);
        endInsertRows();
        row += int(end - j);
        j = end;
    }
    rowsSettled();
}

// A selected id that is not visible gives -1 and no signal, but is still stored, so its card reads
// as selected once shown.
void AutomationCardRows::setSelected(const QString &id)
{
    if (m_selected == id)
        return;
    const int was = m_selected.isEmpty() ? -1 : indexOf(m_selected);
    m_selected = id;
    const int now = id.isEmpty() ? -1 : indexOf(id);
    for (const int row : {was, now})
        if (row >= 0)
            emit dataChanged(index(row), index(row), {Selected});
}
