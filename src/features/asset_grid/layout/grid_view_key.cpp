/*
 * Builds the string that names a view and keeps one scroll offset per such string. When the key
 * changes, the old view's offset is saved, then the new one is restored or reset after a frame,
 * when its content can have been laid out. In between, scroll events are ignored if a restore is
 * pending; otherwise each one updates the stored offset and may ask for more pages. A set of keys
 * marked as user-scrolled decides whether an offset above 0 is worth saving.
 */
#include "grid_view_key.h"

#include "features/asset_grid/data/asset_grid_load_key.h"

#include <QPointer>
#include <algorithm>

QString sortFieldKey(const SortField &field)
{
    // The prefixes keep a custom property whose id equals a standard field's name from sharing
    // that field's key.
    if (const SortFieldCustom *custom = field.asCustom())
        return QStringLiteral("custom:") + custom->id;
    return QStringLiteral("standard:") + valueName(field.asStandard()->field);
}

QString assetGridViewKey(const AssetGridViewKeyInputs &in)
{
    if (in.smartFolderId)
        return QStringLiteral("smart:") + *in.smartFolderId;
    const QString sort = sortFieldKey(in.sortField) + u':' + (in.sortAscending ? QStringLiteral("true") : QStringLiteral("false"));
    if (in.tagGroupId)
        return QStringLiteral("tag-group:") + *in.tagGroupId + u':' + sort;
    return QStringLiteral("filter:") + in.filterLoadKey + u':' + sort;
}

QString assetGridViewKey(const AssetGridViewInputs &in)
{
    AssetGridLoadKeyInputs load;
    load.centerFilters = in.centerFilters;
    load.filter = in.filter;
    load.forceReshuffle = false; // a reshuffle shows the same view
    load.includeSubfolders = in.includeSubfolders;
    load.libraryPath = in.libraryPath;
    load.searchQuery = in.searchQuery;
    load.unlockGeneration = in.folderUnlockGeneration;
    return assetGridViewKey(AssetGridViewKeyInputs{.smartFolderId = in.smartFolderId,
                                                   .tagGroupId = in.tagGroupId,
                                                   .filterLoadKey = assetGridLoadKey(load),
                                                   .sortField = in.sortField,
                                                   .sortAscending = in.sortAscending});
}

GridScrollMemory::GridScrollMemory(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

std::optional<double> GridScrollMemory::rememberedOffset(const QString &key) const
{
    const auto it = m_scrollOffsets.constFind(key);
    return it == m_scrollOffsets.cend() ? std::nullopt : std::optional<double>(*it);
}

void GridScrollMemory::setRestoring(bool restoring)
{
    if (m_restoring == restoring)
        return;
    m_restoring = restoring;
    emit restoringChanged();
}

void GridScrollMemory::syncScrollKey(const QString &key)
{
    if (m_activeKey == key)
        return;
    // Saving must come before the active key changes, while the position still belongs to the view
    // being left.
    if (m_activeKey && m_deps.position())
        saveScrollOffset(*m_activeKey);
    const double saved = m_scrollOffsets.value(key, 0);
    m_activeKey = key;
    QPointer<GridScrollMemory> self(this);
    if (saved > 0) {
        setRestoring(true);
        m_deps.afterFrame([self, key, saved] {
            if (!self)
                return;
            // Another view may have become active during the wait, and this offset must not be
            // applied to it.
            if (self->m_activeKey == key)
                if (const auto position = self->m_deps.position())
                    self->m_deps.jumpTo(std::clamp(saved, 0.0, std::max(0.0, position->maxExtent)));
            // Cleared only after the jump, so that scroll events raised during the jump are still
            // ignored by the handlers.
            self->setRestoring(false);
        });
        return;
    }
    if (const auto position = m_deps.position(); position && position->offset > 0)
        m_deps.afterFrame([self] {
            if (self && self->m_deps.position())
                self->m_deps.jumpTo(0);
        });
}

void GridScrollMemory::saveScrollOffset(const QString &key)
{
    const auto position = m_deps.position();
    if (!position)
        return;
    // An unmarked view moved to 400 by the program keeps whatever was stored before. Reaching the
    // top is stored whoever caused it, and removes the mark, so the user has to scroll again
    // before an offset counts.
    if (position->offset > 0) {
        if (m_userScrolledKeys.contains(key))
            m_scrollOffsets[key] = position->offset;
    } else {
        m_scrollOffsets[key] = position->offset;
        m_userScrolledKeys.remove(key);
    }
}

void GridScrollMemory::handleScroll()
{
    if (!m_activeKey || m_restoring)
        return;
    const auto position = m_deps.position();
    if (!position)
        return;
    saveScrollOffset(*m_activeKey);
    // The comparison is strict: 1799 pixels left asks for a page, 1800 does not.
    if (position->extentAfter < kNextPageTriggerExtent)
        m_deps.loadMore();
    if (m_deps.loadPrevious)
        m_deps.loadPrevious(position->offset);
}

void GridScrollMemory::handleScrollNotification(ScrollCause cause, double offset, int depth)
{
    if (depth != 0 || m_restoring || !m_activeKey || cause == ScrollCause::other)
        return;
    if (offset > 0)
        m_userScrolledKeys.insert(*m_activeKey);
    else
        m_userScrolledKeys.remove(*m_activeKey);
    // The offset is written directly, without reading the position again, since the notification
    // already proves that the user caused it.
    m_scrollOffsets[*m_activeKey] = offset;
}

void GridScrollMemory::markActiveScrollAsUserDriven()
{
    if (m_activeKey)
        m_userScrolledKeys.insert(*m_activeKey);
    // This flag covers all views and is never reset here, so its signal is emitted once at most.
    if (!m_hasUserScrolled) {
        m_hasUserScrolled = true;
        emit hasUserScrolledChanged();
    }
}
