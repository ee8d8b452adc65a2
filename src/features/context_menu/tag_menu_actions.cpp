/*
 * Carries out the rows of the tag, tag group and Tags page menus. `handleTagAction` tries the
 * basic actions first and then the group membership ones; removing a tag from an asset and picking
 * parents have entry points of their own, since they need an asset id or a position. Changes go
 * through operations objects, notifiers or the engine's API. Afterwards the cached lists are
 * invalidated where this code is responsible for it, and the caller's `onTagsChanged` runs if one
 * was given. Coroutines test the scope again after waiting, because a window can close meanwhile.
 */
#include "tag_menu_actions.h"

#include "features/asset_import/import_scope.h"

#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/utils/qml_facade.h"
#include "features/tags_page/tag_editor.h"
#include "features/tags_page/tag_group_editor.h"
#include "api/assets/read.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "core/filters/filter_lists_scope.h"

#include <QQmlEngine>
#include <QSaveFile>
#include <QQuickItem>
#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "core/services/tag_operations.h"
#include "core/tags/tag_picker.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

namespace {

// A group's id follows the colon, so one prefix covers every group. `tagActions` builds the ids
// from these constants and `TagRelationActions` matches on them, so both sides have to keep the
// same text.
const QString kAddToGroup = QStringLiteral("add_to_tag_group:");
const QString kRemoveFromGroup = QStringLiteral("remove_from_tag_group:");

// Shared by the star row and its Undo. The scope comes as a QPointer because Undo may be pressed
// after the scope is gone, which then ends the call without a change.
QCoro::Task<void> setStarred(QPointer<AppScope> scope, QString tagId, bool starred, std::function<void()> onTagsChanged)
{
    if (!scope)
        co_return;
    TagOperations operations(*scope); // the call runs on it: it lives until the call ends
    auto starring = operations.toggleTagStarred(tagId, starred);
    co_await starring;
    if (onTagsChanged)
        onTagsChanged();
}

void refreshTagLists(AppScope &scope)
{
    // Covers the lists of tags, including those kept per group, but neither the groups themselves
    // nor the filter lists; deleting all tags invalidates those separately.
    TagsScope &tags = TagsScope::of(scope);
    tags.allTagsProvider()->invalidate();
    tags.starredTagsProvider()->invalidate();
    tags.sectionedTagsProvider()->invalidate();
    tags.uncategorizedTagsProvider()->invalidate();
    tags.tagsInGroupProvider().invalidateAll();
}

// A tag editor's (or a tag group editor's) window is the menu's; the language and the theme are
// the ones the view's QML engine was given.
template<class Editor>
typename Editor::Dependencies editorDependencies(const MenuContext &context)
{
    // Without a view, or with a view no QML engine owns, the localization and the theme are passed
    // as null.
    QQmlEngine *engine = context.view ? qmlEngine(context.view.data()) : nullptr;
    return {.scope = context.scope,
            .dialogs = context.dialogs,
            .toasts = context.toasts,
            .localization = engine ? quonta::providedToQml<Localization>(engine) : nullptr,
            .theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr};
}

} // namespace

bool TagBasicActions::supports(const QString &id)
{
    static const QSet<QString> ids{QStringLiteral("filter_tag"), QStringLiteral("edit_tag"), QStringLiteral("toggle_star"),
                                   QStringLiteral("remove_tag_from_asset"), QStringLiteral("delete_tag")};
    return ids.contains(id);
}

QCoro::Task<void> TagBasicActions::handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged)
{
    if (!context.scope)
        co_return;
    try {
        if (id == QLatin1String("filter_tag")) {
            NavigationScope::of(*context.scope).filterProvider()->filterByTag(tag.id);
        } else if (id == QLatin1String("toggle_star")) {
            // The wanted state is the opposite of the tag as the menu saw it, and it is kept for
            // the Undo. For an unstarred tag `starred` is true: the row stars it, the toast says
            // so, and Undo passes false.
            const bool starred = !tag.isStarred;
            auto starring = setStarred(context.scope, tag.id, starred, onTagsChanged);
            co_await starring;
            const AppLocalizations &texts = context.texts();
            SnackBarOptions options;
            QPointer<AppScope> scope = context.scope;
            // Everything is captured by value, since the toast outlives this coroutine. The task
            // is not awaited; it runs on by itself.
            options.onUndo = [scope, tagId = tag.id, starred, onTagsChanged] { setStarred(scope, tagId, !starred, onTagsChanged); };
            options.undoLabel = texts.detailsUndo();
            context.toast(starred ? texts.tagStarredDone() : texts.tagUnstarredDone(), std::move(options));
        } else if (id == QLatin1String("edit_tag")) {
            // Edited in the tags page's chosen group, else in the tag's first group.
            std::optional<QString> groupId = NavigationScope::of(*context.scope).tagViewStateProvider()->state().groupId();
            // With "a" chosen on the tags page, the tag is edited in "a" even if its own first
            // group is "b"; "b" is taken when nothing is chosen. With neither, the id stays empty.
            if (!groupId && !tag.groupIds.isEmpty())
                groupId = tag.groupIds.first();
            std::optional<TagGroup> group;
            // The editor needs the whole group, not just its id. If the groups have no value at
            // the moment the fallback list is empty, and the editor opens without a group.
            for (const TagGroup &g : TagsScope::of(*context.scope).tagGroupProvider()->peek().valueOr({}))
                if (groupId && g.id == *groupId)
                    group = g;
            auto editing = TagEditor::show(editorDependencies<TagEditor>(context), tag.id, group);
            co_await editing;
            // The editor's result is not looked at, so the callback runs whether or not anything
            // was changed.
            if (onTagsChanged)
                onTagsChanged();
        } else if (id == QLatin1String("delete_tag")) {
            const AppLocalizations &texts = context.texts();
            auto asking = confirmDestructive(context, texts.tagDeleteTitle(),
                                             fillMessage(texts.tagDeleteMessage(), {{QStringLiteral("name"), tag.name}}),
                                             texts.tagDeleteConfirm());
            // The question can stay open for long, so the scope is tested after the answer and
            // before it is dereferenced for the delete.
            if (!co_await asking || !context.scope)
                co_return;
            // Held in the coroutine's frame, so it outlives the awaited delete that runs on it.
            TagOperations operations(*context.scope);
            auto deleting = operations.deleteTag(tag.id);
            co_await deleting;
            context.toast(fillMessage(context.texts().tagDeletedDone(), {{QStringLiteral("name"), tag.name}}));
            if (onTagsChanged)
                onTagsChanged();
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

QCoro::Task<void> TagBasicActions::removeFromAsset(MenuContext context, Tag tag, QString assetId, std::function<void()> onTagsChanged)
{
    if (!context.scope || assetId.isEmpty())
        co_return;
    try {
        // The group key it was filed under, read before it goes; "General" when none holds it.
        QString group = QStringLiteral("General");
        auto reading = api::getAssetById(assetId);
        const std::optional<Asset> asset = co_await reading;
        // An asset that cannot be found leaves the group at "General". If the tag is filed under
        // several keys, the first one met is taken and the search stops.
        if (asset)
            for (const auto &[key, tags] : asset->groupedTags)
                if (std::any_of(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.id == tag.id; })) {
                    group = key;
                    break;
                }
        if (!context.scope)
            co_return;
        // Comes after the read above: once the tag is off the asset, its group key could no longer
        // be found there for the Undo.
        auto removing = AssetActions::removeTagFromAsset(*context.scope, assetId, tag.id);
        co_await removing;
        SnackBarOptions options;
        options.undoLabel = context.texts().detailsUndo();
        // The inner lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine's frame, while captures would stay in the temporary closure,
        // which is destroyed before the coroutine resumes.
        options.onUndo = [context, assetId, tagId = tag.id, group, onTagsChanged] {
            [](MenuContext context, QString assetId, QString tagId, QString group, std::function<void()> onTagsChanged) -> QCoro::Task<void> {
                // Nobody awaits the Undo, so an exception would reach no caller; it is caught and
                // toasted inside.
                try {
                    if (!context.scope)
                        co_return;
                    auto adding = AssetActions::addTagToAsset(*context.scope, assetId, tagId, group);
                    co_await adding;
                    // The scope may have gone while the tag was being added; the tag stays added,
                    // but there is then nothing left to refresh.
                    if (!context.scope)
                        co_return;
                    auto refreshing = AssetActions::refreshAsset(*context.scope, assetId);
                    co_await refreshing;
                    if (onTagsChanged)
                        onTagsChanged();
                } catch (const std::exception &e) {
                    toastFailure(context, e);
                }
            }(context, assetId, tagId, group, onTagsChanged);
        };
        context.toast(context.texts().tagRemovedFromAssetDone(), std::move(options));
        if (onTagsChanged)
            onTagsChanged();
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

bool TagRelationActions::supports(const QString &id)
{
    return id == QLatin1String("open_parent_tag_selector") || id.startsWith(kAddToGroup) || id.startsWith(kRemoveFromGroup);
}

QCoro::Task<void> TagRelationActions::handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged)
{
    // The parent selector's id passes `supports` but ends here, as it needs a position;
    // `pickParents` is the way to open it.
    if (!context.scope || !(id.startsWith(kAddToGroup) || id.startsWith(kRemoveFromGroup)))
        co_return;
    // Takes all that follows the first colon, so a group id that has colons itself stays whole:
    // "add_to_tag_group:a:b" gives "a:b".
    const QString groupId = id.section(u':', 1);
    TagGroupNotifier *groups = TagsScope::of(*context.scope).tagGroupProvider();
    // The notifier reports a refused change through its own state.
    auto changing = id.startsWith(kRemoveFromGroup) ? groups->removeTagFromGroup(tag.id, groupId) : groups->addTagToGroup(tag.id, groupId);
    co_await changing;
    if (!context.scope)
        co_return;
    // Reached after a refused change too, since the outcome is not returned here; the lists are
    // then simply read again.
    refreshTagLists(*context.scope);
    if (onTagsChanged)
        onTagsChanged();
}

void TagRelationActions::pickParents(MenuContext context, Tag tag, QPointF position, std::function<void()> onTagsChanged)
{
    if (!context.scope || !context.dialogs)
        return;
    // Shared by the picker's callbacks, so that each pick sees the result of those before it while
    // `tag` stays as it was. Starting from {A}, picking B adds it and gives {A, B}; picking B
    // again removes it and gives {A}.
    auto parents = std::make_shared<QSet<QString>>(tag.parentIds.cbegin(), tag.parentIds.cend());
    QQuickItem *overlay = context.dialogs->overlay();
    TagPickRequest request;
    request.anchor = position;
    // Without an overlay the size is a default QSizeF, which Qt counts as invalid, rather than a
    // read through null.
    request.window = overlay ? overlay->size() : QSizeF();
    request.view = context.view;
    request.isTagSelected = [parents](const Tag &t) { return parents->contains(t.id); };
    // The tag itself cannot be picked, which keeps it from becoming its own parent.
    request.isTagDisabled = [id = tag.id](const Tag &t) { return t.id == id; };
    request.onTagSelected = [context, parents, tagId = tag.id, onTagsChanged](const Tag &picked) {
        // As with the Undo above, the values go in as parameters so that they live in the
        // coroutine's frame; the picker's callback returns at the first suspension.
        [](MenuContext context, std::shared_ptr<QSet<QString>> parents, QString tagId, QString pickedId,
           std::function<void()> onTagsChanged) -> QCoro::Task<void> {
            if (!context.scope)
                co_return;
            try {
                TagEditorOperations operations(*context.scope);
                // Decided when the pick is made, from the shared set and not from the tag's
                // original parents.
                const bool isParent = parents->contains(pickedId);
                if (isParent) {
                    auto removing = operations.removeParentOnly(tagId, pickedId);
                    co_await removing;
                    // The set changes after the engine call has succeeded. If the call throws,
                    // this line is skipped and the picker's selection still matches what is
                    // stored.
                    parents->remove(pickedId);
                } else {
                    auto adding = operations.addParentOnly(tagId, pickedId);
                    co_await adding;
                    parents->insert(pickedId);
                }
            } catch (const std::exception &e) {
                toastFailure(context, e);
                // Nothing changed, so the lists are not invalidated and the callback is not run.
                co_return;
            }
            if (!context.scope)
                co_return;
            refreshTagLists(*context.scope);
            if (onTagsChanged)
                onTagsChanged();
        }(context, parents, tagId, picked.id, onTagsChanged);
    };
    TagPicker::open(context.dialogs, *context.scope, std::move(request));
}

QSet<QString> TagPageActions::pageActions()
{
    return {QStringLiteral("import_tags"), QStringLiteral("export_tags"), QStringLiteral("delete_all_tags")};
}

namespace {

// The engine's tags manifest, written whole where the user chooses; a cancelled save writes
// nothing. The file is replaced only once the whole text is on disk.
QCoro::Task<void> exportTags(MenuContext context)
{
    // The text is fetched before the user is asked for a place, so a failed export shows its error
    // without opening the save dialog first.
    QString text;
    try {
        auto exporting = api::exportTagsToQimport();
        text = co_await exporting;
    } catch (const std::exception &e) {
        toastFailure(context, e);
        co_return;
    }
    // The export may have outlasted the view; without it or the dialogs there is nowhere to ask
    // for a path.
    if (!context.mounted() || !context.dialogs)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), context.texts().tagMenuExportTags());
    properties.insert(QStringLiteral("fileName"), QStringLiteral("tags.qimport"));
    auto choosing = context.dialogs->choosePath(QStringLiteral("Quonta.App"), QStringLiteral("SaveFileDialog"), properties, false);
    const std::optional<QString> target = co_await choosing;
    if (!target || target->isEmpty())
        co_return;
    QSaveFile file(*target);
    const QByteArray bytes = text.toUtf8();
    // The steps run in order and stop at the first failure. The size is compared in UTF-8 bytes,
    // not characters: "é" is one QChar but two bytes. A short write counts as a failure, and
    // without a commit QSaveFile discards its temporary file and leaves an existing target as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        toastFailure(context, std::runtime_error(file.errorString().toStdString()));
        co_return;
    }
    context.toast(context.texts().tagsExportedDone());
}

} // namespace

QCoro::Task<void> TagPageActions::handlePageAction(MenuContext context, QString id)
{
    if (context.scope && id == QLatin1String("import_tags")) {
        // The import menu's manifest review, plain; not awaited.
        ImportScope::of(*context.scope).reviewManifest({});
        co_return;
    }
    if (context.scope && id == QLatin1String("export_tags")) {
        co_await exportTags(context);
        co_return;
    }
    // From here on the code deletes everything, so any other id has to stop at this test.
    if (!context.scope || id != QLatin1String("delete_all_tags"))
        co_return;
    const AppLocalizations &texts = context.texts();
    auto asking = confirmDestructive(context, texts.tagMenuRemoveAllTags(), texts.tagsRemoveAllMessage(), texts.tagMenuRemoveAllTags());
    if (!co_await asking || !context.scope)
        co_return;
    try {
        auto deleting = api::deleteAllTags();
        co_await deleting;
    } catch (const std::exception &e) {
        toastFailure(context, e);
        co_return;
    }
    // The tags are already deleted by now; a missing scope just means there are no lists to
    // refresh.
    if (!context.scope)
        co_return;
    refreshTagLists(*context.scope);
    // Groups and the main filters also depend on tags, and `refreshTagLists` does not cover them.
    TagsScope::of(*context.scope).tagGroupProvider()->invalidate();
    FilterListsScope::of(*context.scope).mainFiltersProvider()->invalidate();
    context.toast(context.texts().tagsRemovedAllDone());
}

QSet<QString> TagPageActions::groupActions() { return {QStringLiteral("edit_tag_group"), QStringLiteral("delete_tag_group")}; }

QCoro::Task<void> TagPageActions::handleGroupAction(MenuContext context, QString id, TagGroup group)
{
    if (!context.scope)
        co_return;
    if (id == QLatin1String("edit_tag_group")) {
        // Not awaited: this coroutine ends while the editor is open, and no callback or refresh
        // follows from here.
        TagGroupEditor::show(editorDependencies<TagGroupEditor>(context), group);
    } else if (id == QLatin1String("delete_tag_group")) {
        const AppLocalizations &texts = context.texts();
        auto asking = confirmDestructive(context, texts.tagMenuDeleteSuperTag(),
                                         fillMessage(texts.tagGroupDeleteMessage(), {{QStringLiteral("name"), group.name}}),
                                         texts.tagGroupDeleteConfirm());
        if (!co_await asking || !context.scope)
            co_return;
        TagGroupNotifier *groups = TagsScope::of(*context.scope).tagGroupProvider();
        // The call answers false on failure instead of throwing, so there is no try here; the
        // error text is read from the provider, and only while the scope still exists.
        auto deleting = groups->deleteGroup(group.id);
        // The notifier keeps the failure as its state; the user reads it here.
        if (!co_await deleting && context.scope)
            context.toast(fillMessage(context.texts().menuActionFailed(),
                                      {{QStringLiteral("error"), TagsScope::of(*context.scope).tagGroupProvider()->peek().errorMessage()}}));
    }
}

QSet<QString> MenuActions::tagActions(const QList<TagGroup> &groups)
{
    // The asset's own rows wait for their views; parents need the window's tag picker.
    QSet<QString> ids{QStringLiteral("filter_tag"), QStringLiteral("edit_tag"), QStringLiteral("toggle_star"), QStringLiteral("super_tag_toggle_submenu"),
                      QStringLiteral("delete_tag")};
    // Without a picker the id is left out, so the menu does not offer a row that could not open
    // anything.
    if (TagPicker::available())
        ids.insert(QStringLiteral("open_parent_tag_selector"));
    // Both directions are added for each group, whether or not the tag is in it. A group "g1"
    // gives "add_to_tag_group:g1" and "remove_from_tag_group:g1".
    for (const TagGroup &group : groups) {
        ids.insert(kAddToGroup + group.id);
        ids.insert(kRemoveFromGroup + group.id);
    }
    return ids;
}

QCoro::Task<void> MenuActions::handleTagAction(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged)
{
    // The two sets of ids do not overlap, so at most one handler runs; an id in neither ends
    // without an effect.
    if (TagBasicActions::supports(id))
        co_await TagBasicActions::handle(context, id, tag, onTagsChanged);
    else if (TagRelationActions::supports(id))
        co_await TagRelationActions::handle(context, id, tag, onTagsChanged);
}
