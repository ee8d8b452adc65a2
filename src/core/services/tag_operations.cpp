/*
 * Sends tag changes to the engine and then makes the scope's providers read again. TagOperations
 * refreshes as soon as a write has returned, while TagEditorOperations goes through
 * invalidateTagProviders, which waits first. The editor's methods ending in "Only" write without
 * refreshing and leave that to a later refreshTags. Both classes hold the scope by reference, so
 * it has to outlive them.
 */
#include "core/services/tag_operations.h"

#include "api/assets/read.h"
#include "api/tags/write.h"
#include "core/providers/app_scope.h"
#include "core/grid/grid_state.h"
#include "core/selection/selection_providers.h"
#include "core/tags/tag_providers.h"
#include "core/services/asset_actions.h"
#include "core/filters/filter_lists_scope.h"
#include "core/grid/grid_scope.h"
#include "core/selection/selection_scope.h"
#include "core/tags/tags_scope.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<void> TagOperations::refreshRelated(QString assetId)
{
    TagsScope::of(m_scope).tagCountsChanged();
    co_await AssetActions::refreshAsset(m_scope, assetId);
}

QCoro::Task<void> TagOperations::addTagToAsset(QString assetId, QString tagId, QString group)
{
    auto call = api::addTagToAssetWithGroup({.assetId = assetId, .group = group, .tagId = tagId});
    co_await call;
    co_await refreshRelated(assetId);
    // Recorded last, so a tagging that failed does not count as a use of the tag.
    TagsScope::of(m_scope).recentTagsProvider()->recordUsage(tagId);
}

QCoro::Task<void> TagOperations::addTagToAssets(QStringList assetIds, QString tagId)
{
    auto call = api::addTagToAssets({.assetIds = assetIds, .group = kBulkGroup, .tagId = tagId});
    co_await call;
    for (const QString &id : assetIds)
        co_await refreshRelated(id);
    // One use for the whole batch: tagging five assets refreshes five times but records the tag
    // once.
    TagsScope::of(m_scope).recentTagsProvider()->recordUsage(tagId);
}

QCoro::Task<void> TagOperations::removeTagFromAsset(QString assetId, QString tagId)
{
    auto call = api::removeTagFromAsset({.assetId = assetId, .tagId = tagId});
    co_await call;
    co_await refreshRelated(assetId);
}

QCoro::Task<void> TagOperations::removeTagFromAssets(QStringList assetIds, QString tagId)
{
    auto call = api::removeTagFromAssets({.assetIds = assetIds, .tagId = tagId});
    co_await call;
    for (const QString &id : assetIds)
        co_await refreshRelated(id);
}

QCoro::Task<void> TagOperations::removeAllTagsFromAssets(QStringList assetIds)
{
    co_await api::removeAllTagsFromAssets(assetIds);
    // Announced once for the batch, where refreshRelated would announce it again for each asset.
    TagsScope::of(m_scope).tagCountsChanged();
    for (const QString &id : assetIds)
        co_await AssetActions::refreshAsset(m_scope, id);
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
}

QCoro::Task<void> TagOperations::toggleTagStarred(QString tagId, bool isStarred)
{
    auto call = api::updateTagStarredStatus({.isStarred = isStarred, .tagId = tagId});
    co_await call;
    // The lists are invalidated before the selection is looked at, because the returns below would
    // otherwise skip them when nothing is selected or the asset lacks the tag.
    TagsScope::of(m_scope).tagSearchProvider().invalidateAll();
    TagsScope::of(m_scope).allTagsProvider()->invalidate();
    TagsScope::of(m_scope).starredTagsProvider()->invalidate();
    TagsScope::of(m_scope).sectionedTagsProvider()->invalidate();
    TagsScope::of(m_scope).uncategorizedTagsProvider()->invalidate();

    // The details panel shows the star on the selected asset's tags: re-read it when it has this tag.
    const auto &selected = SelectionScope::of(m_scope).selectedAssetProvider()->state();
    if (!selected)
        co_return;
    bool carries = false;
    for (const auto &[group, tags] : selected->groupedTags) {
        if (std::any_of(tags.begin(), tags.end(), [&](const Tag &t) { return t.id == tagId; })) {
            carries = true;
            break;
        }
    }
    if (!carries)
        co_return;
    try {
        const auto fresh = co_await api::getAssetById(selected->id);
        // Without an asset in the answer, the selection and the grid stay as they are.
        if (!fresh)
            co_return;
        SelectionScope::of(m_scope).selectedAssetProvider()->selectAsset(*fresh);
        // The updater ignores the grid's old entry and puts the same re-read asset in its place,
        // so card and details panel agree.
        GridScope::of(m_scope).assetGridProvider()->updateAsset(fresh->id, [fresh](const Asset &) { return *fresh; });
    } catch (const std::exception &) {
        // The star is already saved at this point, so a failed re-read clears the selection and is
        // not reported to the caller as a failed write.
        SelectionScope::of(m_scope).selectedAssetProvider()->reset();
    }
}

QCoro::Task<void> TagOperations::deleteTag(QString tagId)
{
    co_await api::deleteTag(tagId);
    TagsScope::of(m_scope).tagSearchProvider().invalidateAll();
    TagsScope::of(m_scope).allTagsProvider()->invalidate();
    TagsScope::of(m_scope).starredTagsProvider()->invalidate();
    TagsScope::of(m_scope).sectionedTagsProvider()->invalidate();
    TagsScope::of(m_scope).uncategorizedTagsProvider()->invalidate();
    // The change set names every asset that lost the tag: their cards and the details panel
    // follow, and the counts.
}

// ---- TagEditorOperations

QCoro::Task<void> TagEditorOperations::invalidateTagProviders()
{
    // Taken before the wait, since the scope may be destroyed during the delay and m_scope, a
    // plain reference, could not show it.
    QPointer<AppScope> scope(&m_scope);
    co_await QCoro::sleepFor(kRefreshDelay);
    if (!scope)
        co_return;
    TagsScope::of(m_scope).tagCountsChanged();
}

QCoro::Task<void> TagEditorOperations::updateBasicInfo(QString tagId, TagBasicInfo info)
{
    auto basicInfo = api::updateTagBasicInfo({.newColor = info.newColor,
                                              .newCoverAssetId = info.newCoverAssetId,
                                              .newDescription = info.newDescription,
                                              .newName = info.newName,
                                              .tagId = tagId});
    co_await basicInfo;
    // A second, separate write: if it throws, the basic fields are already saved but the refresh
    // is skipped.
    if (info.customData) {
        auto customData = api::updateTagCustomData({.customData = *info.customData, .tagId = tagId});
        co_await customData;
    }
    co_await invalidateTagProviders();
}

// Does not refresh, so a caller adding three aliases can finish with one refreshTags and wait 100
// ms once, not three times.
QCoro::Task<void> TagEditorOperations::addAliasOnly(QString tagId, QString alias)
{
    auto call = api::addAliasToTag({.alias = alias, .tagId = tagId});
    co_await call;
}

QCoro::Task<void> TagEditorOperations::removeAliasFromTag(QString tagId, QString alias)
{
    auto call = api::removeAliasFromTag({.alias = alias, .tagId = tagId});
    co_await call;
    // Unlike adding, removing an alias refreshes by itself, so the task ends only after the delay.
    co_await invalidateTagProviders();
}

QCoro::Task<void> TagEditorOperations::addParentOnly(QString tagId, QString parentId)
{
    // The edited tag is the child in this link; swapping the two ids would reverse the hierarchy.
    auto call = api::addParentToTag({.childId = tagId, .parentId = parentId});
    co_await call;
}

QCoro::Task<void> TagEditorOperations::removeParentOnly(QString tagId, QString parentId)
{
    auto call = api::removeParentFromTag({.childId = tagId, .parentId = parentId});
    co_await call;
}

QCoro::Task<void> TagEditorOperations::refreshTags()
{
    co_await invalidateTagProviders();
}
