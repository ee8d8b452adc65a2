/*
 * Turns the folder forest and the tree's view state into the flat rows of the folders section. The
 * header comes first, then either one placeholder row or the search field, the optional chips and
 * progress rows and the folders that pass the filters. What depends on a folder and its place
 * alone is made once per layout and kept by node index, so the kept rows must be replaced together
 * with the layout. Count, selection, expansion and search matches are set on a copy at each call.
 */
#include "folder_section_rows.h"

#include "core/utils/asset_filter_ext.h"
#include "core/utils/user_errors.h"
#include "localization/app_localizations.h"

#include <QColor>

namespace {

// What a folder's row shows that follows only the folder and its place in the tree.
LibraryPanelRow folderRow(const QList<FolderTree::PreparedForest::Node> &nodes, int at)
{
    const FolderTree::PreparedForest::Node &node = nodes.at(at);
    const FolderWithCount &folder = *node.folder;
    LibraryPanelRow row;
    row.kind = QStringLiteral("folder");
    row.key = QStringLiteral("folder:") + folder.id;
    row.folderId = folder.id;
    row.label = folder.name;
    row.depth = node.depth;
    // The subtree ends just before index end: a node at 4 with end 5 is a leaf, with end 7 it has
    // descendants at 5 and 6.
    row.hasChildren = node.end > at + 1;
    row.isLast = node.isLast;
    // Per ancestor from the top: a guide line while it has siblings below, in its colour at 40 %.
    QList<const FolderTree::PreparedForest::Node *> ancestors(node.depth, nullptr);
    // Climbs the parent links until the negative index above a root and files each ancestor under
    // its own depth, so the list reads from the top down. For a node at depth 2 this fills slots 0
    // and 1; the next loop dereferences them all, so a node's depth must equal its number of
    // ancestors.
    for (int up = node.parent; up >= 0; up = nodes.at(up).parent)
        ancestors[nodes.at(up).depth] = &nodes.at(up);
    for (const FolderTree::PreparedForest::Node *ancestor : std::as_const(ancestors)) {
        row.ancestorLines.append(!ancestor->isLast);
        const std::optional<qint64> &color = ancestor->folder->color;
        // An ancestor without a colour gets an invalid QColor and later an empty string, which
        // keeps this list as long as ancestorLines. The 40 % replaces the stored alpha: 0xFFFF0000
        // becomes "#66ff0000".
        QColor tone = color ? QColor::fromRgba(QRgb(quint32(*color))) : QColor();
        if (tone.isValid())
            tone.setAlphaF(0.4f);
        row.ancestorColors.append(tone.isValid() ? tone.name(QColor::HexArgb) : QString());
    }
    row.folderIcon = folder.icon.value_or(QString());
    row.folderColor = libraryPanelColorText(folder.color);
    row.status = folder.status;
    row.locked = folder.isLocked;
    row.securityLevel = folder.securityLevel.value_or(QString());
    return row;
}

} // namespace

bool FolderSectionRows::append(QList<LibraryPanelRow> &rows, const Inputs &in)
{
    const AsyncValue<QList<FolderWithCount>> &forestState = in.forest;
    const AppLocalizations &texts = in.texts;
    // The value is tested first, so an error that still carries a list goes on showing that list.
    if (forestState.hasValue())
        m_shown = forestState.value();
    else if (forestState.hasError())
        m_shown.reset();
    LibraryPanelRow header;
    header.kind = QStringLiteral("header");
    header.key = QStringLiteral("header:folders");
    header.section = QStringLiteral("folders");
    header.label = texts.libraryPanelFolders();
    // Worked out before the check for a closed section, as the header shows the total either way;
    // -1 means no number.
    header.count = m_shown && in.settings.showAssetCountOnFolders
        ? m_total.get(*m_shown, [](const QList<FolderWithCount> &f) { return FolderWithCount::countTotal(f); })
        : -1;
    header.expanded = in.expanded;
    rows.append(header);
    if (!in.expanded)
        return false;
    if (!m_shown) {
        if (forestState.hasError())
            rows.append(LibraryPanelRow{.key = QStringLiteral("tree:error"), .kind = QStringLiteral("treeError"),
                                        .label = fillMessage(texts.libraryPanelError(), {{QStringLiteral("error"), forestState.errorMessage()}})});
        else
            rows.append(LibraryPanelRow{.key = QStringLiteral("tree:loading"), .kind = QStringLiteral("treeLoading")});
        return false;
    }
    const QList<FolderWithCount> &forest = *m_shown;
    if (forest.isEmpty()) {
        rows.append(LibraryPanelRow{.key = QStringLiteral("tree:empty"), .kind = QStringLiteral("treeEmpty")});
        return false;
    }
    const FolderTree::State &state = in.tree;
    rows.append(LibraryPanelRow{.key = QStringLiteral("tree:search"), .kind = QStringLiteral("search")});
    if (in.settings.showFolderLifecycleFilters)
        rows.append(LibraryPanelRow{.key = QStringLiteral("tree:chips"), .kind = QStringLiteral("chips")});
    if (state.isLoading)
        rows.append(LibraryPanelRow{.key = QStringLiteral("tree:progress"), .kind = QStringLiteral("progress")});

    FolderTree::FlattenOptions options;
    options.expanded = state.expandedFolders;
    options.searchQuery = state.searchQuery;
    options.lifecycleFilter = state.lifecycleFilter;
    options.sortKey = state.sortKey;
    options.hideLockedFolders = in.settings.hideLockedFolders;
    options.unlockedIds = in.unlockedIds;
    // The forest is laid out again only when its list or order changed, and each folder's row
    // made once per layout: a keystroke only picks which rows show.
    if (!m_prepared.isFor(forest, state.sortKey)) {
        m_prepared = FolderTree::PreparedForest(forest, state.sortKey);
        // One empty slot per node, filled when that node is first shown.
        m_folderRows = QList<std::optional<LibraryPanelRow>>(m_prepared.nodes().size());
    }
    const QList<FolderTree::PreparedForest::Node> &nodes = m_prepared.nodes();
    const std::optional<QString> selectedFolder = AssetFilterExt::folderId(in.current);
    const bool folderSelected = !in.tagGroupView && in.current.is<AssetFilter_ByFolderId>();
    for (const FolderTree::FlatRow &item : FolderTree::flattenRows(m_prepared, options)) {
        std::optional<LibraryPanelRow> &made = m_folderRows[item.node];
        if (!made)
            made = folderRow(nodes, item.node);
        // A copy, so that what is set below for this call does not stay in the kept row.
        LibraryPanelRow row = *made;
        const FolderWithCount &folder = *nodes.at(item.node).folder;
        // A folder with no assets shows no number rather than 0.
        row.count = in.settings.showAssetCountOnFolders && folder.assetCount != 0 ? int(folder.assetCount) : -1;
        row.selected = folderSelected && selectedFolder == folder.id;
        row.expanded = item.isExpanded;
        row.unlocked = options.unlockedIds.contains(folder.id);
        row.editing = state.editingFolderId == folder.id;
        if (!state.searchQuery.isEmpty()) {
            const QList<FolderTree::Run> runs = FolderTree::highlightRuns(folder.name, state.searchQuery);
            // A single unmatched run is a name without a hit: its runs stay empty and the name is
            // drawn whole. A single matched run is a name that matches in full.
            if (runs.size() > 1 || (runs.size() == 1 && runs.constFirst().matched)) {
                for (const FolderTree::Run &run : runs) {
                    row.nameRuns.append(run.text);
                    row.nameRunMatched.append(run.matched);
                }
            }
        }
        rows.append(std::move(row));
    }
    return true;
}
