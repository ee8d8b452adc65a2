/*
 * Carries out asset context menu actions, named by string ids, for one asset or for a selection. A
 * single-asset action enters through handleAssetAction, which swaps in the grid's loaded copy and
 * passes the id to the first group that accepts it. A selection's action enters through
 * handleMultiAssetAction, which splits rating, favourite, reaction and thumbnail work from the
 * rest; the rest hands pasting tags and trashing back to the single-asset route. The handlers are
 * coroutines that call the engine, then update shared state such as the grid, clipboard or folder
 * counts, and mostly answer with a toast. The context's scope and dialogs can go away during an
 * await, so code that resumes must test them again before use.
 */
#include "asset_menu_actions.h"

#include "core/folders/folder_picker.h"
#include "widgets/file_problems.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/colors.h"
#include "api/init.h"
#include "api/thumbnail_ops.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/card_reaction_picker.h"
#include "features/asset_grid/asset_deletion.h"
#include "features/asset_grid/layout/grid_key_actions.h"
#include "batch_social_actions.h"
#include "batch_thumbnail_regeneration.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/app_settings/settings_repository.h"
#include "features/asset_import/import_queue.h"
#include "features/asset_import/import_scope.h"
#include "features/asset_graph/asset_graph_actions.h"
#include "features/asset_relationships/relationship_link_flow.h"
#include "features/batch_edit_dialogs/batch_rename_dialog.h"
#include "features/export_conversion/ui/export_flow.h"
#include "features/playback/frame_picker_dialog.h"
#include "localization/app_localizations.h"
#include "menu_definitions.h"
#include "widgets/qml_dialog.h"

#include <QClipboard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

namespace {

// Reads the live selection of the grid at the moment of the call, not the one from when the menu
// opened. Without a scope it is empty, so callers that pass it to idsForAction still have the
// clicked asset's id to go by.
QStringList gridSelection(const MenuContext &context)
{
    if (!context.scope)
        return {};
    return GridScope::of(*context.scope).gridSelectionProvider()->selectedIds();
}

QCoro::Task<QString> libraryFolder()
{
    auto read = api::getCurrentLibrary();
    co_return co_await read;
}

// An unmanaged asset carries its full path in filePath, so the library folder is asked for only
// when the asset is managed and its path has to be built from that folder. The asset is taken by
// value because the coroutine may suspend and outlive the caller's argument.
QCoro::Task<QString> assetPath(Asset asset)
{
    if (!asset.isManaged)
        co_return asset.filePath;
    const QString folder = co_await libraryFolder();
    co_return absoluteAssetPath(folder, asset);
}

// The assets of `ids`, read from the engine (ids it does not know are left out).
QCoro::Task<QList<Asset>> readAssets(QStringList ids)
{
    // Reads run one after the other, so the result keeps the order of the ids but can be shorter:
    // three ids with one unknown give two assets. Callers must not pair the two lists by index. An
    // engine error is not caught here and ends the whole read.
    QList<Asset> assets;
    for (const QString &id : ids) {
        auto read = api::getAssetById(id);
        if (std::optional<Asset> asset = co_await read)
            assets.append(std::move(*asset));
    }
    co_return assets;
}

// A file dialog of the kit for one file; nothing when cancelled.
QCoro::Task<std::optional<QString>> chooseFile(QPointer<DialogHost> dialogs, QString title, QStringList filters)
{
    // A dialog host that has gone gives the same answer as a cancelled dialog, so callers need to
    // handle only one empty case.
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("nameFilters"), filters);
    auto choose = dialogs->choosePath(QStringLiteral("Quonta.ContextMenu"), QStringLiteral("MenuFileDialog"), properties, false);
    co_return co_await choose;
}

// Every view of the asset's picture reads it again.
QCoro::Task<void> evictThumbnail(QPointer<AppScope> scope, QString assetId)
{
    if (!scope)
        co_return;
    auto refresh = AssetActions::refreshAsset(*scope, assetId, true);
    co_await refresh;
}

void refreshGrid(const MenuContext &context)
{
    if (context.scope)
        GridScope::of(*context.scope).assetGridProvider()->refreshAssets();
}

// Moves the asset in the engine, reads its new record and puts that into the grid. The result goes
// out through `moved`, which points into the caller's frame, so the caller has to await this task
// before that variable ends. It stays false when no record comes back or the scope has gone, and
// engine errors are thrown to the caller.
QCoro::Task<void> moveOneToManaged(QPointer<AppScope> scope, QString assetId, bool *moved)
{
    auto move = api::moveToManaged(assetId);
    co_await move;
    auto read = api::getAssetById(assetId);
    const std::optional<Asset> fresh = co_await read;
    if (!fresh || !scope)
        co_return;
    *moved = true;
    // The lambda holds its own copy of the fresh record and ignores the old one, so the grid's
    // entry is replaced as a whole rather than merged.
    GridScope::of(*scope).assetGridProvider()->updateAsset(assetId, [fresh](const Asset &) { return *fresh; });
    SelectedAsset *selected = SelectionScope::of(*scope).selectedAssetProvider();
    // The selected asset is a separate copy and would keep the old record. It is replaced only if
    // it is this very asset, because selectAsset would otherwise change what the user has
    // selected.
    if (selected->isSelected(assetId))
        selected->selectAsset(*fresh);
}

// Moving files changes the folder counts and the sidebar counts, which updateAsset on single
// entries does not cover. Kept apart from moveOneToManaged so that a batch refreshes them once at
// the end and not once per asset.
void afterManagedMove(const MenuContext &context)
{
    if (!context.scope)
        return;
    FoldersScope::of(*context.scope).foldersWithCountsProvider()->invalidate();
    GridScope::of(*context.scope).assetGridProvider()->refreshSidebarCounts();
}

// One asset's question names the selected assets; a selection's is the batch question.
QCoro::Task<void> deleteForever(MenuContext context, QStringList ids, bool batch)
{
    bool confirmed = false;
    if (batch) {
        auto ask = confirmBatchPermanentDelete(context.dialogs.data(), context.texts(), int(ids.size()));
        confirmed = co_await ask;
    } else {
        const AppLocalizations &texts = context.texts();
        auto ask = confirmDestructive(context, texts.menuDeleteForeverTitle(), texts.menuDeleteForeverMessage(), texts.menuDeleteForeverConfirm());
        confirmed = co_await ask;
    }
    // The question can stay open for long, and the window may close meanwhile. Nothing is erased
    // unless the answer was yes and the menu's view is still there.
    if (!confirmed || !context.mounted())
        co_return;
    auto erase = permanentlyDeleteFromGrid(*context.scope, ids);
    co_await erase;
    context.toast(context.texts().menuPermanentlyDeleted(ids.size()));
}

// Shared by the single and the batch restore, which differ only in their ids and message. The
// scope is used at once without a test, so callers must have checked it. Errors of the restore
// itself reach the caller's catch, while those of a later Undo are handled inside the Undo.
QCoro::Task<void> restoreWithUndo(MenuContext context, QStringList ids, QString message)
{
    auto restore = restoreFromTrash(*context.scope, ids);
    co_await restore;
    SnackBarOptions options;
    options.undoLabel = context.texts().assetsMovedToTrashUndo();
    options.onUndo = [context, ids] {
        // The inner lambda captures nothing and takes its data as parameters, because parameters
        // are copied into the coroutine's frame while captures live in the lambda object, which is
        // gone after the first suspension. The same form is used for the Undo of pasted tags.
        [](MenuContext context, QStringList ids) -> QCoro::Task<void> {
            // Nobody awaits this coroutine, so an error that left it would reach no one. It has to
            // be caught and shown here.
            try {
                auto trash = api::moveAssetsToTrash(ids);
                co_await trash;
                // The engine call comes first, so a failed Undo leaves the grid as it was. The
                // scope is tested only afterwards, since the assets go back to the trash even when
                // there is no grid left to update.
                if (context.scope) {
                    GridScope::of(*context.scope).assetGridProvider()->removeAssetsFromGrid(ids);
                    GridScope::of(*context.scope).assetGridProvider()->refreshSidebarCounts();
                }
            } catch (const std::exception &e) {
                toastFailure(context, e);
            }
        }(context, ids);
    };
    context.toast(message, std::move(options));
}

} // namespace

// ---- basic

bool AssetBasicActions::supports(const QString &id)
{
    // Must agree with the branches of handle. An id listed here without a branch is accepted and
    // then does nothing, and a branch whose id is missing here is not reached through
    // handleAssetAction. The other groups' sets follow the same rule.
    static const QSet<QString> ids{QStringLiteral("open_detail"), QStringLiteral("open_default"), QStringLiteral("open_location"),
                                   QStringLiteral("open_graph"), QStringLiteral("reaction"), QStringLiteral("move_to_managed"), QStringLiteral("rename"), QStringLiteral("trash"),
                                   QStringLiteral("restore"), QStringLiteral("delete_forever"), QStringLiteral("add_to_folders"),
                                   QStringLiteral("move_to_folders")};
    return ids.contains(id);
}

// The folder picker for `asset`, or for the selection `selectedIds` that holds it. The grid's
// pages carry no memberships: the ticks come from the asset's own record.
static QCoro::Task<void> openFolderPicker(MenuContext context, Asset asset, bool move, QStringList selectedIds)
{
    // Read before the picker opens, so the ticks are ready when it shows. If the engine no longer
    // knows the asset, the folders of the passed copy are used instead.
    auto reading = api::getAssetById(asset.id);
    const std::optional<Asset> record = co_await reading;
    if (!context.scope)
        co_return;
    // With an empty selectedIds the request is for this asset alone. With a selection, assetId is
    // the anchor whose folders supply the ticks, while selectedIds carries the whole run.
    FolderPickRequest request{.assetId = asset.id, .move = move, .view = context.view.data(), .selectedIds = std::move(selectedIds)};
    for (const Folder &folder : record ? record->folders : asset.folders)
        request.assignedIds.insert(folder.id);
    FolderPicker::open(context.dialogs, *context.scope, std::move(request));
}

// Runs one basic action. The parameters are by value because they must survive the awaits. An id
// that matches no branch falls through without effect, and an exception from a branch becomes a
// failure toast.
QCoro::Task<void> AssetBasicActions::handle(MenuContext context, QString id, Asset asset)
{
    // The branches below dereference the scope and call texts without testing them first, so both
    // have to be there before any of them starts.
    if (!context.scope || !context.texts)
        co_return;
    try {
        if (id == QLatin1String("open_detail")) {
            NavigationScope::of(*context.scope).filterHistoryProvider()->pushDetailView(asset.id);
        } else if (id == QLatin1String("open_graph")) {
            openAssetGraph(*context.scope, asset.id);
        } else if (id == QLatin1String("add_to_folders") || id == QLatin1String("move_to_folders")) {
            auto opening = openFolderPicker(context, asset, id == QLatin1String("move_to_folders"), {});
            co_await opening;
        } else if (id == QLatin1String("open_default") || id == QLatin1String("open_location")) {
            auto locate = assetPath(asset);
            const QString path = co_await locate;
            // For a file at /lib/a/b.png, open_default hands over /lib/a/b.png itself and
            // open_location hands over its folder, /lib/a.
            const QString target = id == QLatin1String("open_default") ? path : QFileInfo(path).absolutePath();
            context.open(QUrl::fromLocalFile(target));
        } else if (id == QLatin1String("reaction")) {
            if (context.dialogs) {
                auto pick = pickCardReaction(*context.scope, *context.dialogs, asset.id, context.view.data());
                co_await pick;
            }
        } else if (id == QLatin1String("move_to_managed")) {
            bool moved = false;
            auto move = moveOneToManaged(context.scope, asset.id, &moved);
            co_await move;
            if (moved)
                afterManagedMove(context);
            context.toast(context.texts().menuMovedToManaged());
        } else if (id == QLatin1String("rename")) {
            // Only marks the asset as the one being renamed; no engine call is made from here.
            AssetHoverScope::of(*context.scope).assetRenameIdProvider()->setAssetId(asset.id);
        } else if (id == QLatin1String("trash")) {
            // The ids are settled once, before any question is shown, so the log line and the
            // deletion speak of the same assets even if the selection changes while the user
            // decides.
            const QStringList ids = idsForAction(gridSelection(context), asset.id);
            qCInfo(lcMenus).noquote() << "MENU: Deleting assets with context:" << ids.join(u',');
            // The loaded assets are optional: a grid that has not loaded any yet gives an empty
            // list.
            QList<Asset> loaded = GridScope::of(*context.scope).assetGridProvider()->state().assets.value_or(QList<Asset>());
            // Only the Trash answers with a toast and Undo: a cancelled question, or assets
            // taken out of a folder or deleted for good, have nothing to restore.
            auto remove = deleteAssetsWithUndo(*context.scope, context.dialogs.data(), context.mounted() ? context.toasts.data() : nullptr,
                                               context.texts, ids, std::move(loaded));
            co_await remove;
        } else if (id == QLatin1String("restore")) {
            auto restore = restoreWithUndo(context, {asset.id}, context.texts().menuAssetRestored());
            co_await restore;
        } else if (id == QLatin1String("delete_forever")) {
            // The ids can cover the whole selection, yet the flag stays false: it picks the
            // wording of the question, not the number of assets erased.
            auto erase = deleteForever(context, idsForAction(gridSelection(context), asset.id), false);
            co_await erase;
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// ---- thumbnails

bool AssetThumbnailActions::supports(const QString &id)
{
    static const QSet<QString> ids{QStringLiteral("regenerate_thumbnail"), QStringLiteral("set_thumbnail_from_video_frame"),
                                   QStringLiteral("set_thumbnail_from_file"), QStringLiteral("reset_thumbnail_to_default"),
                                   QStringLiteral("reanalyze_colors")};
    return ids.contains(id);
}

QCoro::Task<void> AssetThumbnailActions::handle(MenuContext context, QString id, Asset asset)
{
    if (!context.scope || !context.texts)
        co_return;
    try {
        // The order matters. The new picture is made first and the colours after it, and only then
        // are the views told to read again; done earlier, they would pick up the old picture and
        // keep showing it.
        if (id == QLatin1String("regenerate_thumbnail")) {
            auto thumbnail = api::regenerateThumbnail(asset.id);
            co_await thumbnail;
            auto colors = api::regenerateAssetColors(asset.id);
            co_await colors;
            co_await evictThumbnail(context.scope, asset.id);
            refreshGrid(context);
            context.toast(context.texts().menuThumbnailRegenerated());
        } else if (id == QLatin1String("set_thumbnail_from_video_frame")) {
            FramePickerDialog::Dependencies deps;
            deps.dialogs = context.dialogs.data();
            deps.controller.scope = context.scope.data();
            // The picker reports itself and outlives the menu.
            FramePickerDialog::show(asset, std::move(deps));
        } else if (id == QLatin1String("set_thumbnail_from_file")) {
            auto choose = chooseFile(context.dialogs, context.texts().menuChooseThumbnail(),
                                     {QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)")});
            const std::optional<QString> path = co_await choose;
            // A cancelled dialog ends the action silently, before the engine or the grid is
            // touched.
            if (!path)
                co_return;
            auto set = api::setThumbnailFromFile({.assetId = asset.id, .imagePath = *path});
            co_await set;
            co_await evictThumbnail(context.scope, asset.id);
            refreshGrid(context);
            context.toast(context.texts().menuCustomThumbnailSet());
        } else if (id == QLatin1String("reset_thumbnail_to_default")) {
            auto reset = api::resetThumbnailToDefault(asset.id);
            co_await reset;
            co_await evictThumbnail(context.scope, asset.id);
            refreshGrid(context);
            context.toast(context.texts().menuThumbnailReset());
        } else if (id == QLatin1String("reanalyze_colors")) {
            auto colors = api::regenerateAssetColors(asset.id);
            co_await colors;
            co_await evictThumbnail(context.scope, asset.id);
            context.toast(context.texts().menuColorsReanalyzed());
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// ---- clipboard

bool AssetClipboardActions::supports(const QString &id)
{
    static const QSet<QString> ids{QStringLiteral("copy_asset_file"), QStringLiteral("copy_thumbnail"), QStringLiteral("copy_tags"),
                                   QStringLiteral("paste_tags"), QStringLiteral("copy_path")};
    return ids.contains(id);
}

// Puts a reference to the file on the clipboard, not its contents, so the file has to be still
// there when something is pasted.
void AssetClipboardActions::copyFileToClipboard(const QString &path)
{
    // Allocated without a parent because the clipboard takes ownership in setMimeData; it must not
    // be deleted or reused here.
    auto *data = new QMimeData;
    // The one line, encoded and without a line end; readers of URLs parse it from there.
    data->setData(QStringLiteral("text/uri-list"), fileReference(path));
    QGuiApplication::clipboard()->setMimeData(data);
}

namespace {

// Adds the tags of the in-app clipboard to the given assets and offers an Undo. The two empty
// cases have their own messages and return before any engine call. Errors pass to the catch in
// handle.
QCoro::Task<void> pasteTags(MenuContext context, QStringList ids)
{
    TagClipboard *clipboard = TagsScope::of(*context.scope).tagClipboardProvider();
    const QList<Tag> tags = clipboard->state();
    if (tags.isEmpty()) {
        context.toast(context.texts().menuNoTagsInClipboard());
        co_return;
    }
    if (ids.isEmpty()) {
        context.toast(context.texts().menuNoAssetsSelected());
        co_return;
    }
    // This read has to come before the paste, since afterwards it could not be told which tags the
    // assets had already. With tags A and B, an asset that has A and one that has none, the added
    // pairs are B for the first and both A and B for the second, so Undo leaves A on the first.
    auto before = readAssets(ids);
    const QList<Asset> assets = co_await before;
    const QList<std::pair<QString, QString>> added = tagPairsAdded(assets, tags);
    auto paste = AssetActions::addTagsToAssets(*context.scope, ids, tags);
    co_await paste;
    SnackBarOptions options;
    options.undoLabel = context.texts().assetsMovedToTrashUndo();
    // The Undo takes off what the paste put on, and nothing the assets already had.
    options.onUndo = [context, added] {
        [](MenuContext context, QList<std::pair<QString, QString>> added) -> QCoro::Task<void> {
            try {
                for (const auto &[assetId, tagId] : added) {
                    // Tested for every pair, because the scope can go away while the previous
                    // removal is awaited. A removal that fails ends the loop with a toast, and the
                    // pairs after it are not tried.
                    if (!context.scope)
                        co_return;
                    auto remove = AssetActions::removeTagFromAsset(*context.scope, assetId, tagId);
                    co_await remove;
                }
            } catch (const std::exception &e) {
                toastFailure(context, e);
            }
        }(context, added);
    };
    const AppLocalizations &texts = context.texts();
    // The message carries two counts, each with its own plural form, so the phrase for the assets
    // is built first and inserted into the one for the tags.
    context.toast(texts.menuTagsPasted(tags.size(), {{QStringLiteral("assets"), texts.menuTagsPastedAssets(ids.size())}}), std::move(options));
}

} // namespace

// Handles copying and pasting for one asset or, for tags, for the ids that idsForAction picks from
// the selection. Two clipboards are involved: files, paths and tag names go to the system's, while
// the tags themselves go to the tag clipboard that pasteTags reads.
QCoro::Task<void> AssetClipboardActions::handle(MenuContext context, QString id, Asset asset)
{
    if (!context.scope || !context.texts)
        co_return;
    try {
        if (id == QLatin1String("copy_asset_file")) {
            auto locate = assetPath(asset);
            const QString path = co_await locate;
            copyFileToClipboard(path);
            context.toast(context.texts().menuFileCopied());
        } else if (id == QLatin1String("copy_path")) {
            auto locate = assetPath(asset);
            const QString path = co_await locate;
            QGuiApplication::clipboard()->setText(path);
            context.toast(context.texts().menuPathCopied());
        } else if (id == QLatin1String("copy_thumbnail")) {
            const QString folder = co_await libraryFolder();
            QString candidate;
            if (asset.thumbnailPath && !asset.thumbnailPath->isEmpty()) {
                const QString stored = *asset.thumbnailPath;
                // A relative stored path counts from the library folder: with /lib and
                // thumbs/a.jpg the candidate is /lib/thumbs/a.jpg. An absolute one is taken as it
                // stands.
                candidate = QDir::isAbsolutePath(stored) ? stored : QDir(folder).filePath(stored);
                // A recorded thumbnail may no longer be on disk. Clearing the candidate lets the
                // search below go on to the cached previews.
                if (!QFileInfo::exists(candidate))
                    candidate.clear();
            }
            // Runs only while there is no candidate, and the first preview found wins, so a small
            // one is preferred to a large one. For the asset a1 in /lib the first try is
            // /lib/cache/previews/small/a1.jpg.
            for (const char *size : {"small", "medium", "large"}) {
                if (!candidate.isEmpty())
                    break;
                const QString preview = QDir(folder).filePath(QStringLiteral("cache/previews/%1/%2.jpg").arg(QLatin1String(size), asset.id));
                if (QFileInfo::exists(preview))
                    candidate = preview;
            }
            if (candidate.isEmpty()) {
                context.toast(context.texts().menuNoThumbnailToCopy());
                co_return;
            }
            copyFileToClipboard(candidate);
            context.toast(context.texts().menuFileCopied());
        } else if (id == QLatin1String("copy_tags")) {
            const QStringList ids = idsForAction(gridSelection(context), asset.id);
            // Read from the engine: the grid's pages carry tag names only, not the tags.
            auto read = readAssets(ids);
            const QList<Tag> tags = uniqueTags(co_await read);
            if (!context.scope)
                co_return;
            // Stored even when there are no tags, so copying from an untagged asset replaces the
            // earlier tags, and a paste after it answers that the clipboard has none.
            TagsScope::of(*context.scope).tagClipboardProvider()->setTags(tags);
            // The names are also offered as plain text for use in other programs, such as "red,
            // blue". Without tags the system clipboard keeps what it held.
            if (!tags.isEmpty()) {
                QStringList names;
                for (const Tag &tag : std::as_const(tags))
                    names.append(tag.name);
                QGuiApplication::clipboard()->setText(names.join(QStringLiteral(", ")));
            }
            context.toast(context.texts().menuTagsCopied(tags.size()));
        } else if (id == QLatin1String("paste_tags")) {
            auto paste = pasteTags(context, idsForAction(gridSelection(context), asset.id));
            co_await paste;
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// ---- relink

bool AssetRelinkActions::supports(const QString &id) { return id == QLatin1String("relink_disk") || id == QLatin1String("relink_download"); }

// Finds a new source for the asset, either a file the user picks or its first download link, and
// hands it to the import queue. The relinking is the queue's work, so no toast here says that it
// is done. Any id other than relink_disk takes the download branch.
QCoro::Task<void> AssetRelinkActions::handle(MenuContext context, QString id, Asset asset)
{
    if (!context.scope || !context.texts)
        co_return;
    try {
        std::optional<QString> source;
        bool isUrl = false;
        if (id == QLatin1String("relink_disk")) {
            auto choose = chooseFile(context.dialogs, context.texts().menuChooseRelinkFile(), {});
            source = co_await choose;
            if (!source)
                co_return;
        } else {
            // No links at all and links without a usable download get different messages, so the
            // user can tell whether a link is absent or merely of another kind.
            if (!asset.links || asset.links->isEmpty()) {
                context.toast(context.texts().menuNoDownloadLinks());
                co_return;
            }
            source = MenuDefinitions::firstDownloadLink(asset.links);
            if (!source) {
                context.toast(context.texts().menuNoDownloadLinksFound());
                co_return;
            }
            // Both kinds of source are plain strings, so this flag is what tells the queue to
            // treat the string as a URL and not as a local path.
            isUrl = true;
        }
        // Tested again because the file dialog may have been open for long before this point.
        if (!context.scope)
            co_return;
        // A queue that refuses the request gets its own message with the error filled in. Errors
        // from the dialog or the links go to the outer catch and its general toast.
        try {
            ImportScope::of(*context.scope).importQueueProvider()->queueRelink(asset.id, *source, isUrl);
        } catch (const std::exception &e) {
            context.toast(fillMessage(context.texts().menuRelinkQueueFailed(), {{QStringLiteral("error"), errorText(e)}}));
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// ---- several assets

bool MultiAssetMetadataActions::supports(const QString &id)
{
    // The prefix test below accepts every id that starts with multi_rating_, so the five star ids
    // need no entry here. It also lets through ids such as multi_rating_submenu, which handle
    // drops when it fails to read a number from them.
    static const QSet<QString> ids{QStringLiteral("multi_favorite_all"), QStringLiteral("multi_unfavorite_all"),
                                   QStringLiteral("multi_regenerate_thumbnails"), QStringLiteral("multi_reaction_picker"),
                                   QStringLiteral("multi_rating_none")};
    return ids.contains(id) || id.startsWith(QLatin1String("multi_rating_"));
}

namespace {

// The picker with the reactions every selected asset carries and those only some carry; a
// pick adds the reaction to all (removes it when all carry it), Clear removes every reaction.
QCoro::Task<void> pickSelectionReaction(MenuContext context, QStringList ids)
{
    // A QCoro task starts when it is created, so collecting them first lets the reads overlap
    // instead of waiting for one another.
    std::vector<QCoro::Task<AssetSocialMetadata>> reads;
    for (const QString &id : std::as_const(ids))
        reads.push_back(api::getAssetSocialMetadata(id));
    QHash<QString, int> carriers;
    QStringList order;
    std::exception_ptr failure;
    // Every read is awaited even after one has failed, so none is dropped half done. The first
    // error is kept and thrown once the loop is over, before the picker can show counts that lack
    // an asset.
    for (auto &read : reads) {
        try {
            const AssetSocialMetadata social = co_await read;
            for (const QString &r : social.reactions) {
                if (!carriers.contains(r))
                    order << r;
                carriers[r] += 1;
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!context.mounted() || !context.scope || !context.dialogs)
        co_return;
    QStringList selected;
    QStringList partial;
    // A reaction belongs to the whole selection only when its count equals the number of ids. With
    // three assets, one carried by three is selected and one carried by two is partial. The
    // separate order list keeps first-seen order, which the hash would lose.
    for (const QString &r : std::as_const(order))
        (carriers.value(r) == ids.size() ? selected : partial) << r;
    RecentReactions recent(AppSettingsScope::of(*context.scope).globalSettingsRepositoryProvider().preferences());
    auto showing = context.dialogs->show(QStringLiteral("Quonta.AssetGrid"), QStringLiteral("CardReactionPicker"),
                                         {{QStringLiteral("recent"), recent.values()},
                                          {QStringLiteral("selectedValues"), selected},
                                          {QStringLiteral("partialValues"), partial}});
    const QVariant answer = co_await showing;
    if (!context.scope)
        co_return;
    auto &actions = BatchSocialActions::of(*context.scope);
    // The type of the answer decides: a non-empty string is a picked reaction, a null pointer
    // value is Clear, and anything else leaves the assets alone. Testing only for an empty value
    // would mix up Clear with a dismissal.
    if (answer.typeId() == QMetaType::QString && !answer.toString().isEmpty()) {
        const QString emoji = answer.toString();
        recent.record(emoji);
        // A reaction that only some carry is not in the selected list, so picking it adds it to
        // all. Picking it again in a newly opened picker, when all carry it, removes it.
        auto change = selected.contains(emoji) ? actions.removeReactionForAssets(ids, emoji) : actions.addReactionForAssets(ids, emoji);
        co_await change;
    } else if (answer.typeId() == QMetaType::Nullptr) {
        // The picker's Clear; a dismissal (undefined) changes nothing.
        auto clear = actions.clearReactionsForAssets(ids);
        co_await clear;
    }
}

} // namespace

// Applies one change to the assets the menu resolved; unlike MultiAssetActions it gets no separate
// list of selected ids. An empty list ends it without a message.
QCoro::Task<void> MultiAssetMetadataActions::handle(MenuContext context, QString id, QList<Asset> assets)
{
    if (assets.isEmpty() || !context.scope || !context.texts)
        co_return;
    QStringList ids;
    for (const Asset &asset : std::as_const(assets))
        ids.append(asset.id);
    // Worked out before the try because the catch below also needs it to choose its message.
    const bool favorite = id == QLatin1String("multi_favorite_all") || id == QLatin1String("multi_unfavorite_all");
    try {
        if (favorite) {
            auto set = BatchSocialActions::of(*context.scope).setFavoriteForAssets(ids, id == QLatin1String("multi_favorite_all"));
            co_await set;
        } else if (id == QLatin1String("multi_regenerate_thumbnails")) {
            // Its progress shows in the window's strip.
            BatchThumbnailRegenerationController::of(*context.scope).start(assets);
        } else if (id == QLatin1String("multi_reaction_picker")) {
            auto pick = pickSelectionReaction(context, ids);
            co_await pick;
        } else {
            // Left empty it means no rating, which is what multi_rating_none asks for; that id
            // skips the parsing below.
            std::optional<quint8> rating;
            if (id != QLatin1String("multi_rating_none")) {
                bool ok = false;
                // The prefix multi_rating_ is 13 characters long, so multi_rating_4 leaves "4" and
                // gives 4. An id like multi_rating_submenu fails to parse, and a 0 or a 6 is out
                // of range; they return without changing a rating.
                const int n = id.mid(13).toInt(&ok);
                if (!ok || n < 1 || n > 5)
                    co_return;
                rating = quint8(n);
            }
            auto rate = AssetActions::updateRatingForAssets(*context.scope, ids, rating);
            co_await rate;
        }
    } catch (const std::exception &e) {
        // The details go only to the log. The user gets a fixed sentence for the kind of change,
        // not the error text that toastFailure is given in the other handlers.
        qCWarning(lcMenus).noquote() << "[BatchEditing] A selection's" << id << "failed:" << errorText(e);
        context.toast(favorite                                      ? context.texts().batchFavoriteUpdateFailed()
                      : id == QLatin1String("multi_reaction_picker") ? context.texts().batchReactionUpdateFailed()
                                                                     : context.texts().menuBatchUpdateFailed());
    }
}

namespace {

// The link flow reaches the window the way the menu's actions do.
RelationshipLinkFlow::Dependencies linkFlowOf(const MenuContext &context)
{
    // The two callbacks keep their own copies of the context, since the flow may call them after
    // the caller's reference is no longer valid.
    RelationshipLinkFlow::Dependencies deps;
    deps.scope = context.scope;
    deps.dialogs = context.dialogs;
    deps.mounted = [context] { return context.mounted(); };
    deps.toast = [context](const QString &message, SnackBarOptions options) { context.toast(message, std::move(options)); };
    deps.texts = context.texts;
    return deps;
}

// The middle of the window, where the selection's link menu opens.
QPointF windowCentre(const MenuContext &context)
{
    // The view may be gone, may not be a visual item or may not be in a window; the point is then
    // (0, 0). Otherwise a window of 1280 by 720 gives (640, 360), and dividing by 2.0 keeps the
    // half for odd sizes.
    const auto *item = context.view ? qobject_cast<QQuickItem *>(context.view.data()) : nullptr;
    if (item && item->window())
        return QPointF(item->window()->width() / 2.0, item->window()->height() / 2.0);
    return {};
}

} // namespace

// Works with two lists that can differ: `assets` are the records the menu resolved, `ids` is the
// whole selection when the caller passes it. Branches that need a property of an asset, such as
// isManaged, can look only at the records, while the others act on the ids.
QCoro::Task<void> MultiAssetActions::handle(MenuContext context, QString id, QList<Asset> assets, std::optional<QStringList> selectedIds)
{
    if (!context.scope || !context.texts)
        co_return;
    QStringList ids;
    // A given selection wins even when it is empty; the ids of the records are used only when none
    // was passed at all.
    if (selectedIds) {
        ids = *selectedIds;
    } else {
        for (const Asset &asset : std::as_const(assets))
            ids.append(asset.id);
    }
    try {
        if (id == QLatin1String("multi_link_to_another")) {
            auto linking = RelationshipLinkFlow::linkSelectionToOne(linkFlowOf(context), assets, ids, windowCentre(context));
            co_await linking;
        } else if (id == QLatin1String("multi_link_as_references")) {
            auto linking = RelationshipLinkFlow::linkSelectionAsReferences(linkFlowOf(context), ids);
            co_await linking;
        } else if (id == QLatin1String("multi_move_to_managed")) {
            // Assets that are already managed are left out, so they are neither moved again nor
            // counted in the report. If nothing remains, the action ends without a toast.
            QStringList unmanaged;
            for (const Asset &asset : std::as_const(assets))
                if (!asset.isManaged)
                    unmanaged.append(asset.id);
            if (unmanaged.isEmpty())
                co_return;
            auto moving = MenuActions::moveToManagedAndReport(context, unmanaged);
            co_await moving;
        } else if (id == QLatin1String("multi_add_to_folders") || id == QLatin1String("multi_move_to_folders")) {
            // The picker opens on the first selected asset the menu resolved, for the whole run.
            if (ids.isEmpty() || assets.isEmpty())
                co_return;
            // The records need not be in the order of the selection. With ids b, a and records a,
            // b the anchor starts as a and becomes b; if the first id has no record, the first
            // record stays.
            Asset anchor = assets.first();
            for (const Asset &asset : std::as_const(assets))
                if (asset.id == ids.first())
                    anchor = asset;
            auto opening = openFolderPicker(context, anchor, id == QLatin1String("multi_move_to_folders"), ids);
            co_await opening;
        } else if (id == QLatin1String("multi_rename_files")) {
            // The dialog's mounted test holds a guarded pointer to the view, which turns null when
            // the view is destroyed, so the test stays valid however long the dialog is open.
            QPointer<QObject> view = context.view;
            BatchDialogContext dialog{.scope = context.scope,
                                      .dialogs = context.dialogs,
                                      .texts = context.texts,
                                      .toast = [context](const QString &message) { context.toast(message); },
                                      .mounted = [view] { return !view.isNull(); }};
            auto renaming = showBatchRenameDialog(dialog, ids);
            co_await renaming;
        } else if (id == QLatin1String("paste_tags") || id == QLatin1String("trash")) {
            // The single-asset route works out its ids again from the grid's selection and this
            // first record, so `ids` is not passed on. Without a record there is nothing to start
            // from.
            if (!assets.isEmpty()) {
                auto route = MenuActions::handleAssetAction(context, id, assets.first());
                co_await route;
            }
        } else if (id == QLatin1String("export_pack")) {
            auto exporting = ExportService::exportAsQuontaPack(exportContext(context), ids);
            co_await exporting;
        } else if (id == QLatin1String("export_disk")) {
            auto exporting = ExportService::exportToDisk(exportContext(context), ids, assets);
            co_await exporting;
        } else if (id == QLatin1String("restore")) {
            auto restore = restoreWithUndo(context, ids, context.texts().menuAssetsRestored(ids.size()));
            co_await restore;
        } else if (id == QLatin1String("delete_forever")) {
            // The flag asks the batch question, which is given the number of assets.
            auto erase = deleteForever(context, ids, true);
            co_await erase;
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// ---- routing

const QSet<QString> &MenuActions::availableActions()
{
    // Built once, on the first call, and shared from then on. Submenu ids are listed beside the
    // actions they hold. A new action needs its id here as well as in the group that handles it.
    static const QSet<QString> ids = [] {
        QSet<QString> out{QStringLiteral("open_detail"), QStringLiteral("paste_to_library"), QStringLiteral("open_default"),
                          QStringLiteral("open_location"), QStringLiteral("reaction"),
                          QStringLiteral("move_to_managed"), QStringLiteral("rename"), QStringLiteral("trash"), QStringLiteral("restore"),
                          QStringLiteral("delete_forever"), QStringLiteral("thumbnail_submenu"), QStringLiteral("regenerate_thumbnail"),
                          QStringLiteral("set_thumbnail_from_video_frame"), QStringLiteral("set_thumbnail_from_file"),
                          QStringLiteral("reset_thumbnail_to_default"), QStringLiteral("reanalyze_colors"), QStringLiteral("copy_submenu"),
                          QStringLiteral("copy_asset_file"), QStringLiteral("copy_path"), QStringLiteral("copy_thumbnail"),
                          QStringLiteral("copy_tags"), QStringLiteral("paste_tags"), QStringLiteral("relink_submenu"),
                          QStringLiteral("relink_disk"), QStringLiteral("relink_download"), QStringLiteral("multi_move_to_managed"),
                          QStringLiteral("multi_rating_submenu"), QStringLiteral("multi_rating_none"), QStringLiteral("multi_favorite_submenu"),
                          QStringLiteral("multi_favorite_all"), QStringLiteral("multi_unfavorite_all"), QStringLiteral("multi_reaction_picker"),
                          QStringLiteral("multi_regenerate_thumbnails"), QStringLiteral("import_files"),
                          QStringLiteral("import_folder"), QStringLiteral("refresh_grid"), QStringLiteral("restore_all"),
                          QStringLiteral("wipe_trash"), QStringLiteral("export_submenu"), QStringLiteral("multi_export_submenu"),
                          QStringLiteral("export_pack"), QStringLiteral("export_disk"), QStringLiteral("clear_history"), QStringLiteral("link_menu"),
                          QStringLiteral("multi_link_to_another"), QStringLiteral("multi_link_as_references"),
                          QStringLiteral("multi_rename_files"), QStringLiteral("open_graph")};
        // The Link submenu's rows (the forward intents).
        for (const char *preset : {"reference", "version", "input", "output", "region", "clip", "archive"})
            out.insert(QStringLiteral("link_add_") + QLatin1String(preset));
        // Adds multi_rating_1 to multi_rating_5, the same range that
        // MultiAssetMetadataActions::handle accepts when it parses the number.
        for (int n = 1; n <= 5; ++n)
            out.insert(QStringLiteral("multi_rating_%1").arg(n));
        // The folder picker, when the program has one.
        if (FolderPicker::available())
            out << QStringLiteral("add_to_folders") << QStringLiteral("move_to_folders") << QStringLiteral("multi_add_to_folders")
                << QStringLiteral("multi_move_to_folders");
        return out;
    }();
    return ids;
}

// Moves the assets one by one and reports once at the end. A failure is noted and the loop goes
// on: with three assets and one refused, the toast speaks of two moved and offers the details of
// the third. With no refusals it is a plain count.
QCoro::Task<void> MenuActions::moveToManagedAndReport(MenuContext context, QStringList assetIds)
{
    int moved = 0;
    // Each asset that stayed where it was, with the code of why.
    QList<std::pair<QString, EngineErrorCode>> refused;
    for (const QString &assetId : std::as_const(assetIds)) {
        try {
            bool done = false;
            auto move = moveOneToManaged(context.scope, assetId, &done);
            co_await move;
            // An asset that came back without a fresh record adds to neither the count nor the
            // refusals, so the two need not add up to the number of ids.
            moved += done ? 1 : 0;
        } catch (const std::exception &e) {
            qCWarning(lcMenus).noquote() << "Failed to move asset" << assetId << ":" << errorText(e);
            refused.append({assetId, failureCode(e)});
        }
    }
    // Comes before the test for texts, because the counts have to be refreshed for the files
    // already moved even when no message can be shown.
    afterManagedMove(context);
    if (!context.texts)
        co_return;
    const AppLocalizations &texts = context.texts();
    if (refused.isEmpty()) {
        context.toast(texts.menuMultiMovedToManaged(moved));
        co_return;
    }
    // The user reads which files stayed and why: by their names, as the list shows files.
    FileProblems problems;
    for (const auto &[assetId, code] : std::as_const(refused)) {
        // The id stands in for the name until the record is read, and remains if the read fails or
        // finds nothing. A missing name is logged only, so it cannot keep the problem itself from
        // being reported.
        QString name = assetId;
        try {
            auto reading = api::getAssetById(assetId);
            if (const std::optional<Asset> asset = co_await reading)
                name = asset->filename;
        } catch (const std::exception &e) {
            qCWarning(lcMenus).noquote() << "The name of an asset that was not moved could not be read:" << errorText(e);
        }
        problems.failed.append({name, code});
    }
    const QString summary = fileProblemsSummary(texts, texts.menuMultiMovedToManaged(moved), problems);
    SnackBarOptions options;
    // Stays up for ten seconds to give the user time to read the summary and reach the button for
    // the details.
    options.duration = std::chrono::seconds(10);
    options.actionLabel = texts.fileProblemsDetails();
    // Runs when the user presses the button, long after this coroutine has ended, so it owns
    // copies of the summary and the problems and tests the dialogs and texts again.
    options.onAction = [context, summary, problems] {
        if (context.dialogs && context.texts)
            showFileProblems(context.dialogs, context.texts(), summary, problems);
    };
    context.toast(summary, std::move(options));
}


// Opens the choice of a link between the asset dropped on and the assets dropped. It only gathers
// and checks the records; choosing and linking belong to RelationshipLinkFlow.
QCoro::Task<void> MenuActions::linkDroppedAssets(MenuContext context, QString anchorId, QStringList ids, QPointF position)
{
    if (!context.scope || !context.texts)
        co_return;
    const RelationshipLinkFlow::Dependencies deps = linkFlowOf(context);
    if (ids.isEmpty()) {
        context.toast(context.texts().select(QStringLiteral("linkDropText"), QStringLiteral("noOthers")));
        co_return;
    }
    try {
        auto readingAnchor = api::getAssetById(anchorId);
        const std::optional<Asset> anchor = co_await readingAnchor;
        QList<Asset> dropped;
        for (const QString &id : std::as_const(ids)) {
            auto reading = api::getAssetById(id);
            const std::optional<Asset> asset = co_await reading;
            if (asset)
                dropped.append(*asset);
        }
        if (!context.mounted())
            co_return;
        // All or nothing: if the anchor is unknown, or three ids give only two records, no choice
        // is offered, so the user does not link fewer assets than were dropped.
        if (!anchor || dropped.size() != ids.size()) {
            context.toast(context.texts().select(QStringLiteral("linkDropText"), QStringLiteral("unresolved")));
            co_return;
        }
        auto choosing = RelationshipLinkFlow::chooseForDrop(deps, *anchor, dropped, position);
        co_await choosing;
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

// Routes a single asset's action. Link intents and exports are tested first, then the four groups
// in turn, and the first match takes it; an id that no one accepts does nothing. The groups catch
// their own errors, while the link and export branches have no catch here, so an exception from
// them reaches the caller.
QCoro::Task<void> MenuActions::handleAssetAction(MenuContext context, QString id, Asset asset)
{
    if (!context.scope)
        co_return;
    // The grid's copy may be newer than the one the menu was opened with.
    if (const auto &loaded = GridScope::of(*context.scope).assetGridProvider()->state().assets) {
        // Looks the asset up by id and replaces the local copy, which is why the parameter is by
        // value. An asset that is not among the loaded ones keeps the record the menu had.
        const auto found = std::find_if(loaded->cbegin(), loaded->cend(), [&](const Asset &a) { return a.id == asset.id; });
        if (found != loaded->cend())
            asset = *found;
    }
    if (const auto intent = RelationshipLinkIntent::fromAction(id)) {
        auto linking = RelationshipLinkFlow::open(linkFlowOf(context), asset, *intent);
        co_await linking;
    } else if (id == QLatin1String("export_pack")) {
        auto exporting = ExportService::exportAsQuontaPack(exportContext(context), QStringList{asset.id});
        co_await exporting;
    } else if (id == QLatin1String("export_disk")) {
        auto exporting = ExportService::exportToDisk(exportContext(context), QStringList{asset.id}, QList<Asset>{asset});
        co_await exporting;
    } else if (AssetBasicActions::supports(id))
        co_await AssetBasicActions::handle(context, id, asset);
    else if (AssetThumbnailActions::supports(id))
        co_await AssetThumbnailActions::handle(context, id, asset);
    else if (AssetClipboardActions::supports(id))
        co_await AssetClipboardActions::handle(context, id, asset);
    else if (AssetRelinkActions::supports(id))
        co_await AssetRelinkActions::handle(context, id, asset);
}

// Routes a selection's action by the id alone. The metadata group is asked first and gets only the
// records; everything else, including unknown ids, goes to MultiAssetActions together with the
// selected ids.
QCoro::Task<void> MenuActions::handleMultiAssetAction(MenuContext context, QString id, QList<Asset> assets,
                                                      std::optional<QStringList> selectedIds)
{
    if (MultiAssetMetadataActions::supports(id))
        co_await MultiAssetMetadataActions::handle(context, id, assets);
    else
        co_await MultiAssetActions::handle(context, id, assets, selectedIds);
}
