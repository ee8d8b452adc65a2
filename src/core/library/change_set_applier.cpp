/*
 * Brings the window's views in line with one set of library changes. Sets of a burst are first
 * folded together by merge; apply then counts itself as running and hands the set to applyNow.
 * That either lets applyMany reload the views or works through the set in order: removals, changed
 * assets, additions, then counts, tags and smart folders. Reading changed records suspends the
 * coroutine, so the applier may be gone afterwards and provider pointers are fetched again. The
 * applied signal comes last on both paths.
 */
#include "core/library/change_set_applier.h"

#include "api/assets/read.h"
#include "core/assets/assets_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/grid/media_versions.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcChangeSets, "quonta.changes")

namespace {

// Keeps first-seen order and drops repeats, also those within `ids`: [a, b] with [b, c, c] gives
// [a, b, c].
void appendNew(QList<QString> &into, const QList<QString> &ids)
{
    for (const QString &id : ids)
        if (!into.contains(id))
            into.append(id);
}

void invalidateTagLists(AppScope &scope)
{
    TagsScope::of(scope).allTagsProvider()->invalidate();
    TagsScope::of(scope).tagGroupProvider()->invalidate();
    TagsScope::of(scope).tagsInGroupProvider().invalidateAll();
    TagsScope::of(scope).uncategorizedTagsProvider()->invalidate();
}

} // namespace

ChangeSetApplier::ChangeSetApplier(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope) {}

// A flag once set stays set for the whole burst, so a single "many" set makes applyNow reload and
// pass over the merged lists.
void ChangeSetApplier::merge(LibraryChanges &into, const LibraryChanges &next)
{
    into.many = into.many || next.many;
    into.counts = into.counts || next.counts;
    for (const AssetChange &change : next.assets_changed) {
        // One entry per asset, with the union of its fields: [viewed] merged with [palette,
        // viewed] gives [viewed, palette]. applyNow therefore reads the record once, however many
        // writes touched it.
        auto it = std::find_if(into.assets_changed.begin(), into.assets_changed.end(),
                               [&](const AssetChange &c) { return c.asset_id == change.asset_id; });
        if (it == into.assets_changed.end()) {
            into.assets_changed.append(change);
            continue;
        }
        for (AssetField f : change.fields)
            if (!it->fields.contains(f))
                it->fields.append(f);
    }
    appendNew(into.assets_added, next.assets_added);
    appendNew(into.assets_removed, next.assets_removed);
    appendNew(into.folders_changed, next.folders_changed);
    appendNew(into.tags_changed, next.tags_changed);
    appendNew(into.tag_groups_changed, next.tag_groups_changed);
    appendNew(into.smart_folders_changed, next.smart_folders_changed);
}

void ChangeSetApplier::applyMany()
{
    qCDebug(lcChangeSets) << "Too much changed to follow: reading the library's views again";
    if (AssetGridNotifier *grid = GridScope::of(m_scope).assetGridProvider())
        grid->refreshAssets();
    FoldersScope::of(m_scope).foldersProvider()->invalidate();
    invalidateTagLists(m_scope);
    AssetsScope::of(m_scope).assetByIdProvider().invalidateAll();
    SmartFoldersScope::of(m_scope).smartFolderRefreshTriggerProvider()->trigger();
}

QCoro::Task<void> ChangeSetApplier::apply(LibraryChanges changes)
{
    QPointer<ChangeSetApplier> self(this);
    // A counter rather than a flag, because a second set can start while the first is suspended on
    // a read.
    ++m_applying;
    co_await applyNow(std::move(changes));
    // The applier may be destroyed during the await, so the member is touched only if it still
    // exists.
    if (self)
        --m_applying;
}

QCoro::Task<void> ChangeSetApplier::applyNow(LibraryChanges changes)
{
    QPointer<ChangeSetApplier> self(this);
    AppScope &scope = m_scope;
    if (changes.many) {
        applyMany();
        emit applied(changes);
        co_return;
    }
    AssetGridNotifier *grid = GridScope::of(scope).assetGridProvider();
    auto *selected = SelectionScope::of(scope).selectedAssetProvider();
    const QSet<QString> removed(changes.assets_removed.begin(), changes.assets_removed.end());
    if (grid && !changes.assets_removed.isEmpty())
        grid->removeAssetsFromGrid(changes.assets_removed);
    for (const QString &id : changes.assets_removed)
        AssetsScope::of(scope).assetByIdProvider().invalidate(id);

    // Changed assets: the records of those on screen (a card, the details panel) are read once.
    QHash<QString, QList<AssetField>> fields;
    QStringList shown;
    QSet<QString> shownFields; // assets with a change a rule or a view can read (not being opened alone)
    for (const AssetChange &change : changes.assets_changed) {
        // An asset both changed and removed counts as removed: its record is not read and its
        // pictures are not told to reload.
        if (removed.contains(change.asset_id))
            continue;
        // Kept even when the only field is `viewed`; the grid then learns of the change without a
        // fresh record.
        fields.insert(change.asset_id, change.fields);
        AssetsScope::of(scope).assetByIdProvider().invalidate(change.asset_id);
        // Being opened changes nothing a card or the panel shows.
        const bool seen = std::any_of(change.fields.begin(), change.fields.end(),
                                      [](AssetField f) { return f != AssetField::viewed; });
        if (seen)
            shownFields.insert(change.asset_id);
        // The selected asset is read even when the grid has not loaded it or there is no grid, as
        // the details panel still shows it.
        if (seen && ((grid && grid->loadedAsset(change.asset_id)) || selected->isSelected(change.asset_id)))
            shown << change.asset_id;
        if (change.fields.contains(AssetField::thumbnail) || change.fields.contains(AssetField::file))
            GridScope::of(scope).thumbnailVersionProvider()->trigger(change.asset_id);
        if (change.fields.contains(AssetField::palette))
            GridScope::of(scope).colorVersionProvider()->trigger(change.asset_id);
    }
    QList<Asset> fresh;
    QStringList unreadable; // shown, changed and no longer there to read (a folder locked over it)
    // A read that throws puts the asset in neither list: it stays in the grid and its changed
    // fields are still passed on, without a new record. Only an empty answer marks it unreadable.
    for (const QString &id : shown) {
        try {
            auto read = api::getAssetById(id);
            const std::optional<Asset> asset = co_await read;
            if (!self)
                co_return;
            if (asset)
                fresh << *asset;
            else
                unreadable << id;
        } catch (const std::exception &e) {
            qCDebug(lcChangeSets).noquote() << "Could not read a changed asset:" << errorText(e);
        }
    }
    // Both pointers were taken before the reads, during which other code could run, so they are
    // looked up again.
    grid = GridScope::of(scope).assetGridProvider();
    selected = SelectionScope::of(scope).selectedAssetProvider();
    if (grid && !unreadable.isEmpty())
        grid->removeAssetsFromGrid(unreadable);
    // Already taken out of the grid above, so they must not be announced to it as changed too.
    for (const QString &id : std::as_const(unreadable))
        fields.remove(id);
    if (grid && !fields.isEmpty())
        grid->applyChangedAssets(fresh, fields);
    for (const Asset &asset : fresh)
        selected->refreshSelected(asset);
    if (grid && !changes.assets_added.isEmpty())
        grid->applyImportedAssets(changes.assets_added);

    // Counts, the folder tree, tags and smart folders.
    if (!changes.folders_changed.isEmpty())
        FoldersScope::of(scope).foldersProvider()->refresh();
    // A change to tag groups alone rebuilds the tag lists below but leaves these counts as they
    // are.
    if (grid && (changes.counts || !changes.folders_changed.isEmpty() || !changes.tags_changed.isEmpty()))
        grid->refreshSidebarCounts();
    if (!changes.tags_changed.isEmpty() || !changes.tag_groups_changed.isEmpty())
        invalidateTagLists(scope);
    // Uses `shownFields`, not `fields`: a set in which assets were merely opened does not trigger
    // the smart folders.
    if (!changes.smart_folders_changed.isEmpty() || !shownFields.isEmpty() || !changes.assets_removed.isEmpty() ||
        !changes.assets_added.isEmpty())
        SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->trigger();
    emit applied(changes);
}
