// The state behind the tags page's sidebar: All, Uncategorized and Starred with their counts,
// the "Super Tags" header and the tag groups with theirs, which entry is chosen, and the drop of
// dragged tags on a group row.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "engine_types_tags.h"
#include "tag_selection_actions.h"
#include "tags_page_view_state.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>

class AppScope;

class Localization;
class Theme;

struct TagSidebarEntry {
    QString kind;      // "all", "uncategorized", "starred", "divider", "header", "loading", "error", "group"
    QString groupId;
    QString label;
    QString icon;      // a Material icon name, or an icon id for a group
    bool iconKnown = false; // a group's icon id can be drawn
    QColor iconColor;  // invalid: the row's default
    int count = -1;    // -1: no count
    bool chosen = false;
    friend bool operator==(const TagSidebarEntry &, const TagSidebarEntry &) = default;
};

class TagSidebarRows : public ListModel<TagSidebarEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tags page sidebar")
public:
    explicit TagSidebarRows(QObject *parent);
};

class TagSidebarState : public TagsPageViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TagSidebarRows *rows READ rows CONSTANT)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY groupCountChanged)

public:
    explicit TagSidebarState(QObject *parent = nullptr);
    ~TagSidebarState() override;

    TagSidebarRows *rows() const { return m_rows; }
    bool expanded() const { return m_expanded; }
    int groupCount() const;

    Q_INVOKABLE void choose(const QString &kind, const QString &groupId);
    Q_INVOKABLE void toggleExpanded();
    // The dragged tags (the grid's JSON payload) dropped on a group row.
    Q_INVOKABLE void dropTags(const QString &groupId, const QString &payload);
    // A secondary click on a group row; nothing when the group is gone.
    Q_INVOKABLE void groupMenu(const QString &groupId, QPointF position);

    // The drop of one tag: no call when the tag is already in the group; else the add, a refresh
    // of the tag lists and a toast that can undo it.
    QCoro::Task<void> moveTagToGroup(QString groupId, QString groupName, Tag tag);
    void setActionCalls(TagActionCalls calls) { m_calls = std::move(calls); }

signals:
    void expandedChanged();
    void groupCountChanged();
    // The tag group menu of another feature.
    void groupMenuRequested(const QString &groupId, QPointF position);

protected:
    void follow() override;
    void languageOrThemeChanged() override;

private:
    void followGroupCounts();
    void rebuild();
    std::optional<TagGroup> groupById(const QString &id) const;
    std::optional<Tag> knownTag(const QString &id) const;

    QList<QMetaObject::Connection> m_connections;
    std::map<QString, std::shared_ptr<AsyncProvider<QList<Tag>>>> m_groupLists;
    std::optional<QList<Tag>> m_allTags; // the last known, for the drops
    // Each row's last loaded count, shown while its list is fetched again after an invalidation.
    QHash<QString, int> m_lastCounts;
    TagSidebarRows *m_rows = nullptr;
    bool m_expanded = true;
    TagActionCalls m_calls = TagActionCalls::engine();
    PropertyNotifier m_notifier;
};
