// The state of one open reaction picker: the search text and its debounce, the chosen
// category, and the entries of the recent row and of the grid.
#pragma once

#include "emoji_list_model.h"
#include "reaction_catalog.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class ReactionPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList recent READ recent WRITE setRecent NOTIFY recentChanged)
    Q_PROPERTY(QStringList selectedValues READ selectedValues WRITE setSelectedValues NOTIFY marksChanged)
    Q_PROPERTY(QStringList partialValues READ partialValues WRITE setPartialValues NOTIFY marksChanged)
    // What the search field holds, and the text the grid is filtered by.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY viewChanged)
    // A ReactionCategoryKey, or -1 for none.
    Q_PROPERTY(int category READ category NOTIFY viewChanged)
    Q_PROPERTY(bool showRecent READ showRecent NOTIFY viewChanged)
    Q_PROPERTY(EmojiListModel *results READ results CONSTANT)
    Q_PROPERTY(EmojiListModel *recentEntries READ recentEntries CONSTANT)
public:
    static constexpr int kSearchDebounceMs = 220;

    explicit ReactionPickerState(QObject *parent = nullptr);

    const QStringList &recent() const { return m_recent; }
    void setRecent(const QStringList &values);
    const QStringList &selectedValues() const { return m_selectedValues; }
    void setSelectedValues(const QStringList &values);
    const QStringList &partialValues() const { return m_partialValues; }
    void setPartialValues(const QStringList &values);

    const QString &text() const { return m_text; }
    const QString &query() const { return m_query; }
    int category() const { return m_category ? int(*m_category) : -1; }
    bool showRecent() const;
    bool searchPending() const { return m_debounce.isActive(); }
    EmojiListModel *results() { return &m_results; }
    EmojiListModel *recentEntries() { return &m_recentEntries; }

    // The user typed: the grid follows 220 ms after the last keystroke.
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void clearSearch();
    // Empties the search at once (dropping a search still waiting) and shows the category;
    // -1 shows the recent row and the whole catalog.
    Q_INVOKABLE void setCategory(int key);

signals:
    void recentChanged();
    void marksChanged();
    void textChanged();
    void viewChanged();

private:
    void setText(const QString &text);
    void refreshResults();
    void refreshMarks();

    QStringList m_recent;
    QStringList m_selectedValues;
    QStringList m_partialValues;
    QString m_text;
    QString m_pendingQuery;
    QString m_query;
    std::optional<ReactionCategoryKey> m_category;
    QTimer m_debounce;
    EmojiListModel m_results;
    EmojiListModel m_recentEntries;
};
