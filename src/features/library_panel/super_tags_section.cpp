// The sidebar's Super Tags section: the library's tag groups, each opening its tag group view,
// with the number of tags it holds.
#include "library_panel_state.h"

#include "core/models/navigation_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/color_resolver.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"

#include <QQmlEngine>

// Starts following the tag groups of the scope's library. The connection is made before read, so a
// state change raised while reading already leads to a rebuild, and it is noted in
// m_libraryConnections with the panel's other library links.
void LibraryPanelState::followSuperTags()
{
    // Cleared ahead of the scope check, so without a scope no tag list stays held either.
    m_superTagLists.clear();
    if (!m_scope)
        return;
    TagGroupNotifier *groups = TagsScope::of(*m_scope).tagGroupProvider();
    m_libraryConnections << connect(groups, &AsyncProviderBase::stateChanged, this, &LibraryPanelState::scheduleRebuild);
    groups->read();
}

// Only peeks at the group list; the loading was begun by followSuperTags, whose connection
// schedules the rebuild that calls for fresh rows. A scope must be set whenever the section is
// shown, since m_scope is dereferenced here.
void LibraryPanelState::appendSuperTagsSection(QList<LibraryPanelRow> &rows, const AppLocalizations &texts)
{
    if (!m_settings.showSuperTagsSection)
        return;
    AppScope &scope = *m_scope;
    TagsScope &tags = TagsScope::of(scope);
    const auto &groups = tags.tagGroupProvider()->peek();
    // Before the first list, and after a failure, the section is that state alone, header included.
    if (!groups.hasValue() && !groups.hasError()) {
        rows.append({.key = QStringLiteral("superTags:progress"), .kind = QStringLiteral("progress")});
        rows.append(LibraryPanelRow{.key = QStringLiteral("gap:superTags"), .kind = QStringLiteral("gap")});
        return;
    }
    if (groups.hasError()) {
        rows.append({.key = QStringLiteral("superTags:error"), .kind = QStringLiteral("sectionError"),
                     .label = fillMessage(texts.libraryPanelError(), {{QStringLiteral("error"), groups.errorMessage()}})});
        rows.append(LibraryPanelRow{.key = QStringLiteral("gap:superTags"), .kind = QStringLiteral("gap")});
        return;
    }
    const QList<TagGroup> &list = groups.value();
    const bool counts = m_settings.showAssetCountOnTags;
    LibraryPanelRow header{.key = QStringLiteral("header:superTags"), .kind = QStringLiteral("header"), .label = texts.libraryPanelSuperTags()};
    header.section = QStringLiteral("superTags");
    // -1 stands for no number. An empty library still gives 0 here, unlike an empty group below,
    // which gives -1.
    header.count = counts ? int(list.size()) : -1;
    header.expanded = m_superTagsExpanded;
    rows.append(header);

    // Gathers the tag lists this build uses. With A and B held and B since deleted, only A is
    // carried over, and the hold on B ends when the member is replaced below.
    QHash<QString, std::shared_ptr<AsyncProvider<QList<Tag>>>> shown;
    if (m_superTagsExpanded) {
        if (list.isEmpty())
            rows.append({.key = QStringLiteral("superTags:empty"), .kind = QStringLiteral("sectionEmpty"), .label = texts.libraryPanelNoSuperTags()});
        // Kept in a local because view points into it for the whole loop.
        const NavigationState entry = NavigationScope::of(scope).filterHistoryProvider()->currentState();
        const auto *view = std::get_if<TagGroupViewState>(&entry);
        const QQmlEngine *engine = qmlEngine(this);
        const ThemeColorRoles roles = themeColorRoles(engine ? quonta::providedToQml<Theme>(engine) : nullptr);
        for (const TagGroup &group : list) {
            LibraryPanelRow row;
            row.kind = QStringLiteral("superTag");
            row.key = QStringLiteral("superTag:") + group.id;
            row.tagGroupId = group.id;
            row.label = group.name;
            row.folderIcon = group.icon.value_or(QString());
            // A colour text that does not resolve leaves the row's own muted colour.
            if (group.color && !group.color->isEmpty()) {
                // The invalid fallback tells an unresolved text from a real colour. HexArgb writes
                // alpha first, so opaque red becomes "#ffff0000".
                const QColor color = ColorResolver::resolve(group.color, roles, QColor());
                if (color.isValid())
                    row.folderColor = color.name(QColor::HexArgb);
            }
            row.selected = view && view->groupId == group.id;
            if (counts) {
                auto tagList = m_superTagLists.value(group.id);
                // A list held from the last build is reused with its connection. Otherwise get may
                // hand out an object that was connected earlier and is still alive, for instance
                // after collapsing and expanding, and the unique connection keeps one change from
                // scheduling twice.
                if (!tagList) {
                    tagList = tags.tagsInGroupProvider().get(group.id);
                    connect(tagList.get(), &AsyncProviderBase::stateChanged, this, &LibraryPanelState::scheduleRebuild, Qt::UniqueConnection);
                    tagList->read();
                }
                shown.insert(group.id, tagList);
                // An empty group shows no number, as does a list still loading or failed.
                const auto &value = tagList->peek();
                row.count = value.hasValue() && !value.value().isEmpty() ? int(value.value().size()) : -1;
            }
            rows.append(row);
        }
    }
    // Replaced only after the loop, which still looks up the previous build's lists. When the
    // section is collapsed or counts are off, shown is empty and every held list is let go.
    m_superTagLists = std::move(shown);
    rows.append(LibraryPanelRow{.key = QStringLiteral("gap:superTags"), .kind = QStringLiteral("gap")});
}

// Looks the group up again so that the view gets its present name along with the id. An id no
// longer in the list, or a list not loaded, opens nothing.
void LibraryPanelState::openTagGroup(const QString &groupId)
{
    if (!m_scope)
        return;
    const auto &groups = TagsScope::of(*m_scope).tagGroupProvider()->peek();
    for (const TagGroup &group : groups.valueOr({}))
        if (group.id == groupId) {
            NavigationScope::of(*m_scope).filterProvider()->showTagGroup(group.id, group.name);
            return;
        }
}
