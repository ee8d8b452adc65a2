/*
 * Turns the states of the tag lists, the tag groups and the chosen view into the sidebar's rows.
 * follow subscribes to these sources and reads the lists; a change then leads to rebuild, which
 * makes the whole row list anew from what the sources hold at that moment. A choice is not stored
 * here: it goes to the navigation state and comes back as such a change. Drops on a group take one
 * of two paths, a single tag through the group notifier with an undo, several through the shared
 * bulk action.
 */
#include "tag_sidebar_state.h"

#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/color_resolver.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_registry.h"
#include "localization/localization.h"
#include "logic/tag_grid_logic.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "widgets/quonta_snack_bar.h"

#include <QQmlEngine>

// The last function names a row by kind and group id, such as "group:g1" or "all:". rebuild adds
// each kind other than "group" at most once, so the names differ as long as the group ids do.
TagSidebarRows::TagSidebarRows(QObject *parent)
    : ListModel<TagSidebarEntry>({{"kind", [](const TagSidebarEntry &e) { return QVariant(e.kind); }},
                                  {"groupId", [](const TagSidebarEntry &e) { return QVariant(e.groupId); }},
                                  {"label", [](const TagSidebarEntry &e) { return QVariant(e.label); }},
                                  {"icon", [](const TagSidebarEntry &e) { return QVariant(e.icon); }},
                                  {"iconKnown", [](const TagSidebarEntry &e) { return QVariant(e.iconKnown); }},
                                  {"iconColor", [](const TagSidebarEntry &e) { return QVariant(e.iconColor); }},
                                  {"count", [](const TagSidebarEntry &e) { return QVariant(e.count); }},
                                  {"chosen", [](const TagSidebarEntry &e) { return QVariant(e.chosen); }}},
                                 [](const TagSidebarEntry &e) { return e.kind + QLatin1Char(':') + e.groupId; }, parent)
{
}

TagSidebarState::TagSidebarState(QObject *parent) : TagsPageViewState(parent), m_rows(new TagSidebarRows(this)) {}

TagSidebarState::~TagSidebarState() = default;

// Rows carry finished texts and resolved colours, so they have to be made again when either
// changes.
void TagSidebarState::languageOrThemeChanged()
{
    rebuild();
}

void TagSidebarState::follow()
{
    // This runs again on a library switch, so the old connections go first; kept, they would pile
    // up and repeat the work. The remembered tags and counts belong to the library left behind and
    // go too.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_groupLists.clear();
    m_allTags.reset();
    m_lastCounts.clear();
    if (m_scope) {
        TagsScope &tags = TagsScope::of(*m_scope);
        for (AsyncProviderBase *list : {static_cast<AsyncProviderBase *>(tags.allTagsProvider()),
                                        static_cast<AsyncProviderBase *>(tags.uncategorizedTagsProvider()),
                                        static_cast<AsyncProviderBase *>(tags.starredTagsProvider())})
            m_connections << connect(list, &AsyncProviderBase::stateChanged, this, &TagSidebarState::rebuild);
        // The order matters: rebuild takes a group's count from m_groupLists, so a new group would
        // show no count if the rows were made first.
        m_connections << connect(tags.tagGroupProvider(), &AsyncProviderBase::stateChanged, this, [this] {
            followGroupCounts();
            rebuild();
        });
        m_connections << connect(NavigationScope::of(*m_scope).tagViewStateProvider(), &TagViewStateNotifier::stateChanged, this,
                                 &TagSidebarState::rebuild);
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &TagSidebarState::follow);
        // The reads come after the connections so that no state change they cause is missed.
        // followGroupCounts is also called directly, because groups that are already loaded need
        // not report a change.
        tags.allTagsProvider()->read();
        tags.uncategorizedTagsProvider()->read();
        tags.starredTagsProvider()->read();
        tags.tagGroupProvider()->read();
        followGroupCounts();
    }
    rebuild();
}

// Builds the map of per-group lists anew. With groups A and B known and B and C arriving, B keeps
// its list and its single connection, C gets new ones, and A drops out with the old map. While the
// groups have no value the map stays as it is, ready for reuse.
void TagSidebarState::followGroupCounts()
{
    if (!m_scope)
        return;
    const auto &groups = TagsScope::of(*m_scope).tagGroupProvider()->peek();
    if (!groups.hasValue())
        return;
    std::map<QString, std::shared_ptr<AsyncProvider<QList<Tag>>>> lists;
    for (const TagGroup &group : groups.value()) {
        if (auto it = m_groupLists.find(group.id); it != m_groupLists.end()) {
            lists.emplace(group.id, it->second);
            continue;
        }
        auto list = TagsScope::of(*m_scope).tagsInGroupProvider().get(group.id);
        m_connections << connect(list.get(), &AsyncProviderBase::stateChanged, this, &TagSidebarState::rebuild);
        list->read();
        lists.emplace(group.id, list);
    }
    m_groupLists = std::move(lists);
}

// Answers 0 while the groups have no value, and the header row shows that too, where countOf would
// give -1 for an unknown count.
int TagSidebarState::groupCount() const
{
    if (!m_scope)
        return 0;
    const auto &groups = TagsScope::of(*m_scope).tagGroupProvider()->peek();
    return groups.hasValue() ? int(groups.value().size()) : 0;
}

void TagSidebarState::rebuild()
{
    QList<TagSidebarEntry> rows;
    if (m_scope) {
        const AppLocalizations &texts = Localization::textsFor(this);
        TagsScope &tags = TagsScope::of(*m_scope);
        const TagViewSelection &chosen = NavigationScope::of(*m_scope).tagViewStateProvider()->state();
        // A list fetched again keeps its count; a failed one has none.
        auto countOf = [this](AsyncProvider<QList<Tag>> *list) {
            const auto &state = list->peek();
            // A list loaded with 12 tags stores 12 under its name and goes on showing it while it
            // loads again. An error removes the stored number, so the row then has -1 until a
            // value arrives, even during the next load.
            if (state.hasValue())
                return int(m_lastCounts.insert(list->name(), int(state.value().size())).value());
            if (state.hasError())
                m_lastCounts.remove(list->name());
            return state.isLoading() ? m_lastCounts.value(list->name(), -1) : -1;
        };
        // Replaced only when there is a value, so a drop during a reload can still find its tags.
        if (tags.allTagsProvider()->peek().hasValue())
            m_allTags = tags.allTagsProvider()->peek().value();
        rows.append({QStringLiteral("all"), {}, texts.tagsPageAll(), QStringLiteral("label"), false, {}, countOf(tags.allTagsProvider()),
                     chosen.kind() == TagViewSelection::Kind::All});
        rows.append({QStringLiteral("uncategorized"), {}, texts.tagsPageUncategorized(), QStringLiteral("label_outline"), false, {},
                     countOf(tags.uncategorizedTagsProvider()), chosen.kind() == TagViewSelection::Kind::Uncategorized});
        rows.append({QStringLiteral("starred"), {}, texts.tagsPageStarred(), QStringLiteral("star"), false, {},
                     countOf(tags.starredTagsProvider()), chosen.kind() == TagViewSelection::Kind::Starred});
        rows.append({QStringLiteral("divider")});
        rows.append({QStringLiteral("header"), {}, texts.tagsPageSuperTags(), {}, false, {}, groupCount(), false});
        if (m_expanded) {
            const auto &groups = tags.tagGroupProvider()->peek();
            if (groups.isLoading()) {
                rows.append({QStringLiteral("loading")});
            } else if (groups.hasError()) {
                rows.append({QStringLiteral("error"), {}, texts.tagsPageGroupsError()});
            } else {
                const ThemeColorRoles roles = themeColorRoles(theme());
                for (const TagGroup &group : groups.value()) {
                    TagSidebarEntry row{QStringLiteral("group"), group.id, group.name, group.icon.value_or(QString())};
                    row.iconKnown = IconRegistry::isDrawable(row.icon);
                    if (group.color && !group.color->isEmpty())
                        row.iconColor = ColorResolver::resolve(group.color, roles);
                    const auto list = m_groupLists.find(group.id);
                    row.count = list != m_groupLists.end() ? countOf(list->second.get()) : -1;
                    row.chosen = chosen.groupId() == group.id;
                    rows.append(row);
                }
            }
        }
    }
    m_rows->setItems(rows);
    // This is also what tells QML of a new expanded or groupCount; toggleExpanded emits nothing
    // itself.
    m_notifier.publish(*this);
}

void TagSidebarState::choose(const QString &kind, const QString &groupId)
{
    if (!m_scope)
        return;
    TagViewStateNotifier *view = NavigationScope::of(*m_scope).tagViewStateProvider();
    // Any other kind selects All, so "all" needs no case of its own. groupId counts for "group"
    // alone.
    if (kind == QLatin1String("uncategorized"))
        view->selectUncategorized();
    else if (kind == QLatin1String("starred"))
        view->selectStarred();
    else if (kind == QLatin1String("group"))
        view->selectGroup(groupId);
    else
        view->selectAll();
}

void TagSidebarState::toggleExpanded()
{
    m_expanded = !m_expanded;
    rebuild();
}

// Returns a copy from the groups as they are now. While they have no value nothing is found, so a
// menu request or a drop in that time does nothing.
std::optional<TagGroup> TagSidebarState::groupById(const QString &id) const
{
    if (!m_scope)
        return std::nullopt;
    const QList<TagGroup> groups = TagsScope::of(*m_scope).tagGroupProvider()->peek().valueOr({});
    for (const TagGroup &g : groups)
        if (g.id == id)
            return g;
    return std::nullopt;
}

std::optional<Tag> TagSidebarState::knownTag(const QString &id) const
{
    if (m_allTags)
        for (const Tag &t : *m_allTags)
            if (t.id == id)
                return t;
    return std::nullopt;
}

void TagSidebarState::groupMenu(const QString &groupId, QPointF position)
{
    if (groupById(groupId))
        emit groupMenuRequested(groupId, position);
}

void TagSidebarState::dropTags(const QString &groupId, const QString &payload)
{
    const std::optional<QStringList> ids = taggrid::parseTagDragPayload(payload.toUtf8());
    const std::optional<TagGroup> group = groupById(groupId);
    if (!ids || !group)
        return;
    QList<Tag> tags;
    for (const QString &id : *ids)
        if (const auto tag = knownTag(id))
            tags.append(*tag);
    if (tags.isEmpty())
        return;
    // The test is on the ids dropped, not the tags found: three ids of which one is known still
    // take the bulk path, without an undo. The single path calls the group notifier and not
    // m_calls, so setActionCalls does not reach it.
    if (ids->size() == 1) {
        // The task is not awaited: a QCoro task starts at once and runs on after its handle is
        // dropped.
        moveTagToGroup(group->id, group->name, tags.first());
        return;
    }
    TagSelectionActions::changeGroup(TagActionContext{.scope = m_scope, .dialogs = m_dialogs, .toasts = m_toasts, .caller = this, .calls = m_calls},
                                     tags, *group, false);
}

QCoro::Task<void> TagSidebarState::moveTagToGroup(QString groupId, QString groupName, Tag tag)
{
    // A tag already in the group gets nothing: an add would change nothing, and its Undo would
    // take away a membership the drop never made.
    if (tag.groupIds.contains(groupId) || !m_scope)
        co_return;
    // Two weak pointers, because the sidebar may go during the wait while the scope lives on. The
    // lists are then still invalidated, whether or not the add succeeded, but no toast is shown.
    QPointer<TagSidebarState> self(this);
    QPointer<AppScope> scope(m_scope);
    TagGroupNotifier *groups = TagsScope::of(*m_scope).tagGroupProvider();
    const bool added = co_await groups->addTagToGroup(tag.id, groupId);
    if (!scope)
        co_return;
    TagsScope &tags = TagsScope::of(*scope);
    tags.allTagsProvider()->invalidate();
    tags.uncategorizedTagsProvider()->invalidate();
    tags.starredTagsProvider()->invalidate();
    tags.tagsInGroupProvider().invalidateAll();
    if (!added || !self || !self->m_toasts)
        co_return;
    const AppLocalizations &texts = Localization::textsFor(self.data());
    SnackBarOptions options;
    options.undoLabel = texts.tagsPageUndo();
    // The undo may be used after the sidebar has gone, so it holds the scope weakly and copies of
    // the ids, and does not touch self.
    options.onUndo = [scope, tagId = tag.id, groupId] {
        if (!scope)
            return;
        TagGroupNotifier *groups = TagsScope::of(*scope).tagGroupProvider();
        // A coroutine lambda without captures: its parameters are copied into the coroutine frame,
        // whereas captures would be destroyed with the lambda object at the end of this statement,
        // while the removal may still be waiting.
        [](QPointer<AppScope> scope, TagGroupNotifier *groups, QString tagId, QString groupId) -> QCoro::Task<void> {
            co_await groups->removeTagFromGroup(tagId, groupId);
            if (scope)
                TagSelectionActions::refresh(*scope);
        }(scope, groups, tagId, groupId);
    };
    self->m_toasts->showMessage(fillMessage(texts.tagsPageTagAddedToGroup(), {{QStringLiteral("tag"), tag.name}, {QStringLiteral("group"), groupName}}),
                                options);
}
