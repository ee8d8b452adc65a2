/*
 * Carries out edits to assets: text fields, rating, tags and folders. The writes go to the engine
 * through the api functions or the tag operations, and some methods also change the copies shown
 * in the grid and the details panel, either ahead of the write or after it. Several keep a
 * failure, have the shown state read again and then pass the same exception to the caller. The
 * coroutines take their ids and texts by value because these must survive a suspension, while the
 * AppScope is held by reference and has to outlive the running task.
 */
#include "core/services/asset_actions.h"

#include "core/settings/settings_scope.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/tags/write.h"
#include "core/folders/folder_with_count.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/grid/grid_state.h"
#include "core/grid/media_versions.h"
#include "core/selection/selection_providers.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/services/tag_operations.h"
#include "core/utils/asset_filter_ext.h"
#include "core/assets/assets_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_editing_scope.h"
#include "core/tags/tags_scope.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace {

void triggerSmartFolderRefresh(AppScope &scope)
{
    SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->trigger();
}

// Clearing a field sends no value rather than an empty string. Nothing is trimmed, so a single
// space still counts as text.
std::optional<QString> textOrNothing(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}


// A move the engine refused leaves the grid's copies (edited ahead of it) and the folders' counts
// to be read again before the failure goes on to the caller.
[[noreturn]] void rethrowAfterRereading(AppScope &scope, std::exception_ptr failure)
{
    GridScope::of(scope).assetGridProvider()->refreshAssets();
    FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
    // Needs a non-null failure, which is why callers test it first. The exception keeps its
    // original type, and both rereads have to be requested above because nothing runs after this.
    std::rethrow_exception(failure);
}

// A tree that has not loaded gives an empty list, so a lookup in it finds no folder instead of
// waiting.
QList<FolderWithCount> currentFolderTree(AppScope &scope)
{
    const auto &tree = FoldersScope::of(scope).foldersWithCountsProvider()->peek();
    return tree.hasValue() ? tree.value() : QList<FolderWithCount>();
}

// The asset's folders without `sourceId`, plus `target` when it is known and not there yet.
QList<Folder> movedFolders(const QList<Folder> &folders, const QString &sourceId, const std::optional<Folder> &target)
{
    QList<Folder> out;
    for (const Folder &f : folders)
        if (f.id != sourceId)
            out.append(f);
    // With folders A and B, source A and target C the result is B, C. If the asset is already in
    // C, the result holds C just once, and without a known target only A is taken away.
    if (target && std::none_of(out.begin(), out.end(), [&](const Folder &f) { return f.id == target->id; }))
        out.append(*target);
    return out;
}

} // namespace

std::optional<Folder> AssetActions::findFolderInTree(const QList<FolderWithCount> &nodes, const QString &folderId)
{
    const FolderWithCount *node = FolderWithCount::findInTree(nodes, folderId);
    if (!node)
        return std::nullopt;
    // The node is another type, so the fields are copied one by one; a field added to Folder keeps
    // its default here until it is copied too.
    Folder folder;
    folder.id = node->id;
    folder.name = node->name;
    folder.parentId = node->parentId;
    folder.icon = node->icon;
    folder.color = node->color;
    folder.description = node->description;
    folder.status = node->status;
    folder.isPinned = node->isPinned;
    folder.isLocked = node->isLocked;
    folder.defaultViewMode = node->defaultViewMode;
    folder.defaultSortMode = node->defaultSortMode;
    folder.sortOrder = node->sortOrder;
    // Both times are the moment of this call and not the folder's stored ones, so a Folder built
    // here must not be compared or sorted by age.
    folder.createdAt = folder.updatedAt = QDateTime::currentMSecsSinceEpoch();
    return folder;
}

// Goes by the record alone and does not open the file. Both conditions count: an unmanaged file
// with this ending gives false, and a managed PHOTO.QRX gives true because the path is lowercased
// first.
bool AssetActions::isAssetEncrypted(const Asset &asset)
{
    return asset.isManaged && asset.filePath.toLower().endsWith(QLatin1String(".qrx"));
}

// Reads the stored record and hands it to the places that show the asset. An asset the engine no
// longer returns leaves them all as they are, and a std::exception is logged and not passed on, so
// a caller can await this while it handles another error.
QCoro::Task<void> AssetActions::refreshAsset(AppScope &scope, QString assetId, bool invalidateCache)
{
    try {
        const std::optional<Asset> fetched = co_await api::getAssetById(assetId);
        if (!fetched)
            co_return;
        AssetsScope::of(scope).assetByIdProvider().invalidate(assetId);
        // Asked after the await, since the selection may have moved during the read. Selecting the
        // same id again does not mark the asset as opened.
        if (SelectionScope::of(scope).selectedAssetProvider()->isSelected(assetId))
            SelectionScope::of(scope).selectedAssetProvider()->selectAsset(*fetched);
        if (invalidateCache) {
            // The decoded images go first, so that a view reloading on the version triggers below
            // does not find the old one.
            GridScope::of(scope).clearDecodedImageCache();
            GridScope::of(scope).thumbnailVersionProvider()->trigger(assetId);
            GridScope::of(scope).colorVersionProvider()->trigger(assetId);
        }
        // Replaces the card's whole record and ignores the grid's copy. The lambda holds its own
        // copy of the fetched asset, so it does not depend on this coroutine's locals.
        GridScope::of(scope).assetGridProvider()->updateAsset(assetId, [asset = *fetched](const Asset &) { return asset; });
    } catch (const std::exception &e) {
        qCDebug(lcState).noquote() << "Failed to refresh asset " + assetId + ": " + errorText(e);
    }
}

// ---- text fields: the write alone; its change set brings the record to where it is shown and
// counts the smart folders again.

QCoro::Task<void> AssetActions::updateTitle(AppScope &, QString assetId, QString title)
{
    return api::updateAssetTitle({.assetId = assetId, .title = textOrNothing(title)});
}

QCoro::Task<void> AssetActions::updateDescription(AppScope &, QString assetId, QString description)
{
    // Unlike the title, notes, links and prompt, an empty description is sent as an empty string
    // and not as no value.
    return api::updateAssetDescription({.assetId = assetId, .description = description});
}

QCoro::Task<void> AssetActions::updateNotes(AppScope &, QString assetId, QString notes)
{
    return api::updateAssetNotes({.assetId = assetId, .notes = textOrNothing(notes)});
}

QCoro::Task<void> AssetActions::updateLinks(AppScope &, QString assetId, QString links)
{
    return api::updateAssetLinks({.assetId = assetId, .links = textOrNothing(links)});
}

QCoro::Task<void> AssetActions::updateAiPrompt(AppScope &, QString assetId, QString prompt)
{
    return api::updateAssetAiPrompt({.aiPrompt = textOrNothing(prompt), .assetId = assetId});
}

QCoro::Task<void> AssetActions::updateFilename(AppScope &scope, QString assetId, QString newName)
{
    // Cards that show titles make the name field edit the title.
    if (SettingsScope::of(scope).cardLabelMode() == CardLabelMode::title) {
        // No file rename is requested on this path, and an empty name clears the title because
        // updateTitle sends it as no value.
        co_await updateTitle(scope, assetId, newName);
        co_return;
    }
    co_await renameAssetFile(scope, assetId, newName);
}

QCoro::Task<void> AssetActions::renameAssetFile(AppScope &, QString assetId, QString newName)
{
    // The change set replaces the card and the details panel's record, and asks for the page
    // again only when the view is ordered by name.
    auto call = api::renameAssetFile({.assetId = assetId, .newName = newName});
    co_await call;
}

// ---- rating

QCoro::Task<void> AssetActions::updateRating(AppScope &scope, QString assetId, std::optional<quint8> rating)
{
    // C++ does not allow co_await inside a catch block, so the failure is stored there and handled
    // after it.
    std::exception_ptr failure;
    try {
        // The card shows the new rating before the engine has answered. Only the grid's copy is
        // edited ahead; the selected asset's record is not touched here.
        GridScope::of(scope).assetGridProvider()->updateAssetRating(assetId, rating);
        auto call = api::updateAssetRating({.assetId = assetId, .rating = rating});
        co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await refreshAsset(scope, assetId); // the card shows the stored rating again
        // The caller gets the error of the write, even if the reread failed as well, because
        // refreshAsset keeps its own std::exception failures to itself.
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AssetActions::updateRatingForAssets(AppScope &, QStringList assetIds, std::optional<quint8> rating)
{
    // One transaction for the whole selection; its change set updates the cards in place.
    auto call = api::setRatingForAssets({.assetIds = assetIds, .rating = rating});
    co_await call;
}

// ---- tags

QCoro::Task<void> AssetActions::addTagToAsset(AppScope &scope, QString assetId, QString tagId, QString group)
{
    co_await TagEditingScope::of(scope).tagOperationsProvider().addTagToAsset(assetId, tagId, group);
    // Runs after the write has finished, so that a refresh started by it can see the new tag. If
    // the write throws, this is not reached.
    triggerSmartFolderRefresh(scope);
}

QCoro::Task<void> AssetActions::addTagToAssets(AppScope &scope, QStringList assetIds, QString tagId)
{
    co_await TagEditingScope::of(scope).tagOperationsProvider().addTagToAssets(assetIds, tagId);
    triggerSmartFolderRefresh(scope);
}

QCoro::Task<void> AssetActions::removeTagFromAssets(AppScope &scope, QStringList assetIds, QString tagId)
{
    co_await TagEditingScope::of(scope).tagOperationsProvider().removeTagFromAssets(assetIds, tagId);
    triggerSmartFolderRefresh(scope);
}

QCoro::Task<void> AssetActions::removeTagFromAsset(AppScope &scope, QString assetId, QString tagId)
{
    co_await TagEditingScope::of(scope).tagOperationsProvider().removeTagFromAsset(assetId, tagId);
    auto *selected = SelectionScope::of(scope).selectedAssetProvider();
    // Tested after the write, so an asset selected in the meantime is not overwritten with the
    // tags of this one.
    if (selected->isSelected(assetId)) {
        // A copy, because selectAsset below replaces the record that state() refers to.
        const Asset asset = *selected->state();
        EngineMap<QString, QList<Tag>> groupedTags;
        for (const auto &[group, tags] : asset.groupedTags) {
            QList<Tag> kept;
            for (const Tag &t : tags)
                if (t.id != tagId)
                    kept.append(t);
            // A group left without tags is dropped. With t1 in group A and t1, t2 in group B,
            // removing t1 leaves only B with t2.
            if (!kept.isEmpty())
                groupedTags.insert(group, kept);
        }
        // The new groups are worked out from the selected asset's record, so the card is edited
        // here only when its asset is the selected one.
        GridScope::of(scope).assetGridProvider()->updateAssetTags(assetId, groupedTags);
        selected->selectAsset(asset.withGroupedTags(groupedTags));
    }
    triggerSmartFolderRefresh(scope);
}

QCoro::Task<void> AssetActions::addTagsToAssets(AppScope &scope, QStringList assetIds, QList<Tag> tags)
{
    if (assetIds.isEmpty() || tags.isEmpty())
        co_return;
    auto *grid = GridScope::of(scope).assetGridProvider();
    auto *selectedNotifier = SelectionScope::of(scope).selectedAssetProvider();
    // A copy and not a reference, because selectAsset replaces the notifier's record while the
    // loop still reads this one.
    const std::optional<Asset> selected = selectedNotifier->state();
    // Only the selected asset is edited ahead of the write; the other ids are skipped here and
    // just sent to the engine below. An id listed twice does no harm, since each pass starts from
    // the same copy and gives the same groups.
    for (const QString &assetId : assetIds) {
        if (!selected || selected->id != assetId)
            continue;
        // A new map with new lists, so the previous record stays as it was.
        EngineMap<QString, QList<Tag>> groupedTags;
        for (const auto &[group, list] : selected->groupedTags)
            groupedTags.insert(group, list);
        for (const Tag &tag : tags) {
            // A tag without groups is shown under the default group, and one with several groups
            // is shown under each of them.
            const QStringList keys = tag.groupIds.isEmpty() ? QStringList{kDefaultGroup} : tag.groupIds;
            for (const QString &key : keys) {
                if (!groupedTags.contains(key)) {
                    groupedTags.insert(key, QList<Tag>{tag});
                    continue;
                }
                QList<Tag> list = groupedTags.value(key);
                // Duplicates are judged by id within one group. If g1 already holds t1, adding t1
                // with groups g1 and g2 leaves g1 alone and creates g2 with t1.
                if (std::any_of(list.begin(), list.end(), [&](const Tag &t) { return t.id == tag.id; }))
                    continue;
                list.append(tag);
                // The list was taken out as a copy, so the longer one has to be put back under its
                // key.
                groupedTags.insert(key, list);
            }
        }
        selectedNotifier->selectAsset(selected->withGroupedTags(groupedTags));
        grid->updateAssetTags(assetId, groupedTags);
    }
    for (const Tag &tag : tags) {
        // One call for each tag, awaited before the next. If the second of three fails, the first
        // stays added, the third is not sent and the error goes to the caller.
        auto call = api::addTagToAssets(
            {.assetIds = assetIds, .group = tag.groupIds.isEmpty() ? kDefaultGroup : tag.groupIds.first(), .tagId = tag.id});
        co_await call;
    }
}

QCoro::Task<void> AssetActions::removeAllTagsFromAssets(AppScope &scope, QStringList assetIds)
{
    if (assetIds.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        // The write comes first here, so a refusal leaves cards and panel unedited. The edits
        // below it share the try block, so a failure in them also leads to the grid being read
        // again.
        co_await TagEditingScope::of(scope).tagOperationsProvider().removeAllTagsFromAssets(assetIds);
        auto *grid = GridScope::of(scope).assetGridProvider();
        auto *selectedNotifier = SelectionScope::of(scope).selectedAssetProvider();
        const std::optional<Asset> selected = selectedNotifier->state();
        for (const QString &id : assetIds) {
            // An empty map takes away all groups of the card, whichever tags it showed.
            grid->updateAssetTags(id, {});
            if (selected && selected->id == id)
                selectedNotifier->selectAsset(selected->withGroupedTags({}));
        }
        triggerSmartFolderRefresh(scope);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        GridScope::of(scope).assetGridProvider()->refreshAssets();
        std::rethrow_exception(failure);
    }
}

// ---- folders

QCoro::Task<void> AssetActions::addAssetsToFolder(AppScope &scope, QStringList assetIds, QString folderId)
{
    if (assetIds.isEmpty())
        co_return;
    auto call = api::addAssetsToFolder({.assetIds = assetIds, .folderId = folderId});
    co_await call;
    qCDebug(lcState) << "Added" << assetIds.size() << "assets to folder" << folderId;
    // A locked folder changes what the grid may show; its change set cannot say that.
    const auto folder = findFolderInTree(currentFolderTree(scope), folderId);
    // A folder that is not in the loaded tree counts as not locked, so the grid is then not
    // refreshed from here.
    if (folder && folder->isLocked)
        GridScope::of(scope).assetGridProvider()->refreshAfterFolderAssignment(true);
}

QCoro::Task<void> AssetActions::removeAssetFromFolder(AppScope &, QString assetId, QString folderId)
{
    auto call = api::removeAssetFromFolder({.assetId = assetId, .folderId = folderId});
    co_await call;
    qCDebug(lcState) << "Removed asset" << assetId << "from folder" << folderId;
}

QCoro::Task<void> AssetActions::removeAssetsFromFolder(AppScope &, QStringList assetIds, QString folderId)
{
    if (assetIds.isEmpty())
        co_return;
    // One engine transaction: a refusal leaves every asset in the folder.
    auto call = api::removeAssetsFromFolder({.assetIds = assetIds, .folderId = folderId});
    co_await call;
}

QCoro::Task<void> AssetActions::moveAssetsToFolder(AppScope &scope, QStringList assetIds, QString sourceFolderId,
                                                   QString targetFolderId)
{
    // With equal folders there is nothing to move, and movedFolders would only take the folder out
    // and put it back at the end of the list.
    if (assetIds.isEmpty() || sourceFolderId == targetFolderId)
        co_return;
    std::exception_ptr failure;
    try {
        // Looked up once, for all the assets. If the tree has not loaded, the copies only lose the
        // source folder, while the engine still receives the target's id.
        const auto target = findFolderInTree(currentFolderTree(scope), targetFolderId);
        auto *selectedNotifier = SelectionScope::of(scope).selectedAssetProvider();
        for (const QString &id : assetIds) {
            // The lambda refers to locals of this coroutine, so it relies on updateAsset running
            // it during the call.
            GridScope::of(scope).assetGridProvider()->updateAsset(id, [&](const Asset &a) {
                return a.withFolders(movedFolders(a.folders, sourceFolderId, target));
            });
            if (selectedNotifier->isSelected(id)) {
                const Asset selected = *selectedNotifier->state();
                // The panel keeps a record of its own, so the same change is worked out again from
                // that record. Selecting it also sets the contextual selection back to the asset.
                selectedNotifier->selectAsset(selected.withFolders(movedFolders(selected.folders, sourceFolderId, target)));
            }
        }
        // One engine transaction: a refusal leaves every asset where it was.
        auto move = api::moveAssetsBetweenFolders(
            {.assetIds = assetIds, .sourceFolderId = sourceFolderId, .targetFolderId = targetFolderId});
        co_await move;
    } catch (...) {
        // The copies were edited before the engine answered, so whatever was thrown has to lead to
        // the rereading below.
        failure = std::current_exception();
    }
    if (failure)
        rethrowAfterRereading(scope, failure);
}

QCoro::Task<void> AssetActions::moveAssetsToExclusiveFolder(AppScope &scope, QStringList assetIds, QString folderId)
{
    if (assetIds.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        // Without a source the engine takes each asset out of every other folder, in the same
        // transaction that puts it in this one.
        auto move = api::moveAssetsBetweenFolders(
            {.assetIds = assetIds, .sourceFolderId = std::nullopt, .targetFolderId = folderId});
        // No copies are edited ahead on this path, but a failure still goes through the same
        // rereading as the other move.
        co_await move;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAfterRereading(scope, failure);
}

void AssetActions::updateFolderNameAcrossUI(AppScope &scope, const QString &folderId, const QString &newName)
{
    GridScope::of(scope).assetGridProvider()->updateFolderName(folderId, newName);
    auto *selectedNotifier = SelectionScope::of(scope).selectedAssetProvider();
    const auto &selected = selectedNotifier->state();
    // Stops unless the selected asset is in the renamed folder. Selecting it again without need
    // would signal a change and replace the contextual selection, for example a spatial one, with
    // the plain asset.
    if (!selected || std::none_of(selected->folders.begin(), selected->folders.end(), [&](const Folder &f) { return f.id == folderId; }))
        return;
    QList<Folder> folders;
    for (const Folder &f : selected->folders)
        folders.append(f.id == folderId ? f.withName(newName) : f);
    // `selected` refers to the notifier's live record, so the new folder list is completed before
    // this call replaces that record.
    selectedNotifier->selectAsset(selected->withFolders(folders));
}

void AssetActions::handleFolderDeleted(AppScope &scope, const QString &folderId)
{
    FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
    // The recent folders follow the tree and resolve again with it.
    if (AssetFilterExt::folderId(NavigationScope::of(scope).filterProvider()->state()) == folderId) {
        // The deleted folder is the one on view, so the panel and the grid are emptied before the
        // filter moves on and none of its assets stay shown meanwhile.
        SelectionScope::of(scope).selectedAssetProvider()->clearSelection();
        GridScope::of(scope).assetGridProvider()->clearGrid();
        // An index above 0 means there is an earlier view to return to; at 0 there is none, so the
        // view falls back to all assets.
        if (NavigationScope::of(scope).filterHistoryProvider()->currentIndex() > 0)
            NavigationScope::of(scope).filterProvider()->goBack();
        else
            NavigationScope::of(scope).filterProvider()->showAll();
        // The grid has just been cleared, so there are no cards left to take the folder from.
        return;
    }
    // Another view is open, so its cards stay and only lose the deleted folder.
    GridScope::of(scope).assetGridProvider()->removeFolderFromAll(folderId);
    auto *selectedNotifier = SelectionScope::of(scope).selectedAssetProvider();
    const auto &selected = selectedNotifier->state();
    if (!selected || std::none_of(selected->folders.begin(), selected->folders.end(), [&](const Folder &f) { return f.id == folderId; }))
        return;
    // An asset in A and B keeps B when A is deleted, and one that was only in A stays selected
    // with an empty list.
    QList<Folder> folders;
    for (const Folder &f : selected->folders)
        if (f.id != folderId)
            folders.append(f);
    selectedNotifier->selectAsset(selected->withFolders(folders));
}
