/*
 * Computes the title bar's horizontal layout, the search field's width, the breadcrumb and the
 * toggle tooltips from plain values, keeping no state. `compute()` runs in order of dependency:
 * available width, left group, the width the library picker borrows, and last the search region,
 * which takes what the others leave.
 */
#include "title_bar_layout.h"

#include <algorithm>
#include <cmath>

namespace TitleBarLayout {

namespace {

double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// The field's width for an offered width, and the estimate the layout makes with the same rule.
double fieldWidthFor(double offered) { return std::min(clampTo(0.46 * offered, 180, 520), std::max(offered - 8, 0.0)); }

} // namespace

Layout compute(const Inputs &in)
{
    Layout out;
    out.reservedActionWidth = in.automationsFilter ? 40 : (in.allTagsFilter ? 0 : 72);
    // A window of 1200 with an offset of 210 and an ordinary filter leaves 1200 - 210 - 138 - 72 -
    // 8 = 772.
    const double room = in.windowWidth - in.contentAreaOffset - kWindowControlsRoom - out.reservedActionWidth - 8;
    // While the content width is still 0 the available width is 0 too, and no search region
    // results.
    out.availableWidth = std::max(std::min(in.contentAreaWidth, room), 0.0);
    const double a = out.availableWidth;
    out.wide = a >= kWideFrom;
    out.showsBreadcrumb = out.wide;
    out.leftInset = in.allTagsFilter ? 16 : 10;
    const int toggles = std::clamp(in.toggleActions, 0, 2);
    out.toggleWidth = toggles == 0 ? 0 : kToggleSeparatorWidth + kToggleWidth * toggles;
    // With an available width of 772, an ordinary filter and two toggles this is 52 + 10 + 4 + 160
    // + 79 = 305.
    out.leftGroupWidth = kNavigationButtonsWidth + out.leftInset + 4 + (out.wide ? kBreadcrumbMaxWidth : 0) + out.toggleWidth;
    out.showsLibraryMenu = !in.automationsFilter && in.libraryPanelVisible && !in.detailView;
    out.libraryMenuWidth = std::max(in.primarySidebarWidth - 20, 0.0);
    // A library name longer than the library column borrows room from the center column: the
    // picker's box grows to the right and the left group moves along with it, as far as the
    // search region keeps its least width. Only what is still missing then is cut.
    if (out.showsLibraryMenu && in.libraryMenuWanted > out.libraryMenuWidth) {
        // In the same example 772 - 305 - 12 - 180 = 275 can be borrowed. Taking all of it leaves
        // a search region of exactly `kMinSearchRegion`.
        const double spare = std::max(a - out.leftGroupWidth - 12 - kMinSearchRegion, 0.0);
        out.libraryMenuBorrowed = std::min(in.libraryMenuWanted - out.libraryMenuWidth, spare);
        out.libraryMenuWidth += out.libraryMenuBorrowed;
    }
    const double leftGroupReach = out.leftGroupWidth + out.libraryMenuBorrowed;
    out.searchEstimate = fieldWidthFor(a);
    // Centring needs half the space beside the estimated field to cover the left group. At 772 the
    // estimate is 355.12 and each side 208.44, less than 305, so the region starts after the
    // group.
    out.centred = (a - out.searchEstimate) / 2 >= leftGroupReach;
    if (out.centred) {
        out.searchX = in.contentAreaOffset;
        out.searchWidth = a;
    } else {
        out.searchX = in.contentAreaOffset + leftGroupReach;
        // This can be negative in a narrow window; the comparison with `kMinSearchRegion` below
        // then rules the region out.
        out.searchWidth = a - leftGroupReach - 12;
    }
    out.hasSearchRegion = !in.automationsFilter && out.searchWidth >= kMinSearchRegion;
    out.showsSearchField = out.hasSearchRegion && !in.detailView;
    out.dragRegionX = in.detailView ? in.primarySidebarWidth : 0;
    out.showsDetailGlass = in.detailView;
    out.leftGroupX = in.contentAreaOffset + out.leftInset + out.libraryMenuBorrowed;
    out.rightGroup = in.automationsFilter ? RightGroup::newRule
                     : in.allTagsFilter   ? RightGroup::none
                                          : RightGroup::importAndRefresh;
    return out;
}

double searchFieldWidth(double offered)
{
    // NaN is not finite, so it takes the fallback as well; 420 yields a field of 0.46 * 420 =
    // 193.2.
    if (!std::isfinite(offered) || offered < 0)
        offered = 420;
    return fieldWidthFor(offered);
}

std::optional<Asset> resolveDetailAsset(const QString &assetId, const QList<Asset> &loaded,
                                        const std::optional<Asset> &selected)
{
    // The selected asset comes first, so it resolves even when the loaded list does not contain
    // it.
    if (selected && selected->id == assetId)
        return selected;
    for (const Asset &asset : loaded) {
        if (asset.id == assetId)
            return asset;
    }
    return std::nullopt;
}

std::optional<QString> breadcrumbText(const BreadcrumbInputs &in)
{
    if (std::holds_alternative<TagGroupViewState>(in.entry))
        return QStringLiteral("Super Tag");
    if (std::holds_alternative<DetailViewState>(in.entry)) {
        if (!in.detailAsset)
            return in.assetFallback;
        const QString title = in.detailAsset->title.value_or(QString());
        // A missing title and an empty one both fall back to the file name.
        return title.isEmpty() ? in.detailAsset->filename : title;
    }
    // An active smart folder's name takes precedence over the filter's label.
    if (in.smartFolderName)
        return in.smartFolderName;
    return in.filterLabel;
}

QString panelToggleTooltip(bool leftSide, bool panelVisible)
{
    return QStringLiteral("%1 %2 panel").arg(panelVisible ? QStringLiteral("Hide") : QStringLiteral("Show"),
                                              leftSide ? QStringLiteral("library") : QStringLiteral("details"));
}

} // namespace TitleBarLayout
