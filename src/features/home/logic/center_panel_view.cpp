/*
 * Works out what the center panel shows: the current entry alone picks the cover, then a walk back
 * through the history finds the entry that decides the content beneath.
 */
#include "center_panel_view.h"

namespace CenterPanelView {

View viewFor(const QList<NavigationState> &entries, int currentIndex, bool tagGroupAssets)
{
    View view;
    if (currentIndex >= 0 && currentIndex < entries.size()) {
        const NavigationState &current = entries[currentIndex];
        if (const auto *detail = std::get_if<DetailViewState>(&current)) {
            view.cover = Cover::detail;
            view.coverAssetId = detail->assetId;
        } else if (const auto *graph = std::get_if<AssetGraphState>(&current)) {
            view.cover = Cover::graph;
            view.coverAssetId = graph->assetId;
        }
    }
    // No grid-level entry at or before the current one stands for the All filter: the grid.
    for (int i = std::min(currentIndex, int(entries.size()) - 1); i >= 0; --i) {
        const NavigationState &entry = entries[i];
        if (std::holds_alternative<DetailViewState>(entry) || std::holds_alternative<AssetGraphState>(entry))
            continue;
        if (const auto *group = std::get_if<TagGroupViewState>(&entry)) {
            view.tagGroupId = group->groupId;
            view.content = tagGroupAssets ? Content::tagAssets : Content::tagRows;
            view.commandSurface = tagGroupAssets;
        }
        // The first base entry ends the walk even when it is no tag group. With a tag group at 0,
        // a grid entry at 1 and a detail view current at 2, the content is the grid, not the older
        // tag group.
        break;
    }
    return view;
}

} // namespace CenterPanelView
