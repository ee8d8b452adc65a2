/*
 * Turns typing, a category choice and the host's value lists into the contents of two list models.
 * The field's text changes at once, while the query behind the grid follows when the timer fires;
 * choosing a category skips that wait. Marks go to both models together, so the recent row and the
 * grid agree.
 */
#include "reaction_picker_state.h"

ReactionPickerState::ReactionPickerState(QObject *parent)
    : QObject(parent)
{
    // Starting a running timer begins its interval anew, so a burst of typing leads to one search,
    // for the last text.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_query = m_pendingQuery;
        refreshResults();
    });
    refreshResults();
}

void ReactionPickerState::setRecent(const QStringList &values)
{
    if (values == m_recent)
        return;
    m_recent = values;
    QList<EmojiEntry> entries;
    // Values the catalog can't resolve are left out of the row, though m_recent keeps the list as
    // given.
    for (const QString &value : values)
        if (auto entry = ReactionCatalog::shared().resolve(value))
            entries.append(*entry);
    m_recentEntries.setEntries(entries);
    emit recentChanged();
    // showRecent depends on the number of resolved entries, so the view has to read it again.
    emit viewChanged();
}

void ReactionPickerState::setSelectedValues(const QStringList &values)
{
    if (values == m_selectedValues)
        return;
    m_selectedValues = values;
    refreshMarks();
}

void ReactionPickerState::setPartialValues(const QStringList &values)
{
    if (values == m_partialValues)
        return;
    m_partialValues = values;
    refreshMarks();
}

bool ReactionPickerState::showRecent() const
{
    return m_query.isEmpty() && !m_category && m_recentEntries.count() > 0;
}

void ReactionPickerState::setQuery(const QString &text)
{
    setText(text);
    m_pendingQuery = text;
    m_debounce.start();
}

void ReactionPickerState::clearSearch()
{
    // The field empties immediately, but the grid still waits for the debounce, unlike in
    // setCategory.
    setText(QString());
    setQuery(QString());
}

void ReactionPickerState::setCategory(int key)
{
    // A search still waiting would otherwise filter by text the field no longer holds.
    m_debounce.stop();
    setText(QString());
    m_query.clear();
    // Valid keys are 0 to 8; -1, 9 and the rest mean no category.
    if (key >= 0 && key < int(kReactionCategoryKeys.size()))
        m_category = ReactionCategoryKey(key);
    else
        m_category.reset();
    refreshResults();
}

void ReactionPickerState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ReactionPickerState::refreshResults()
{
    m_results.setEntries(ReactionCatalog::shared().search(m_query, m_category));
    emit viewChanged();
}

void ReactionPickerState::refreshMarks()
{
    const QSet<QString> selected(m_selectedValues.begin(), m_selectedValues.end());
    const QSet<QString> partial(m_partialValues.begin(), m_partialValues.end());
    m_results.setMarks(selected, partial);
    m_recentEntries.setMarks(selected, partial);
    emit marksChanged();
}
