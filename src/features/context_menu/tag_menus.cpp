/*
 * Shows the context menus for a tag, a tag group, the Tags page background and an asset's tag
 * section, then carries out the picked row. The show methods start a coroutine and drop its task;
 * that coroutine loads what the rows need, builds them, awaits the menu and passes the picked id
 * to a handler. The object can be destroyed while a coroutine waits, so members are touched again
 * after a null check on `self`. Edits of an asset's tags are exempt from that check and work from
 * the copied context instead.
 */
#include "tag_menus.h"

#include "core/providers/app_scope.h"
#include "core/tags/tag_sections.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "localization/app_localizations.h"
#include "asset_menu_actions.h"
#include "core/services/tag_operations.h"
#include "menu_definitions.h"
#include "tag_menu_actions.h"
#include "widgets/context_menu_manager.h"
#include "core/tags/tag_details.h"
#include "core/utils/qml_facade.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"

#include <QQmlEngine>

ContextMenuTagHeader TagMenus::headerFor(const Tag &tag, const QList<Tag> &all, const AppLocalizations &texts, const ThemeColorRoles &roles,
                                         AppScope *scope)
{
    ContextMenuTagHeader header;
    header.tagId = tag.id;
    header.name = tag.name;
    header.starred = tag.isStarred;
    // A tag without a colour, or with an empty one, leaves the header's colour at its default. The
    // resolved colour is written with alpha first, so an opaque one begins with "#ff".
    if (tag.color && !tag.color->isEmpty())
        header.color = ColorResolver::resolve(tag.color, roles).name(QColor::HexArgb);
    header.countText = texts.tagMenuHeaderAssetCount(tag.assetCount);
    header.description = tag.description.value_or(QString()).trimmed();
    header.parentNames = namesOf(tag.parentIds, all);
    header.coverAssetId = tag.coverAssetId.value_or(QString());
    header.scope = scope;
    return header;
}

// Dropping the returned task does not stop the work: a QCoro task starts at once and runs on
// without its handle.
void TagMenus::showTagMenu(const QString &tagId, QPointF position) { tagMenu(tagId, position); }

void TagMenus::showAssetTagMenu(const QString &tagId, const QString &assetId, QPointF position) { tagMenu(tagId, position, assetId); }

// The parameters are taken by value because the coroutine outlives the caller's strings. An empty
// `assetId` means the tag stands alone; otherwise it is handled as a tag of that asset. Answers
// nullopt when no menu could be shown, and the picked id even when its action was skipped.
QCoro::Task<std::optional<QString>> TagMenus::tagMenu(QString tagId, QPointF position, QString assetId)
{
    QPointer<TagMenus> self(this);
    if (!m_scope || !m_dialogs || tagId.isEmpty())
        co_return std::nullopt;
    // Taken before the first await, so the later steps can use it even when this object is gone.
    MenuContext context = this->context();
    TagsScope &tags = TagsScope::of(*m_scope);
    QList<Tag> all;
    QList<TagGroup> groups;
    try {
        auto readingTags = tags.allTagsProvider()->future();
        all = co_await readingTags;
        // `m_scope` is read again just below, which needs both this object and the context to be
        // alive still.
        if (!self || !context.mounted())
            co_return std::nullopt;
        auto readingGroups = TagsScope::of(*m_scope).tagGroupProvider()->future();
        groups = co_await readingGroups;
    } catch (const std::exception &e) {
        // This needs no live object: the static `runAssetTagsAction` reports its failures the same
        // way.
        toastFailure(context, e);
        co_return std::nullopt;
    }
    // The dialog host is tested a second time because it may have gone away while the tags and
    // groups were read.
    if (!self || !context.mounted() || !m_dialogs)
        co_return std::nullopt;
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const Tag &t) { return t.id == tagId; });
    // The tag may have been deleted since the view was drawn; then no menu opens.
    if (found == all.cend())
        co_return std::nullopt;
    const Tag tag = *found;
    MenuDefinitions::TagChipMenuOptions options;
    options.hasAnyTags = !all.isEmpty();
    const bool ofAsset = !assetId.isEmpty();
    options.canRemove = ofAsset;
    options.showSectionActions = ofAsset;
    options.clipboardNotEmpty = !TagsScope::of(*m_scope).tagClipboardProvider()->isEmpty();
    // The ids that can be dispatched below. The four asset ids join them just when there is an
    // asset, since their branches require `ofAsset`; a new row needs its id here as well as a
    // branch that handles it.
    QSet<QString> available = MenuActions::tagActions(groups);
    if (ofAsset)
        available += QSet<QString>{QStringLiteral("remove_tag_from_asset"), QStringLiteral("copy_tags"), QStringLiteral("paste_tags"),
                                   QStringLiteral("clear_tags")};
    const QList<ContextMenuItem> items = keepAvailable(MenuDefinitions::tagChipMenu(context.texts(), tag, groups, options), available);
    // Without a QML engine the theme is null, and the colour roles are asked for with that null.
    const Theme *theme = qmlEngine(this) ? quonta::providedToQml<Theme>(qmlEngine(this)) : nullptr;
    const ContextMenuTagHeader header = headerFor(tag, all, context.texts(), themeColorRoles(theme), m_scope);
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items, std::nullopt, header);
    const std::optional<QString> picked = co_await show;
    // The specific ids are tested before the general route. Picking parents is handled here
    // because it needs the menu's position, which `handleTagAction` is not given. An empty answer
    // matches no branch and is returned as it is.
    if (picked && self && context.mounted() && *picked == QLatin1String("open_parent_tag_selector")) {
        TagRelationActions::pickParents(context, tag, position, {});
    } else if (picked && ofAsset && *picked == QLatin1String("remove_tag_from_asset")) {
        // The asset's own edits run to their end though the panel may be gone by then.
        auto removing = TagBasicActions::removeFromAsset(context, tag, assetId);
        co_await removing;
    } else if (picked && ofAsset && isAssetTagsAction(*picked)) {
        auto running = runAssetTagsAction(context, *picked, assetId);
        co_await running;
    } else if (picked && self && context.mounted()) {
        // Awaited, so a caller that awaits `tagMenu` resumes after the action has ended, not when
        // the menu closes.
        auto route = MenuActions::handleTagAction(context, *picked, tag);
        co_await route;
    }
    co_return picked;
}

void TagMenus::showTagGroupMenu(const QString &groupId, QPointF position) { tagGroupMenu(groupId, position); }

// Works like `tagMenu`, but reads just the groups. An unknown or empty `groupId` gives nullopt
// without a menu.
QCoro::Task<std::optional<QString>> TagMenus::tagGroupMenu(QString groupId, QPointF position)
{
    QPointer<TagMenus> self(this);
    if (!m_scope || !m_dialogs || groupId.isEmpty())
        co_return std::nullopt;
    MenuContext context = this->context();
    QList<TagGroup> groups;
    try {
        auto reading = TagsScope::of(*m_scope).tagGroupProvider()->future();
        groups = co_await reading;
    } catch (const std::exception &e) {
        toastFailure(context, e);
        co_return std::nullopt;
    }
    if (!self || !context.mounted() || !m_dialogs)
        co_return std::nullopt;
    const auto found = std::find_if(groups.cbegin(), groups.cend(), [&](const TagGroup &g) { return g.id == groupId; });
    if (found == groups.cend())
        co_return std::nullopt;
    const TagGroup group = *found;
    // The allowed ids come from the same class that handles the pick, which keeps the rows and the
    // handler in step.
    const QList<ContextMenuItem> items = keepAvailable(MenuDefinitions::tagGroupMenu(context.texts()), TagPageActions::groupActions());
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (picked && self && context.mounted()) {
        auto route = TagPageActions::handleGroupAction(context, *picked, group);
        co_await route;
    }
    co_return picked;
}

void TagMenus::showTagPageMenu(QPointF position) { tagPageMenu(position); }

// Nothing is read before the menu opens, so the scope and dialog host are tested just once; `self`
// matters after the menu's await.
QCoro::Task<std::optional<QString>> TagMenus::tagPageMenu(QPointF position)
{
    QPointer<TagMenus> self(this);
    if (!m_scope || !m_dialogs)
        co_return std::nullopt;
    MenuContext context = this->context();
    const QList<ContextMenuItem> items = keepAvailable(MenuDefinitions::tagPageMenu(context.texts()), TagPageActions::pageActions());
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (picked && self && context.mounted()) {
        auto route = TagPageActions::handlePageAction(context, *picked);
        co_await route;
    }
    co_return picked;
}

void TagMenus::showTagSectionMenu(const QString &assetId, QPointF position) { tagSectionMenu(assetId, position); }

// Needs no tag list, just the asset's id and whether the tag clipboard holds something at this
// moment.
QCoro::Task<std::optional<QString>> TagMenus::tagSectionMenu(QString assetId, QPointF position)
{
    QPointer<TagMenus> self(this);
    if (!m_scope || !m_dialogs || assetId.isEmpty())
        co_return std::nullopt;
    MenuContext context = this->context();
    const bool clipboard = !TagsScope::of(*m_scope).tagClipboardProvider()->isEmpty();
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, MenuDefinitions::tagSectionMenu(context.texts(), clipboard));
    const std::optional<QString> picked = co_await show;
    // The section's edits run to their end though the panel may be gone by then.
    if (picked && isAssetTagsAction(*picked)) {
        auto running = runAssetTagsAction(context, *picked, assetId);
        co_await running;
    }
    co_return picked;
}

// Removing a single tag is not among these ids because it also needs the tag, which
// `runAssetTagsAction` does not receive.
bool TagMenus::isAssetTagsAction(const QString &id)
{
    return id == QLatin1String("clear_tags") || id == QLatin1String("copy_tags") || id == QLatin1String("paste_tags");
}

// Static and with parameters by value, so it can finish after the menu object has been destroyed.
QCoro::Task<void> TagMenus::runAssetTagsAction(MenuContext context, QString id, QString assetId)
{
    // The context may outlive its scope, and the operations below cannot be built without one.
    if (!context.scope)
        co_return;
    if (id == QLatin1String("clear_tags")) {
        try {
            TagOperations operations(*context.scope);
            auto clearing = operations.removeAllTagsFromAssets({assetId});
            co_await clearing;
            // Reached just when the removal succeeded; an exception skips it and shows the failure
            // instead.
            context.toast(context.texts().tagsClearedDone());
        } catch (const std::exception &e) {
            toastFailure(context, e);
        }
    } else if (AssetClipboardActions::supports(id)) {
        // The clipboard handler takes a whole asset, but only the id is known here; the other
        // fields keep their defaults.
        Asset asset;
        asset.id = assetId;
        auto route = AssetClipboardActions::handle(context, id, asset);
        co_await route;
    }
}
