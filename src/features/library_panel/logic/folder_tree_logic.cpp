#include "folder_tree_logic.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <functional>

namespace FolderTree {

QString normalizedLifecycle(const QString &key)
{
    static const QStringList known = {QStringLiteral("all"), QStringLiteral("active"), QStringLiteral("review"),
                                      QStringLiteral("archived")};
    return known.contains(key) ? key : QStringLiteral("all");
}

State State::copyWith(const Change &c) const
{
    State s = *this;
    if (c.expandedFolders)
        s.expandedFolders = *c.expandedFolders;
    s.editingFolderId = c.editingFolderId;
    if (c.isLoading)
        s.isLoading = *c.isLoading;
    s.error = c.error;
    if (c.sortKey)
        s.sortKey = *c.sortKey;
    if (c.initialExpansionApplied)
        s.initialExpansionApplied = *c.initialExpansionApplied;
    if (c.searchQuery)
        s.searchQuery = *c.searchQuery;
    if (c.lifecycleFilter)
        s.lifecycleFilter = *c.lifecycleFilter;
    return s;
}

QStringList toggled(const QStringList &expanded, const QString &id)
{
    QStringList out = expanded;
    if (!out.removeOne(id))
        out.append(id);
    return out;
}

QStringList initialExpansion(const QList<FolderWithCount> &roots, int maxDepth)
{
    QStringList out;
    std::function<void(const QList<FolderWithCount> &, int)> visit = [&](const QList<FolderWithCount> &list, int depth) {
        if (depth >= maxDepth)
            return;
        for (const FolderWithCount &f : list) {
            if (!out.contains(f.id))
                out.append(f.id);
            if (!f.children.isEmpty())
                visit(f.children, depth + 1);
        }
    };
    visit(roots, 0);
    return out;
}

namespace {

// The siblings' order as pointers into `folders`, so ordering a shared list copies no folder.
QList<const FolderWithCount *> sortedSiblings(const QList<FolderWithCount> &folders, const QString &sortKey)
{
    QList<const FolderWithCount *> order;
    order.reserve(folders.size());
    for (const FolderWithCount &f : folders)
        order.append(&f);
    auto sortBy = [&order](auto less) {
        std::stable_sort(order.begin(), order.end(), [&less](const FolderWithCount *a, const FolderWithCount *b) { return less(*a, *b); });
    };
    if (sortKey == QLatin1String("sort_alpha_desc"))
        sortBy([](const auto &a, const auto &b) { return b.name < a.name; });
    else if (sortKey == QLatin1String("sort_count_desc"))
        sortBy([](const auto &a, const auto &b) { return a.assetCount > b.assetCount; });
    else if (sortKey == QLatin1String("sort_count_asc"))
        sortBy([](const auto &a, const auto &b) { return a.assetCount < b.assetCount; });
    else if (sortKey == QLatin1String("sort_date_desc"))
        sortBy([](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    else
        sortBy([](const auto &a, const auto &b) { return a.name < b.name; });
    return order;
}

} // namespace

QList<FolderWithCount> sortFolders(QList<FolderWithCount> folders, const QString &sortKey)
{
    QList<FolderWithCount> out;
    out.reserve(folders.size());
    for (const FolderWithCount *f : sortedSiblings(folders, sortKey))
        out.append(*f);
    return out;
}

namespace {

struct Marks {
    bool selfSearch = false;
    bool descendantSearch = false;
    bool selfStatus = false;
    bool descendantStatus = false;
};

// One walk of the whole forest (hidden branches included) answers both descendant tests for
// every folder, so the flattening stays linear. The name is matched in place, with no lower-case
// copy of each name per keystroke. The marks are keyed by the folder's place in the forest the
// flattening walks, which hashes far cheaper than its id.
using MarkTable = QHash<const FolderWithCount *, Marks>;
Marks mark(const FolderWithCount &f, const QString &query, const QString &lowerQuery, const QHash<const QChar *, QString> *lowerNames,
           const QString &status, MarkTable &out)
{
    Marks m;
    if (!query.isEmpty()) {
        const auto known = lowerNames ? lowerNames->constFind(f.name.constData()) : QHash<const QChar *, QString>::const_iterator();
        m.selfSearch = lowerNames && known != lowerNames->cend() ? known->contains(lowerQuery)
                                                                  : f.name.contains(query, Qt::CaseInsensitive);
    }
    m.selfStatus = status == QLatin1String("all") || f.status == status;
    const bool byStatus = status != QLatin1String("all");
    for (const FolderWithCount &c : f.children) {
        const Marks cm = mark(c, query, lowerQuery, lowerNames, status, out);
        m.descendantSearch = m.descendantSearch || cm.selfSearch || cm.descendantSearch;
        if (byStatus)
            m.descendantStatus = m.descendantStatus || cm.selfStatus || cm.descendantStatus;
    }
    out.insert(&f, m);
    return m;
}

FolderWithCount withoutChildren(const FolderWithCount &f)
{
    FolderWithCount copy;
    copy.id = f.id;
    copy.name = f.name;
    copy.parentId = f.parentId;
    copy.icon = f.icon;
    copy.color = f.color;
    copy.description = f.description;
    copy.status = f.status;
    copy.isPinned = f.isPinned;
    copy.isLocked = f.isLocked;
    copy.securityLevel = f.securityLevel;
    copy.defaultViewMode = f.defaultViewMode;
    copy.defaultSortMode = f.defaultSortMode;
    copy.sortOrder = f.sortOrder;
    copy.createdAt = f.createdAt;
    copy.updatedAt = f.updatedAt;
    copy.assetCount = f.assetCount;
    copy.latestThumbnail = f.latestThumbnail;
    return copy;
}

} // namespace

QList<Item> flatten(const QList<FolderWithCount> &forest, const FlattenOptions &o)
{
    const QString q = o.searchQuery;
    const QString lowerQuery = q.toLower();
    const QString s = o.lifecycleFilter;
    MarkTable marks;
    marks.reserve(4096);
    const QSet<QString> expanded(o.expanded.cbegin(), o.expanded.cend());
    QList<Item> out;
    std::function<void(const FolderWithCount &, int, const QList<bool> &, const QList<std::optional<qint64>> &, bool, bool, bool)> add =
        [&](const FolderWithCount &f, int depth, const QList<bool> &lines, const QList<std::optional<qint64>> &colors, bool isLast,
            bool ancestorMatchedSearch, bool ancestorMatchedStatus) {
            if (o.hideLockedFolders && f.isLocked && !o.unlockedIds.contains(f.id))
                return;
            const Marks m = marks.value(&f);
            if (!q.isEmpty() && !m.selfSearch && !m.descendantSearch && !ancestorMatchedSearch)
                return;
            if (s != QLatin1String("all") && !m.selfStatus && !m.descendantStatus && !ancestorMatchedStatus)
                return;
            const bool open = expanded.contains(f.id) || (!q.isEmpty() && m.descendantSearch)
                || (s != QLatin1String("all") && m.descendantStatus);
            Item item;
            item.folder = withoutChildren(f);
            item.depth = depth;
            item.hasChildren = !f.children.isEmpty();
            item.isExpanded = open;
            item.ancestorLines = lines;
            item.ancestorColors = colors;
            item.isLast = isLast;
            out.append(item);
            if (f.children.isEmpty() || !open)
                return;
            const QList<const FolderWithCount *> children = sortedSiblings(f.children, o.sortKey);
            QList<bool> childLines = lines;
            childLines.append(!isLast);
            QList<std::optional<qint64>> childColors = colors;
            childColors.append(f.color);
            for (qsizetype i = 0; i < children.size(); ++i)
                add(*children.at(i), depth + 1, childLines, childColors, i == children.size() - 1,
                    ancestorMatchedSearch || m.selfSearch, ancestorMatchedStatus || (s != QLatin1String("all") && m.selfStatus));
        };
    // The few roots are copied once; below them siblings are ordered through pointers.
    QList<FolderWithCount> roots;
    for (const FolderWithCount &f : forest)
        if (!f.parentId || f.parentId->isEmpty())
            roots.append(f);
    roots = sortFolders(roots, o.sortKey);
    // Marked through the list walked below, so every folder's address is the one looked up.
    for (const FolderWithCount &f : std::as_const(roots))
        mark(f, q, lowerQuery, o.lowerNames, s, marks);
    for (qsizetype i = 0; i < roots.size(); ++i)
        add(roots.at(i), 0, {}, {}, i == roots.size() - 1, false, false);
    return out;
}

QHash<const QChar *, QString> lowerCaseNames(const QList<FolderWithCount> &forest)
{
    QHash<const QChar *, QString> out;
    std::function<void(const QList<FolderWithCount> &)> walk = [&](const QList<FolderWithCount> &list) {
        for (const FolderWithCount &f : list) {
            const QString lower = f.name.toLower();
            // A lower case of another length could match across letters the name does not hold
            // together: such a name is matched ignoring case instead.
            if (lower.size() == f.name.size())
                out.insert(f.name.constData(), lower);
            walk(f.children);
        }
    };
    walk(forest);
    return out;
}

QList<Run> highlightRuns(const QString &name, const QString &query)
{
    if (query.isEmpty())
        return {Run{name, false}};
    const QString lowerName = name.toLower();
    const QString lowerQuery = query.toLower();
    // A lower case of another length would put the runs beside the letters they stand for.
    if (lowerName.size() != name.size() || !lowerName.contains(lowerQuery))
        return {Run{name, false}};
    QList<Run> runs;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowerName.indexOf(lowerQuery, from);
        if (at < 0)
            break;
        if (at > from)
            runs.append(Run{name.mid(from, at - from), false});
        runs.append(Run{name.mid(at, lowerQuery.size()), true});
        from = at + lowerQuery.size();
    }
    if (from < name.size())
        runs.append(Run{name.mid(from), false});
    return runs;
}

QList<Destination> moveDestinations(const QList<FolderWithCount> &forest, const QString &movingId, const QString &lowerQuery)
{
    QList<Destination> out;
    std::function<void(const QList<FolderWithCount> &, int)> walk = [&](const QList<FolderWithCount> &list, int depth) {
        for (const FolderWithCount &f : list) {
            if (f.id != movingId && (lowerQuery.isEmpty() || f.name.toLower().contains(lowerQuery)))
                out.append(Destination{f.id, f.name, depth});
            walk(f.children, depth + 1);
        }
    };
    walk(forest, 0);
    return out;
}

std::optional<MoveRefusal> checkMove(const QList<FolderWithCount> &forest, const QString &folderId,
                                     const std::optional<QString> &newParentId)
{
    const FolderWithCount *folder = FolderWithCount::findInTree(forest, folderId);
    if (!folder)
        return MoveRefusal::folderNotLoaded;
    if (newParentId && (*newParentId == folderId || FolderWithCount::findInTree(folder->children, *newParentId)))
        return MoveRefusal::intoItself;
    return std::nullopt;
}

QStringList withRecentFolder(QStringList ids, const QString &id)
{
    ids.removeOne(id);
    ids.prepend(id);
    if (ids.size() > kMaxRecentFolders)
        ids = ids.mid(0, kMaxRecentFolders);
    return ids;
}

QStringList decodeRecentFolderIds(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &v : doc.array())
        out.append(v.isString() ? v.toString() : v.toVariant().toString());
    return out;
}

QString encodeRecentFolderIds(const QStringList &ids)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

QList<RecentFolder> resolveRecentFolders(const QList<FolderWithCount> &forest, const QStringList &ids)
{
    QHash<QString, RecentFolder> index;
    std::function<void(const QList<FolderWithCount> &, const QStringList &)> walk = [&](const QList<FolderWithCount> &list,
                                                                                         const QStringList &ancestors) {
        for (const FolderWithCount &f : list) {
            if (!index.contains(f.id))
                index.insert(f.id, RecentFolder{withoutChildren(f), ancestors.join(QStringLiteral(" > "))});
            QStringList below = ancestors;
            below.append(f.name);
            walk(f.children, below);
        }
    };
    walk(forest, {});
    QList<RecentFolder> out;
    for (const QString &id : ids)
        if (auto it = index.constFind(id); it != index.cend())
            out.append(*it);
    return out;
}

QStringList parseAssetIdsText(const QString &text)
{
    static const QString prefix = QStringLiteral("asset_ids:");
    if (!text.startsWith(prefix))
        return {};
    QStringList ids = text.mid(prefix.size()).split(QLatin1Char(','));
    ids.removeAll(QString());
    return ids;
}

QString assetIdsText(const QStringList &ids)
{
    return QStringLiteral("asset_ids:") + ids.join(QLatin1Char(','));
}

} // namespace FolderTree

namespace MainFilters {

bool isVisible(const AssetFilter &f, const LibraryPanelSettingsState &s)
{
    return f.visit([&](const AssetFilter_Uncategorized &) { return s.showUncategorizedFilter; },
                   [&](const AssetFilter_Untagged &) { return s.showUntaggedFilter; },
                   [&](const AssetFilter_RecentlyUsed &) { return s.showRecentFilter; },
                   [&](const AssetFilter_Recent &) { return s.showRecentFilter; },
                   [&](const AssetFilter_Random &) { return false; },
                   [&](const AssetFilter_Favorites &) { return s.showFavoritesFilter; },
                   [&](const AssetFilter_HighlyRated &) { return s.showHighlyRatedFilter; },
                   [&](const AssetFilter_Images &) { return s.showImagesFilter; },
                   [&](const AssetFilter_Videos &) { return s.showVideosFilter; },
                   [&](const AssetFilter_Audios &) { return s.showAudiosFilter; },
                   [&](const AssetFilter_Documents &) { return s.showDocumentsFilter; },
                   [&](const AssetFilter_Sources &) { return s.showSourcesFilter; },
                   [&](const AssetFilter_RawPhotos &) { return s.showRawPhotosFilter; },
                   [&](const AssetFilter_Fonts &) { return s.showFontsFilter; },
                   [&](const AssetFilter_Model3d &) { return s.showModel3dFilter; },
                   [&](const AssetFilter_Others &) { return s.showOthersFilter; },
                   [](const auto &) { return true; });
}

bool showsCount(const AssetFilter &f)
{
    return !f.is<AssetFilter_RecentlyUsed>() && !f.is<AssetFilter_Recent>() && !f.is<AssetFilter_Random>();
}

QString glyphName(const QString &iconName)
{
    static const QSet<QString> known = {
        QStringLiteral("image"), QStringLiteral("videocam"), QStringLiteral("audiotrack"), QStringLiteral("description"),
        QStringLiteral("layers"), QStringLiteral("camera"), QStringLiteral("type_specimen"), QStringLiteral("category"),
        QStringLiteral("grid_view"), QStringLiteral("folder_off"), QStringLiteral("label_off"), QStringLiteral("schedule"),
        QStringLiteral("shuffle"), QStringLiteral("local_offer"), QStringLiteral("delete"), QStringLiteral("folder"),
        QStringLiteral("star"), QStringLiteral("star_rate"), QStringLiteral("auto_awesome"), QStringLiteral("add_reaction"),
        QStringLiteral("3d_rotation"), QStringLiteral("favorite")};
    return known.contains(iconName) ? iconName : QStringLiteral("help_outline");
}

bool isSelected(const AssetFilter &current, const AssetFilter &row, bool tagGroupViewCurrent)
{
    return !tagGroupViewCurrent && current == row;
}

} // namespace MainFilters
