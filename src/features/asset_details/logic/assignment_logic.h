// The rules of tag and folder assignment in the details panel, without a view: where the tag
// popup, the folder popup and the glass menu open, the tag popup's stable search order, its
// selection test, pick and Enter, the rows of its body, the folder popup's flattened tree and
// its move, and the chips the tags and folders sections show for one asset or a selection.
#pragma once

#include "engine_types_assets.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace assignment {

// ---- placement (window coordinates)

enum class TagPopupAlignment { left, right, center };
inline constexpr qreal kTagPopupWidth = 340;
inline constexpr qreal kTagPopupHeight = 520;
QPointF placeTagPopup(QPointF anchor, QSizeF window, TagPopupAlignment alignment);
QPointF placeFolderPopup(QPointF anchor, QSizeF window);
QPointF placeGlassMenu(QPointF position, QSizeF window, int itemCount);

// ---- a selection of several assets

enum class TagPresence { none, some, all };

struct BatchSelectionState {
    QStringList selectedAssetIds;
    QList<Asset> selectedAssets; // the loaded ones, in selection order
    // Tag id to presence, in first-seen order over the loaded assets.
    QList<std::pair<QString, TagPresence>> tagPresence;
    QHash<QString, Tag> tagsById;
    // The rating every loaded selected asset carries; none when they differ, when none is
    // rated, or when none is loaded. An unrated asset differs from a rated one.
    std::optional<quint8> commonRating;
    bool hasMixedRatings = false;

    // Every selected id, loaded or not.
    int count() const { return int(selectedAssetIds.size()); }
    // The first loaded selected asset, else the first selected id, else empty.
    QString anchorAssetId() const;
    TagPresence presenceOf(const QString &tagId) const;
    // The presence of every tag over the loaded assets.
    static BatchSelectionState fromAssets(QStringList selectedIds, QList<Asset> loaded);
};

// ---- the tag popup

// A result order that stays put while the results of one query reload: each query keeps the
// order in which its ids were first seen.
class StableSearchOrder {
public:
    QList<Tag> apply(const QString &query, const QList<Tag> &results);

private:
    struct Order {
        QStringList ids;
        QSet<QString> seen;
    };
    QHash<QString, Order> m_orders;
};

bool assetHasTag(const Asset &asset, const QString &tagId);

// What a pick acts on: the asset named by the popup's asset id (never another selected one),
// or a batch.
struct PickTarget {
    std::optional<Asset> asset;
    const BatchSelectionState *batch = nullptr;
};
bool tagSelected(const Tag &tag, const PickTarget &target);

enum class PickKind { nothing, addToAsset, removeFromAsset, addToAll, removeFromAll };
PickKind pickKind(const Tag &tag, const PickTarget &target);
// The group a picked tag is assigned under: the popup's group when it serves one group alone.
QString pickGroupKey(bool exclusiveGroup, const std::optional<QString> &initialGroupId);
// After a batch pick went through, the presence it leaves.
void applyBatchPick(BatchSelectionState &batch, const Tag &tag, PickKind kind);

// Enter and the search field's submit, one rule: a non-empty list picks its highlighted tag
// (nothing when the highlight lies past its end); an empty one creates a tag named by the text
// (a blank text does nothing). `known` is every tag of the library: a tag named like
// the text there is picked, never created twice.
struct SubmitAction {
    enum Kind { nothing, pick, create } kind = nothing;
    Tag tag;      // pick
    QString name; // create
};
SubmitAction submitAction(const QList<Tag> &visible, int highlight, const QString &text, const QList<Tag> &known);
int moveHighlight(int index, int step, int count);

// The body of the popup, as rows a list view shows one by one.
struct TagPopupRow {
    enum Kind { heading, section, chips, tile, createRow, emptySearch, empty };
    Kind kind = heading;
    QString key;   // section key; for chips and tiles the owning section's key
    QString title; // heading and section title; the query for createRow and emptySearch
    bool expanded = true;
    QList<Tag> tags; // chips: the run; tile: one tag
    bool operator==(const TagPopupRow &) const = default;
    QString rowKey() const;
};

struct TagPopupInput {
    QList<Tag> tags;
    QList<Tag> recentTags;
    QList<Tag> mostlyUsedTags;
    QList<Tag> starredTags;
    std::optional<QList<std::pair<QString, QList<Tag>>>> sectionedTags;
    QList<TagGroup> groups;
    QString searchQuery;
    bool gridView = true;
    std::optional<QString> selectedGroupId;
    std::function<bool(const QString &key)> isExpanded; // none: every section open
};
struct TagPopupTexts {
    QString recent, mostlyUsed, starred, uncategorized, groupFallback;
    // The shared sections' fixed titles (their keys) to the titles shown in the window's language.
    QHash<QString, QString> sectionTitles;
};
inline const QString kUncategorizedGroup = QStringLiteral("__uncategorized__");
QList<TagPopupRow> tagPopupRows(const TagPopupInput &input, const TagPopupTexts &texts);
// The 15 tags with the most assets, most first (ties by name).
QList<Tag> mostlyUsedTags(QList<Tag> all);
// The recent ids mapped to tags, newest first, at most 20, unknown ids dropped.
QList<Tag> recentTags(const QStringList &ids, const QList<Tag> &all);

// ---- the tags section

struct TagChipData {
    Tag tag;
    bool partial = false;
    bool operator==(const TagChipData &) const = default;
};
// Single mode walks the asset's groups in order (a tag under two groups shows twice); batch
// mode the presence map (none left out, some marked partial). Tags of excluded groups are left
// out; `all`, when not empty, gives every tag its current name and colour.
QList<TagChipData> collectTags(const std::optional<Asset> &asset, const BatchSelectionState *batch,
                               const QSet<QString> &excludedGroupIds, const QList<Tag> &all);

// ---- the folders section and the folder popup

struct FolderChipData {
    Folder folder;
    bool partial = false;
    bool operator==(const FolderChipData &) const = default;
};
QList<FolderChipData> collectFolders(const QList<Folder> &folders, const BatchSelectionState *batch,
                                     const QList<Folder> &tree);
// "Parent / Child"; the name alone when the tree does not hold the folder.
QString folderPath(const QList<Folder> &tree, const Folder &folder);
// The ids of the loaded selected assets that are in the folder.
QStringList assetsInFolder(const BatchSelectionState &batch, const QString &folderId);

struct FlatFolder {
    QString id;
    QString name;
    int level = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool operator==(const FlatFolder &) const = default;
};
template<class Node> QList<FlatFolder> flattenWithLevel(const QList<Node> &nodes, const QSet<QString> &expanded, int level = 0)
{
    QList<FlatFolder> out;
    for (const Node &n : nodes) {
        const bool open = expanded.contains(n.id);
        out.append({n.id, n.name, level, !n.children.isEmpty(), open});
        if (!n.children.isEmpty() && open)
            out.append(flattenWithLevel(n.children, expanded, level + 1));
    }
    return out;
}
// Every matching folder with all its descendants, ancestors that do not match left out, every
// listed parent drawn open. `search` is lower case.
template<class Node>
QList<FlatFolder> flattenAndFilter(const QList<Node> &nodes, const QString &search, bool ancestorMatched = false, int level = 0)
{
    QList<FlatFolder> out;
    for (const Node &n : nodes) {
        const bool matches = n.name.toLower().contains(search);
        const bool shown = matches || ancestorMatched;
        if (shown)
            out.append({n.id, n.name, level, !n.children.isEmpty(), true});
        out.append(flattenAndFilter(n.children, search, ancestorMatched || matches, shown ? level + 1 : level));
    }
    return out;
}
template<class Node> QStringList allFolderIds(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes) {
        out << n.id;
        out << allFolderIds(n.children);
    }
    return out;
}

// A pick in move mode.
struct MoveDecision {
    enum Kind { closeOnly, moveFromSource, exclusive } kind = closeOnly;
    QString sourceFolderId;
};
MoveDecision moveDecision(bool alreadyAssigned, const std::optional<QString> &filterFolderId, const QString &picked);

// ---- folder details

// "grid", "list", "gallery" or "default" for a stored view mode of any case.
QString viewModeKey(const std::optional<QString> &mode);

} // namespace assignment
