/*
 * Runs the bulk operations on picked tags as coroutines that take their context and tags by value,
 * so both last across each wait. The menu resolves the picked entry and hands over to copy, delete
 * or group change. Delete and group change make one engine call per tag in turn, reload the tag
 * lists through refresh if at least one call went through, and end with a toast. The context's
 * pointers are weak, so they are tested again after a wait.
 */
#include "tag_selection_actions.h"

#include "api/tags/write.h"
#include "widgets/context_menu_manager.h"
#include "core/filters/filter_lists_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "features/context_menu/logic/menu_definitions.h"
#include "logic/tag_grid_logic.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The texts are looked up through an object: the caller while it lives, else the snack bar, since
// the caller may have gone during a wait.
const AppLocalizations &textsOf(const TagActionContext &context)
{
    return Localization::textsFor(context.caller ? context.caller.data() : context.toasts.data());
}

void toast(const TagActionContext &context, const QString &message)
{
    if (context.caller && context.toasts)
        context.toasts->showMessage(message);
}

QString errorToast(const AppLocalizations &texts, const QString &error)
{
    return fillMessage(texts.tagsPageError(), {{QStringLiteral("error"), error}});
}

} // namespace

// confirm and writeClipboard stay empty here, which makes deleteTags use the window's dialog and
// copy the application's clipboard. The three engine calls are made without a test for empty, so a
// scripted set has to fill those it reaches.
TagActionCalls TagActionCalls::engine()
{
    TagActionCalls calls;
    calls.deleteTag = [](QString tagId) -> QCoro::Task<void> { co_await api::deleteTag(tagId); };
    calls.addTagToGroup = [](QString tagId, QString groupId) -> QCoro::Task<void> {
        auto call = api::addTagToGroup({.groupId = groupId, .tagId = tagId});
        co_await call;
    };
    calls.removeTagFromGroup = [](QString tagId, QString groupId) -> QCoro::Task<void> {
        auto call = api::removeTagFromGroup({.groupId = groupId, .tagId = tagId});
        co_await call;
    };
    return calls;
}

void TagSelectionActions::refresh(AppScope &scope)
{
    TagsScope &tags = TagsScope::of(scope);
    tags.tagSearchProvider().invalidateAll();
    tags.allTagsProvider()->invalidate();
    tags.starredTagsProvider()->invalidate();
    tags.uncategorizedTagsProvider()->invalidate();
    tags.sectionedTagsProvider()->invalidate();
    tags.tagGroupProvider()->invalidate();
    // There is one such list per group id, and a deleted tag may have been in several groups, so
    // all of them are invalidated.
    tags.tagsInGroupProvider().invalidateAll();
}

QCoro::Task<void> TagSelectionActions::copy(TagActionContext context, QList<Tag> tags)
{
    if (tags.isEmpty() || !context.scope)
        co_return;
    // The tags are kept as objects here and go to the system clipboard as text below; both are set
    // in one go so that they describe the same copy.
    TagsScope::of(*context.scope).tagClipboardProvider()->setTags(tags);
    const QString text = taggrid::copiedText(tags);
    if (context.calls.writeClipboard)
        context.calls.writeClipboard(text);
    else if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    toast(context, fillMessage(textsOf(context).tagsCopiedCount(), {{QStringLiteral("n"), QString::number(tags.size())}}));
}

QCoro::Task<void> TagSelectionActions::deleteTags(TagActionContext context, QList<Tag> tags)
{
    if (tags.isEmpty() || !context.scope)
        co_return;
    const AppLocalizations &texts = textsOf(context);
    const bool one = tags.size() == 1;
    const QString title = one ? texts.tagDeleteTitle() : texts.tagDeleteManyTitle();
    const QString message = one ? fillMessage(texts.tagDeleteMessage(), {{QStringLiteral("name"), tags.first().name}})
                                : fillMessage(texts.tagDeleteManyMessage(), {{QStringLiteral("n"), QString::number(tags.size())}});
    bool yes = false;
    if (context.calls.confirm) {
        auto ask = context.calls.confirm(title, message);
        yes = co_await ask;
    } else if (context.dialogs) {
        QVariantMap properties{{QStringLiteral("title"), title},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("confirmLabel"), texts.tagsDeleteConfirm()},
                               {QStringLiteral("cancelLabel"), texts.tagDeleteCancel()},
                               {QStringLiteral("isDestructive"), true}};
        auto ask = context.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        // Only a bool true counts as yes. The type is tested because QVariant::toBool also
        // converts other types, such as the string "yes"; any other kind of answer deletes
        // nothing.
        yes = answer.typeId() == QMetaType::Bool && answer.toBool();
    }
    // The view or the scope may have gone while the question was open. With neither a scripted
    // confirm nor a dialog, yes is still false and nothing is deleted.
    if (!yes || !context.caller || !context.scope)
        co_return;

    // With three tags and a failure at the second, deleted ends as 1, the third is not tried, the
    // lists still reload for the first, and the toast gives the error instead of the count.
    int deleted = 0;
    std::optional<QString> failure;
    for (const Tag &tag : std::as_const(tags)) {
        try {
            co_await context.calls.deleteTag(tag.id);
            ++deleted;
        } catch (const std::exception &e) {
            failure = errorText(e);
            break;
        }
    }
    if (deleted > 0 && context.scope) {
        AppScope &scope = *context.scope;
        // The selection may still hold tags that no longer exist.
        NavigationScope::of(scope).tagSelectionProvider()->clear();
        refresh(scope);
        // The change sets name the assets that lost the tags: cards, panel and counts follow.
        SelectionScope::of(scope).selectedAssetProvider()->reset();
    }
    if (failure)
        toast(context, errorToast(texts, *failure));
    else
        toast(context, fillMessage(texts.tagsDeletedCount(), {{QStringLiteral("n"), QString::number(deleted)}}));
}

QCoro::Task<void> TagSelectionActions::changeGroup(TagActionContext context, QList<Tag> tags, TagGroup group, bool remove)
{
    // Keeps the tags the change applies to: for an add those outside the group, for a removal
    // those in it. Of five tags with two already in the group, an add makes three calls and the
    // toast says 3. When none is left there is neither call nor toast.
    QList<Tag> picked;
    for (const Tag &tag : std::as_const(tags))
        if (tag.groupIds.contains(group.id) == remove)
            picked.append(tag);
    if (picked.isEmpty() || !context.scope)
        co_return;
    int changed = 0;
    std::optional<QString> failure;
    for (const Tag &tag : std::as_const(picked)) {
        try {
            if (remove)
                co_await context.calls.removeTagFromGroup(tag.id, group.id);
            else
                co_await context.calls.addTagToGroup(tag.id, group.id);
            ++changed;
        } catch (const std::exception &e) {
            failure = errorText(e);
            break;
        }
    }
    if (changed > 0 && context.scope)
        refresh(*context.scope);
    const AppLocalizations &texts = textsOf(context);
    if (failure)
        toast(context, errorToast(texts, *failure));
    else
        toast(context, fillMessage(remove ? texts.tagsRemovedFromGroup() : texts.tagsAddedToGroup(),
                                   {{QStringLiteral("n"), QString::number(changed)}, {QStringLiteral("group"), group.name}}));
}

QCoro::Task<void> TagSelectionActions::showContextMenu(TagActionContext context, QPointF position, QList<Tag> tags)
{
    if (tags.isEmpty() || !context.scope || !context.dialogs)
        co_return;
    // This copy serves both to build the menu and to look up the pick, so a reload while the menu
    // is open cannot change what an entry refers to. While the groups have no value, the menu gets
    // an empty list.
    const QList<TagGroup> groups = TagsScope::of(*context.scope).tagGroupProvider()->peek().valueOr({});
    auto menu = ContextMenuManager::showMenu(*context.dialogs, position, MenuDefinitions::multiTagMenu(textsOf(context), tags, groups));
    const std::optional<QString> picked = co_await menu;
    if (!picked || !context.caller)
        co_return;
    const taggrid::MultiTagPick pick = taggrid::parseMultiTagPick(*picked);
    switch (pick.kind) {
    case taggrid::MultiTagPick::Copy:
        co_await copy(context, tags);
        break;
    case taggrid::MultiTagPick::Delete:
        co_await deleteTags(context, tags);
        break;
    case taggrid::MultiTagPick::AddToGroup:
    case taggrid::MultiTagPick::RemoveFromGroup: {
        const auto group = std::find_if(groups.cbegin(), groups.cend(), [&](const TagGroup &g) { return g.id == pick.groupId; });
        if (group != groups.cend())
            co_await changeGroup(context, tags, *group, pick.kind == taggrid::MultiTagPick::RemoveFromGroup);
        break;
    }
    case taggrid::MultiTagPick::None:
        break;
    }
}
