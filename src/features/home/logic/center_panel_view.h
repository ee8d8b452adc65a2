// What the center panel shows for a navigation history: its content comes from the base entry
// (the latest entry at or before the current one that is neither a detail view nor a graph),
// and a detail view or graph that is current is drawn over it, so the column beneath keeps its
// state. Also which drags from outside the panel may import.
#pragma once

#include "core/models/navigation_state.h"
#include "draggable_asset_data.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CenterPanelView {

enum class Content { grid, tagRows, tagAssets };
enum class Cover { none, detail, graph };

struct View {
    Content content = Content::grid;
    QString tagGroupId;       // on a tag group page
    Cover cover = Cover::none;
    QString coverAssetId;     // the asset of the detail view or graph
    bool commandSurface = true; // the filter bar and the control bar
    bool operator==(const View &) const = default;
};

// `tagGroupAssets`: the tag group page shows its assets rather than its tags.
View viewFor(const QList<NavigationState> &entries, int currentIndex, bool tagGroupAssets);

// The application's own asset drags carry this type; the panel never imports them.
inline constexpr auto kAssetDragMimeType = AssetDrag::kAssetsMimeType;

// A drag from outside that may be imported: files, links, HTML or text, and nothing of the
// application's own.
using AssetDrag::hasExternalFileItems;

} // namespace CenterPanelView
