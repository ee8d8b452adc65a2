// The tags page: which entry of its sidebar is chosen (TagViewStateNotifier, its value a
// TagViewSelection) and which tags of its grid are selected (TagSelectionNotifier). Both live
// as long as the window and are never stored; navigation resets the sidebar to All.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of the tags page sidebar. All, Uncategorized and Starred are constants: two values
// of one of them are equal. A group choice is a new value each time it is made, equal only to
// its own copies, so choosing the same group again still counts as a change.
class TagViewSelection {
public:
    enum class Kind { All, Uncategorized, Starred, Group, TagEditor };

    static TagViewSelection all() { return TagViewSelection(Kind::All); }
    static TagViewSelection uncategorized() { return TagViewSelection(Kind::Uncategorized); }
    static TagViewSelection starred() { return TagViewSelection(Kind::Starred); }
    static TagViewSelection group(const QString &groupId) { return TagViewSelection(Kind::Group, groupId); }
    // No operation of the page makes this one; it exists for callers that carry an editor's group.
    static TagViewSelection tagEditor(const QString &groupId) { return TagViewSelection(Kind::TagEditor, groupId); }

    Kind kind() const { return m_kind; }
    std::optional<QString> groupId() const { return m_kind == Kind::Group ? std::optional<QString>(m_id) : std::nullopt; }
    std::optional<QString> tagEditorGroupId() const
    {
        return m_kind == Kind::TagEditor ? std::optional<QString>(m_id) : std::nullopt;
    }

    bool operator==(const TagViewSelection &other) const
    {
        if (m_kind != other.m_kind)
            return false;
        return m_serial == other.m_serial;
    }
    bool operator!=(const TagViewSelection &other) const { return !(*this == other); }

private:
    explicit TagViewSelection(Kind kind, QString id = {}) : m_kind(kind), m_id(std::move(id))
    {
        static quint64 made = 0;
        if (kind == Kind::Group || kind == Kind::TagEditor)
            m_serial = ++made;
    }
    Kind m_kind;
    QString m_id;
    quint64 m_serial = 0; // 0 for the constants
};

class TagViewStateNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const TagViewSelection &state() const { return m_state; }

    void selectAll() { set(TagViewSelection::all()); }
    void selectUncategorized() { set(TagViewSelection::uncategorized()); }
    void selectStarred() { set(TagViewSelection::starred()); }
    void selectGroup(const QString &groupId) { set(TagViewSelection::group(groupId)); }

signals:
    void stateChanged();

private:
    void set(const TagViewSelection &next)
    {
        if (next == m_state)
            return;
        m_state = next;
        emit stateChanged();
    }
    TagViewSelection m_state = TagViewSelection::all();
};

// The tags selected in the page's grid, in the order they were selected, and where the next
// range starts. Every write is a change.
class TagSelectionState {
public:
    const QStringList &selectedIds() const { return m_ids; }
    const std::optional<QString> &anchorId() const { return m_anchor; }
    bool contains(const QString &id) const { return m_set.contains(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    // Duplicates are dropped, the first place kept.
    static TagSelectionState of(const QStringList &ids, std::optional<QString> anchor);

private:
    QStringList m_ids;
    QSet<QString> m_set;
    std::optional<QString> m_anchor;
};

class TagSelectionNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const TagSelectionState &state() const { return m_state; }

    // A click: `shownIds` is the grid's order. `range` (Shift) spans from the anchor to `id`
    // when both are shown; `additive` (Ctrl/Cmd) adds the span, or toggles `id` without one.
    void select(const QString &id, const QStringList &shownIds, bool additive = false, bool range = false);
    void selectAll(const QStringList &ids);
    void clear();
    // Keeps only the shown ids; writes nothing when all selected ones are shown.
    void retain(const QSet<QString> &shownIds);

signals:
    void stateChanged();

private:
    void set(TagSelectionState next);
    TagSelectionState m_state;
};
