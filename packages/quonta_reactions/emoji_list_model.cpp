/*
 * Serves emoji entries to views by role and keeps the selected and partial sets apart from the
 * entries. Replacing the entries resets the whole model, while changing the marks announces just
 * the two mark roles over the existing rows. Marks are looked up by character when a row is read,
 * so they outlast a change of entries, and the two setters may be called in either order.
 */
#include "emoji_list_model.h"

EmojiListModel::EmojiListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EmojiListModel::setEntries(const QList<EmojiEntry> &entries)
{
    if (entries == m_entries)
        return;
    // Compared before the assignment, since afterwards both sizes are equal; the signal itself
    // waits until the reset is over and the new rows can be read.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void EmojiListModel::setMarks(const QSet<QString> &selected, const QSet<QString> &partial)
{
    if (selected == m_selected && partial == m_partial)
        return;
    m_selected = selected;
    m_partial = partial;
    // The range is inclusive, so an empty list would end at row -1; the stored marks then simply
    // apply to the next entries.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {SelectedRole, PartialRole});
}

int EmojiListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EmojiListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const EmojiEntry &e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case CharacterRole:
        return e.character;
    case NameRole:
        return e.name;
    case HasVariantsRole:
        return !e.skinVariations.isEmpty();
    case VariantsRole: {
        QVariantList list;
        for (const EmojiVariant &v : e.skinVariations)
            list.append(QVariantMap{{QStringLiteral("character"), v.character}, {QStringLiteral("name"), v.name}});
        return list;
    }
    case SelectedRole:
        return m_selected.contains(e.character);
    case PartialRole:
        // Chosen on every target wins over chosen on some.
        return !m_selected.contains(e.character) && m_partial.contains(e.character);
    }
    return {};
}

QHash<int, QByteArray> EmojiListModel::roleNames() const
{
    return {{CharacterRole, "character"}, {NameRole, "name"},         {HasVariantsRole, "hasVariants"},
            {VariantsRole, "variants"},   {SelectedRole, "selected"}, {PartialRole, "partial"}};
}
