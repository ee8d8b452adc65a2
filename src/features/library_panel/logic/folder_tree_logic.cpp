/*
 * Turns a nested folder forest into the flat rows a sidebar draws, with the small rules around it
 * for moving, highlighting, dragging and remembering folders. PreparedForest sorts siblings and
 * lays the forest out as one array where a parent stands before its subtree; flattenRows decides
 * what shows by passes over that array, and flatten turns those rows into items that own their
 * data. Functions take values and return new ones; the one thing changed behind a const call is
 * the flag cache in PreparedForest. The array points at folders inside lists that PreparedForest
 * holds, so nodes must not be used after it is gone.
 */
#include "folder_tree_logic.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <functional>

namespace FolderTree {

// The match is exact, so "Active" or an empty key also becomes "all", the value flattenRows takes
// to mean no status filter.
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
    // Assigned with no test, unlike the fields around it: a Change that only sets isLoading still
    // clears this one, and a caller that wants to keep it must pass it again.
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
    // removeOne answers false when the id was absent, which is the case to append. It drops one
    // occurrence, so the list should hold each id once for a toggle to close the folder.
    if (!out.removeOne(id))
        out.append(id);
    return out;
}

QStringList initialExpansion(const QList<FolderWithCount> &roots, int maxDepth)
{
    QStringList out;
    std::function<void(const QList<FolderWithCount> &, int)> visit = [&](const QList<FolderWithCount> &list, int depth) {
        // Tested before the loop, so a maxDepth of zero or less gives an empty list, and the
        // recursion stops at the limit even when the forest goes deeper.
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

// The siblings' order as pointers, so ordering a shared list copies no folder.
QList<const FolderWithCount *> sortedSiblings(QList<const FolderWithCount *> order, const QString &sortKey)
{
    // Takes a comparison of two folders and applies it through the pointers. The descending orders
    // swap the operands instead of reversing the result, so ties stay in incoming order: counts 3,
    // 5, 3 become 5, first 3, second 3. Each comparison must stay strict, as std::stable_sort
    // requires; "<=" would break it.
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

// The pointers hold only while the list's storage stays in place: destroying the list, or changing
// it so that it detaches or reallocates, leaves them dangling.
QList<const FolderWithCount *> addresses(const QList<FolderWithCount> &folders)
{
    QList<const FolderWithCount *> out;
    out.reserve(folders.size());
    for (const FolderWithCount &f : folders)
        out.append(&f);
    return out;
}

} // namespace

QList<FolderWithCount> sortFolders(QList<FolderWithCount> folders, const QString &sortKey)
{
    QList<FolderWithCount> out;
    out.reserve(folders.size());
    // The pointers lead into the parameter, which lives until the return, and the result receives
    // copies, so nothing returned refers back to it.
    for (const FolderWithCount *f : sortedSiblings(addresses(std::as_const(folders)), sortKey))
        out.append(*f);
    return out;
}

PreparedForest::PreparedForest(const QList<FolderWithCount> &forest, const QString &sortKey) : m_forest(forest), m_sortKey(sortKey)
{
    // The few roots are copied once, in order; below them siblings are ordered through pointers
    // into the forest, which the copy it keeps holds in place.
    QList<FolderWithCount> roots;
    for (const FolderWithCount &f : std::as_const(m_forest))
        if (!f.parentId || f.parentId->isEmpty())
            roots.append(f);
    // Kept in a member because the nodes of the top level point into it; pointers into the local
    // list would dangle once the constructor ends.
    m_roots = sortFolders(roots, sortKey);
    m_index.reserve(4096);
    std::function<void(const QList<const FolderWithCount *> &, int, int)> lay = [&](const QList<const FolderWithCount *> &siblings,
                                                                                   int parent, int depth) {
        const QList<const FolderWithCount *> ordered = sortedSiblings(siblings, sortKey);
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            const FolderWithCount *f = ordered.at(i);
            // The position is taken before the append, so it is this node's own index and the
            // parent index handed to its children.
            const int at = int(m_nodes.size());
            Node node;
            node.folder = f;
            node.parent = parent;
            node.depth = depth;
            node.isLast = i == ordered.size() - 1;
            node.lowerName = f->name.toLower();
            node.folds = node.lowerName.size() == f->name.size();
            m_nodes.append(node);
            // insert replaces the value of a key already there, so the index has one position per
            // id and relies on ids being unique in the forest.
            m_index.insert(f->id, at);
            if (!f->children.isEmpty())
                lay(addresses(f->children), at, depth + 1);
            // The end is known only after the whole subtree is laid, and is written by index
            // because the appends in between may have moved the array. For A with children B and
            // C, followed by root D, positions are 0 to 3 and ends are 3, 2, 3 and 4.
            m_nodes[at].end = int(m_nodes.size());
        }
    };
    lay(addresses(std::as_const(m_roots)), -1, 0);
}

// Compares the address of the shared data, not the folders, so the cost does not grow with the
// forest. The copy held here keeps that storage alive, so its address cannot be reused by another
// list, and a holder that edits its list detaches to a new address.
bool PreparedForest::isFor(const QList<FolderWithCount> &forest, const QString &sortKey) const
{
    return m_forest.constData() == forest.constData() && m_forest.size() == forest.size() && m_sortKey == sortKey;
}

// Const for callers, yet it rewrites the cache, so calls from several threads need a lock. The
// returned reference shows the new answer after a call with other ids. The size test makes the
// first call fill the flags even for an empty id list, which would otherwise equal the empty list
// kept at the start.
const QList<bool> &PreparedForest::flagsOf(const QStringList &ids) const
{
    // An unchanged list shares its data with the one kept, which compares at once.
    if (m_flags.size() == m_nodes.size() && m_flaggedIds == ids)
        return m_flags;
    m_flaggedIds = ids;
    m_flags = QList<bool>(m_nodes.size(), false);
    // An id with no folder in this forest is passed over, so an expansion list may keep ids of
    // folders that are gone.
    for (const QString &id : ids)
        if (const auto it = m_index.constFind(id); it != m_index.cend())
            m_flags[*it] = true;
    return m_flags;
}

QList<FlatRow> flattenRows(const PreparedForest &forest, const FlattenOptions &o)
{
    const QList<PreparedForest::Node> &nodes = forest.nodes();
    const qsizetype n = nodes.size();
    const bool searching = !o.searchQuery.isEmpty();
    const bool byStatus = o.lifecycleFilter != QLatin1String("all");
    const QString lowerQuery = o.searchQuery.toLower();
    // Per node: matched itself, below it, or above it (along the shown ancestors).
    enum : quint8 {
        // Separate bits let one byte hold the search result and the status result side by side,
        // and each filter is judged on its own three bits.
        selfSearch = 1,
        belowSearch = 2,
        aboveSearch = 4,
        selfStatus = 8,
        belowStatus = 16,
        aboveStatus = 32,
    };
    QList<quint8> marks(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const PreparedForest::Node &node = nodes.at(i);
        if (searching && (node.folds ? node.lowerName.contains(lowerQuery) : node.folder->name.contains(o.searchQuery, Qt::CaseInsensitive)))
            marks[i] |= selfSearch;
        if (byStatus && node.folder->status == o.lifecycleFilter)
            marks[i] |= selfStatus;
    }
    // Children come after their parent: one backward pass carries every match up, hidden
    // branches included.
    for (qsizetype i = n - 1; i >= 0; --i) {
        const int parent = nodes.at(i).parent;
        if (parent < 0)
            continue;
        // The child's own "below" bit counts too, so a match climbs one level per step: in A > B >
        // C with a match on C, C marks B, and B then marks A.
        if (marks.at(i) & (selfSearch | belowSearch))
            marks[parent] |= belowSearch;
        if (marks.at(i) & (selfStatus | belowStatus))
            marks[parent] |= belowStatus;
    }
    const QList<bool> &expanded = forest.flagsOf(o.expanded);
    QList<FlatRow> out;
    // The step is chosen in the body: into the children, or past the subtree. Searching for C
    // where A holds B and C and D is a second root: A is open through its "below" bit, B is
    // skipped, C is shown and D is skipped.
    for (qsizetype i = 0; i < n;) {
        const PreparedForest::Node &node = nodes.at(i);
        const FolderWithCount &f = *node.folder;
        // The parent was handled earlier in this loop, so its "above" bit is final here. This pass
        // has to run forward for that reason, while the one before has to run backward.
        if (node.parent >= 0) {
            const quint8 up = marks.at(node.parent);
            if (up & (selfSearch | aboveSearch))
                marks[i] |= aboveSearch;
            if (up & (selfStatus | aboveStatus))
                marks[i] |= aboveStatus;
        }
        const quint8 m = marks.at(i);
        // The active filters must all let the folder through, but each may do so for its own
        // reason: the search by the folder's own name and the status by a folder below it, for
        // example.
        const bool hidden = (o.hideLockedFolders && f.isLocked && !o.unlockedIds.contains(f.id))
            || (searching && !(m & (selfSearch | belowSearch | aboveSearch)))
            || (byStatus && !(m & (selfStatus | belowStatus | aboveStatus)));
        if (hidden) {
            // Jumping over the subtree loses no match: a node that fails a filter has no match for
            // it in itself, above or below, so its descendants fail too. For a locked folder this
            // jump is what hides its contents.
            i = node.end;
            continue;
        }
        // Only a match below forces a folder open. One that matches by itself stays closed unless
        // the user expanded it, and its children then show through their "above" bit.
        const bool open = expanded.at(i) || (searching && (m & belowSearch)) || (byStatus && (m & belowStatus));
        out.append(FlatRow{int(i), open});
        i = open ? i + 1 : node.end;
    }
    return out;
}

namespace {

// Fields are copied one by one and children stays at its default. A field added to FolderWithCount
// must be added here as well, or rows and recent folders will carry its default value.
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
    const PreparedForest prepared(forest, o.sortKey);
    const QList<PreparedForest::Node> &nodes = prepared.nodes();
    QList<Item> out;
    for (const FlatRow &row : flattenRows(prepared, o)) {
        const PreparedForest::Node &node = nodes.at(row.node);
        Item item;
        item.folder = withoutChildren(*node.folder);
        item.depth = node.depth;
        // A leaf's end is the next position: a leaf at 5 ends at 6, while one child moves the end
        // to 7. This reads the whole forest, so it stays true when filters hide every child.
        item.hasChildren = node.end > row.node + 1;
        item.isExpanded = row.isExpanded;
        item.isLast = node.isLast;
        // A guide line per ancestor that has siblings after it, in its colour.
        item.ancestorLines.resize(node.depth);
        item.ancestorColors.resize(node.depth);
        // Each step up lowers the depth by one, so a row at depth 3 fills slots 2, 1 and 0, and
        // none is left at its default.
        for (int up = node.parent; up >= 0; up = nodes.at(up).parent) {
            const PreparedForest::Node &ancestor = nodes.at(up);
            item.ancestorLines[ancestor.depth] = !ancestor.isLast;
            item.ancestorColors[ancestor.depth] = ancestor.folder->color;
        }
        out.append(item);
    }
    return out;
}

QList<Run> highlightRuns(const QString &name, const QString &query)
{
    // Needed for the loop below as well: an empty query would be found at every position without
    // moving forward, and the loop would not end.
    if (query.isEmpty())
        return {Run{name, false}};
    const QString lowerName = name.toLower();
    const QString lowerQuery = query.toLower();
    // A lower case of another length would put the runs beside the letters they stand for.
    if (lowerName.size() != name.size() || !lowerName.contains(lowerQuery))
        return {Run{name, false}};
    QList<Run> runs;
    qsizetype from = 0;
    // The texts joined in order always give the name back. "Banana" with "an" finds 1 and then 3,
    // giving "B", "an" matched, "an" matched, "a"; touching matches stay separate runs with no
    // empty run between them.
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

// The caller lower-cases lowerQuery; a capital letter in it would match nothing.
QList<Destination> moveDestinations(const QList<FolderWithCount> &forest, const QString &movingId, const QString &lowerQuery)
{
    QList<Destination> out;
    std::function<void(const QList<FolderWithCount> &, int)> walk = [&](const QList<FolderWithCount> &list, int depth) {
        for (const FolderWithCount &f : list) {
            if (f.id != movingId && (lowerQuery.isEmpty() || f.name.toLower().contains(lowerQuery)))
                out.append(Destination{f.id, f.name, depth});
            // Walked even when the folder itself was left out, so a listed row can be deeper than
            // the row before it suggests. Folders below the moving one are listed too, and
            // checkMove is what refuses them.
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
    // Searching only the moved folder's subtree is enough to prevent a cycle. In A > B > C, moving
    // A under C is refused, while moving C under A passes.
    if (newParentId && (*newParentId == folderId || FolderWithCount::findInTree(folder->children, *newParentId)))
        return MoveRefusal::intoItself;
    return std::nullopt;
}

QStringList withRecentFolder(QStringList ids, const QString &id)
{
    // Removing comes before prepending, since the other order would delete the new first entry. It
    // also comes before the cut: choosing an id already among eight leaves eight, while a new one
    // makes nine and pushes out the last.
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
    // Entries that are not strings are converted, so a stored number 7 is read as "7".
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
            // When an id occurs twice, the first folder met depth first keeps its place and path.
            if (!index.contains(f.id))
                index.insert(f.id, RecentFolder{withoutChildren(f), ancestors.join(QStringLiteral(" > "))});
            // Each folder extends its own copy, so siblings do not see each other's names. For
            // Work > Trips > Rome, Rome gets "Work > Trips" and the root Work gets an empty path.
            QStringList below = ancestors;
            below.append(f.name);
            walk(f.children, below);
        }
    };
    walk(forest, {});
    QList<RecentFolder> out;
    // The result follows the order of the ids, not of the tree, and ids with no folder in the
    // forest are left out, so it can be shorter than the list given.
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
    // Splitting an empty text still gives one empty piece, so the bare prefix needs this to yield
    // no ids; "asset_ids:a,,b" gives a and b.
    ids.removeAll(QString());
    return ids;
}

// The ids are not escaped, so one holding a comma would come back from parseAssetIdsText as two.
// An empty list writes the bare prefix, which reads back as empty.
QString assetIdsText(const QStringList &ids)
{
    return QStringLiteral("asset_ids:") + ids.join(QLatin1Char(','));
}

} // namespace FolderTree

namespace MainFilters {

bool isVisible(const AssetFilter &f, const LibraryPanelSettingsState &s)
{
    // The last lambda takes whatever filter type has none of its own, because an exact parameter
    // type wins over the generic one. A new filter type is therefore listed until it gets a line
    // here. The two recent filters share one setting.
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
    // Names are compared exactly, case included, and an empty name falls to the help glyph. A new
    // engine icon has to be added here before it draws as itself.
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
