// The folder tree's pure rules: the tree state and its copy rule, sibling order, the flat list of
// visible rows (search, lifecycle status, hidden locked folders), the search highlight, the move
// picker's destinations and the check a move must pass, the recent folders list, the text the
// app's own asset drags carry, and which built-in filters the sidebar lists.
#pragma once

#include "core/folders/folder_with_count.h"
#include "core/settings/library_panel_settings.h"
#include "engine_types_filters.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace FolderTree {

inline const QString kSortAlphaAsc = QStringLiteral("sort_alpha_asc");
inline const QString kRootDestination = QStringLiteral("__root__");
inline constexpr int kMaxRecentFolders = 8;

// "all", "active", "review" or "archived"; any other stored text reads as "all".
QString normalizedLifecycle(const QString &key);

struct State {
    QStringList expandedFolders; // in insertion order
    std::optional<QString> editingFolderId;
    bool isLoading = false;
    std::optional<QString> error;
    QString sortKey = kSortAlphaAsc;
    bool initialExpansionApplied = false;
    QString searchQuery;
    QString lifecycleFilter = QStringLiteral("all");

    // What a copy replaces. Every field not given keeps its value, except the rename field and
    // the error: they take what is given and are absent otherwise, so any change ends a rename.
    struct Change {
        std::optional<QStringList> expandedFolders;
        std::optional<QString> editingFolderId;
        std::optional<bool> isLoading;
        std::optional<QString> error;
        std::optional<QString> sortKey;
        std::optional<bool> initialExpansionApplied;
        std::optional<QString> searchQuery;
        std::optional<QString> lifecycleFilter;
    };
    State copyWith(const Change &change) const;
    bool operator==(const State &) const = default;
};

// Adds the id, or removes it when present.
QStringList toggled(const QStringList &expanded, const QString &id);
// The one-time expansion: every folder at a depth below `maxDepth` (roots are depth 0), so a
// depth of 3 opens the roots, their children and grandchildren; 0 opens nothing.
QStringList initialExpansion(const QList<FolderWithCount> &roots, int maxDepth);

// Siblings in the order of `sortKey`: names by UTF-16 code units (so "Z" before "a"), counts,
// "sort_date_desc" newest created first; any other key by name ascending. Equal keys keep the
// order they came in.
QList<FolderWithCount> sortFolders(QList<FolderWithCount> folders, const QString &sortKey);

struct Item {
    FolderWithCount folder; // without its children
    int depth = 0;
    bool hasChildren = false;
    bool isExpanded = false;
    QList<bool> ancestorLines;
    QList<std::optional<qint64>> ancestorColors;
    bool isLast = false;
    bool operator==(const Item &) const = default;
};

struct FlattenOptions {
    QStringList expanded;
    QString searchQuery;
    QString lifecycleFilter = QStringLiteral("all");
    QString sortKey = kSortAlphaAsc;
    bool hideLockedFolders = false;
    QSet<QString> unlockedIds;
};

// The forest laid out once as one array, depth first with siblings in the order of a sort key:
// each folder with its parent, where its subtree ends, its depth, whether it is the last of its
// siblings and its name lower-cased. A search keystroke then flattens with no hashing, no sort
// and no name folded again. It holds a copy of the forest, so the folders it points at stay.
class PreparedForest {
public:
    struct Node {
        const FolderWithCount *folder = nullptr;
        int parent = -1;
        int end = 0; // one past the last node of its subtree
        int depth = 0;
        bool isLast = false;
        // False when lower case changes the name's length: the name is then matched ignoring
        // case, as a lower case of another length could match across letters it does not hold
        // together.
        bool folds = true;
        QString lowerName;
    };

    PreparedForest() = default;
    PreparedForest(const QList<FolderWithCount> &forest, const QString &sortKey);
    // Made from this very list (not an equal copy) in this order.
    bool isFor(const QList<FolderWithCount> &forest, const QString &sortKey) const;
    const QList<Node> &nodes() const { return m_nodes; }
    // Per node, whether its id is in `ids`; the last answer is kept for the same list.
    const QList<bool> &flagsOf(const QStringList &ids) const;

private:
    QList<FolderWithCount> m_forest;
    QList<FolderWithCount> m_roots;
    QString m_sortKey;
    QList<Node> m_nodes;
    QHash<QString, int> m_index;
    mutable QStringList m_flaggedIds;
    mutable QList<bool> m_flags;
};

// A visible row of a prepared forest: its node and whether it shows its children.
struct FlatRow {
    int node = 0;
    bool isExpanded = false;
};
// The rows `flatten` lists, read off a prepared forest (its sort key, not the options').
QList<FlatRow> flattenRows(const PreparedForest &forest, const FlattenOptions &options);

// The visible rows, depth first: a search shows each match with its ancestors opened and what
// the user expanded below a match; the lifecycle filter works the same way by status. A locked
// folder not unlocked is left out with its whole subtree when hidden locked folders are on.
QList<Item> flatten(const QList<FolderWithCount> &forest, const FlattenOptions &options);

// The pieces of `name` for the search highlight: every occurrence of `query` (case ignored,
// left to right, no overlap) is a matched run in the name's own letters.
struct Run {
    QString text;
    bool matched = false;
    bool operator==(const Run &) const = default;
};
QList<Run> highlightRuns(const QString &name, const QString &query);

// The move picker's list: every folder depth first in the forest's order, without the one being
// moved (its children stay), kept when its lower-cased name holds `lowerQuery`.
struct Destination {
    QString id;
    QString name;
    int depth = 0;
    bool operator==(const Destination &) const = default;
};
QList<Destination> moveDestinations(const QList<FolderWithCount> &forest, const QString &movingId, const QString &lowerQuery);

// Why a move must not be sent: the folder is not in the loaded tree, or the new parent is the
// folder itself or below it. Nothing when the move may go (`newParentId` absent: the top level).
enum class MoveRefusal { folderNotLoaded, intoItself };
std::optional<MoveRefusal> checkMove(const QList<FolderWithCount> &forest, const QString &folderId,
                                     const std::optional<QString> &newParentId);

// The recent folders list after a choice: the id at the front, its first earlier place dropped,
// cut to eight.
QStringList withRecentFolder(QStringList ids, const QString &id);
// The stored JSON array as texts; anything else is an empty list.
QStringList decodeRecentFolderIds(const QString &stored);
QString encodeRecentFolderIds(const QStringList &ids);
struct RecentFolder {
    FolderWithCount folder; // without its children
    QString path;           // the ancestors' names from the top, joined by " > "
    bool operator==(const RecentFolder &) const = default;
};
QList<RecentFolder> resolveRecentFolders(const QList<FolderWithCount> &forest, const QStringList &ids);

// The ids an asset drag's text carries ("asset_ids:" and the ids joined by ","); empty pieces
// are dropped, pieces are not trimmed. Any other text carries none.
QStringList parseAssetIdsText(const QString &text);
QString assetIdsText(const QStringList &ids);

} // namespace FolderTree

namespace MainFilters {

// Whether the sidebar lists the entry: random never, trash always, the kinds with a setting by it.
bool isVisible(const AssetFilter &filter, const LibraryPanelSettingsState &settings);
// Recently viewed, recent and random show no count.
bool showsCount(const AssetFilter &filter);
// The Material glyph for the engine's icon name: the names the sidebar knows draw their own
// glyph, any other the help glyph.
QString glyphName(const QString &iconName);
// The row is lit when no tag group view is current and the filter is the row's own.
bool isSelected(const AssetFilter &current, const AssetFilter &row, bool tagGroupViewCurrent);

} // namespace MainFilters
