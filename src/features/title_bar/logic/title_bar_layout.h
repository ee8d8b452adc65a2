// Where everything of the library title bar goes, from the window's width and the pane geometry
// the home page publishes, and what it says: pure functions, so every case is a table row.
#pragma once

#include "core/models/navigation_state.h"
#include "engine_types_assets.h"

#include <QList>
#include <QString>
#include <optional>

namespace TitleBarLayout {

// The window controls at the right end take this much room.
constexpr double kWindowControlsRoom = 138;
// Below this available width the breadcrumb goes.
constexpr double kWideFrom = 640;
// A search region narrower than this shows no field.
constexpr double kMinSearchRegion = 180;
// The two navigation buttons, the breadcrumb's widest, a separator with its gaps, one toggle.
constexpr double kNavigationButtonsWidth = 52;
constexpr double kBreadcrumbMaxWidth = 160;
constexpr double kToggleSeparatorWidth = 19;
constexpr double kToggleWidth = 30;

enum class RightGroup {
    newRule,          // the automations filter: "New Rule"
    importAndRefresh, // an ordinary filter
    none,             // the all-tags filter: only the window controls
};

struct Inputs {
    double windowWidth = 0;
    double contentAreaOffset = 210;  // x of the center column in the bar's coordinates
    double contentAreaWidth = 0;     // 0 until the home page publishes it
    double primarySidebarWidth = 210;
    bool automationsFilter = false;
    bool allTagsFilter = false;
    bool detailView = false;
    int toggleActions = 0;           // 0, 1 or 2 panel toggles given
    bool libraryPanelVisible = true;
    // The library picker's width with the library's whole name; 0 until the picker is made.
    double libraryMenuWanted = 0;
};

struct Layout {
    double reservedActionWidth = 0; // R
    double availableWidth = 0;      // A
    bool wide = false;
    double leftInset = 0;           // L
    double toggleWidth = 0;         // T
    double leftGroupWidth = 0;      // G
    double searchEstimate = 0;      // B
    bool centred = false;
    double searchX = 0;             // the search region, full height
    double searchWidth = 0;
    // The region exists (not on the automations filter, wide enough); in a detail view it stays
    // empty, so the field shows only when `showsSearchField`.
    bool hasSearchRegion = false;
    bool showsSearchField = false;
    bool showsBreadcrumb = false;
    double dragRegionX = 0;
    bool showsDetailGlass = false;
    bool showsLibraryMenu = false;
    double libraryMenuX = 12;
    double libraryMenuWidth = 0;
    // What the library picker took from the center column for a long name; the left group and
    // the search region start that much further right.
    double libraryMenuBorrowed = 0;
    double leftGroupX = 0;
    RightGroup rightGroup = RightGroup::importAndRefresh;

    bool operator==(const Layout &) const = default;
};

Layout compute(const Inputs &in);

// The global search field's width for the width it is offered; an unbounded offer (infinity or
// a negative number) counts as 420.
double searchFieldWidth(double offered);

// The asset a detail view names: the selected asset when it is the one, else the first loaded
// asset with that id, else none.
std::optional<Asset> resolveDetailAsset(const QString &assetId, const QList<Asset> &loaded,
                                        const std::optional<Asset> &selected);

// What the breadcrumb reads for the current history entry. `smartFolderName` is the active
// smart folder's name, `filterLabel` the filter's label in the user's language; `assetFallback`
// names an asset that is neither selected nor loaded ("Asset" / "Ressource").
struct BreadcrumbInputs {
    NavigationState entry;
    std::optional<Asset> detailAsset;
    std::optional<QString> smartFolderName;
    std::optional<QString> filterLabel;
    QString assetFallback;
};
// Nothing: the breadcrumb draws nothing.
std::optional<QString> breadcrumbText(const BreadcrumbInputs &in);

// The tooltip of a panel toggle; English in every language, as the rest of the window chrome's
// panel names are.
QString panelToggleTooltip(bool leftSide, bool panelVisible);

} // namespace TitleBarLayout
