#include "tag_menus.h"

#include "core/tags/tag_sections.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "menu_definitions.h"
#include "tag_menu_actions.h"
#include "widgets/context_menu_manager.h"

void TagMenus::showTagMenu(const QString &tagId, QPointF position) { tagMenu(tagId, position); }

QCoro::Task<std::optional<QString>> TagMenus::tagMenu(QString tagId, QPointF position)
{
    QPointer<TagMenus> self(this);
    if (!m_scope || !m_dialogs || tagId.isEmpty())
        co_return std::nullopt;
    MenuContext context = this->context();
    TagsScope &tags = TagsScope::of(*m_scope);
    QList<Tag> all;
    QList<TagGroup> groups;
    try {
        auto readingTags = tags.allTagsProvider()->future();
        all = co_await readingTags;
        if (!self || !context.mounted())
            co_return std::nullopt;
        auto readingGroups = TagsScope::of(*m_scope).tagGroupProvider()->future();
        groups = co_await readingGroups;
    } catch (const std::exception &e) {
        toastFailure(context, e);
        co_return std::nullopt;
    }
    if (!self || !context.mounted() || !m_dialogs)
        co_return std::nullopt;
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const Tag &t) { return t.id == tagId; });
    if (found == all.cend())
        co_return std::nullopt;
    const Tag tag = *found;
    MenuDefinitions::TagChipMenuOptions options;
    options.hasAnyTags = !all.isEmpty();
    options.showSectionActions = false;
    options.clipboardNotEmpty = !TagsScope::of(*m_scope).tagClipboardProvider()->isEmpty();
    const QList<ContextMenuItem> items =
        keepAvailable(MenuDefinitions::tagChipMenu(context.texts(), tag, groups, options), MenuActions::tagActions(groups));
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (picked && self && context.mounted()) {
        auto route = MenuActions::handleTagAction(context, *picked, tag);
        co_await route;
    }
    co_return picked;
}
