// The arithmetic of the home page's row of panes, kept apart from any view so that every rule
// can be checked with numbers alone: which panes a page shows, their sizes and limits, how a row
// of them shares the width, the media context rail's widen and narrow widths, the debounced
// width saves and the import count that refreshes the grid.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace HomeLayout {

// Widths used while the library's settings have not arrived.
inline constexpr double kStartLibraryPanelWidth = 210;
inline constexpr double kStartDetailsPanelWidth = 240;
inline constexpr double kStartContextRailWidth = 320;
// A rail this wide or wider counts as widened and is never saved.
inline constexpr double kWideContextRailFrom = 440;
inline constexpr int kWidthSaveDelayMs = 500;
// Geometry and widths closer than this count as unchanged.
inline constexpr double kGeometryTolerance = 0.1;
inline constexpr double kDividerThickness = 1;
// Below this the page shows no panes.
inline constexpr double kMinimumPageWidth = 600;
inline constexpr double kMinimumPageHeight = 300;

// What a pane shows, by its place in the row: the library panel or the rail, the center panel
// or the Tags page, the details panel.
enum class PaneSlot { primarySidebar = 0, center = 1, details = 2 };

struct PaneArea {
    PaneSlot slot = PaneSlot::center;
    bool flexible = false; // takes the width the fixed panes leave; has no size of its own
    double size = 0;
    double minimum = 0;
    double maximum = 0; // meaningless for a flexible pane
    bool operator==(const PaneArea &) const = default;
};

// The four answers a pane set is built for; the set is rebuilt only when one of them changes.
struct PaneFlags {
    bool tagsView = false;
    bool leftShown = false;
    bool rightShown = false;
    bool railMode = false;
    bool operator==(const PaneFlags &) const = default;
};

struct PageInputs {
    bool tagsView = false;        // the main filter is the all-tags filter
    bool hasDetailAsset = false;  // the current navigation entry is a detail view
    bool leftPanelVisible = true; // the user's toggles
    bool rightPanelVisible = true;
    bool showMediaViewRail = true; // the preview setting; on while the settings are not loaded
    bool regionsActive = false;    // the regions tool is open on the detail asset
};

PaneFlags derivePaneFlags(const PageInputs &inputs);

// The panes for `flags` in a window `windowWidth` wide. `leftWidth` is the library panel's or,
// in rail mode, the rail's width; a stored width outside a pane's limits is brought inside them.
QList<PaneArea> buildPaneSet(const PaneFlags &flags, double windowWidth, double leftWidth, double detailsWidth);

// A fixed pane's size kept inside its limits (a maximum below the minimum yields the minimum).
double clampToArea(const PaneArea &area, double size);

// The widths a row `rowWidth` wide gives its panes, dividers of kDividerThickness between them.
// Flexible panes share what the fixed ones leave; when nothing is flexible the last pane
// stretches. When the panes do not fit, the last pane gives way first, down to its minimum,
// then the one before it; when even the minimums do not fit, they are granted from the first
// pane to the last and the rest get nothing.
QList<double> layoutRow(const QList<PaneArea> &areas, double rowWidth);

// The size a divider drag gives the fixed pane beside divider `divider` (between area
// `divider` and `divider + 1`) when the pointer moved `delta` from where the drag began with
// the panes at `startWidths`. Returns the area index and its new size; none when both
// neighbours are flexible.
struct DividerMove {
    int area = -1;
    double size = 0;
};
std::optional<DividerMove> dragDivider(const QList<PaneArea> &areas, const QList<double> &startWidths, int divider,
                                       double delta);

// The narrow rail width to come back to: [220, 360].
double compactContextRailWidth(double width);
// The widened rail: 0.38 of the window within [480, 580].
double wideContextRailWidth(double windowWidth);

struct RailToggle {
    double width = 0;   // the rail's new width
    double compact = 0; // the narrow width remembered from now on
};
// Widening or narrowing the rail from `current` (440 or more: it is widened).
RailToggle toggleContextRailWidth(double current, std::optional<double> rememberedCompact, double windowWidth);

// One pane's debounced width save, on a clock the caller passes in milliseconds: a width is
// scheduled only when it moved by the tolerance or more from the last one scheduled, and is
// due kWidthSaveDelayMs after the last such move.
class DebouncedWidthSave {
public:
    // The width the pane started with counts as saved, so an untouched pane writes nothing.
    void seed(double width);
    // Takes a laid-out width; true when it (re)started the wait.
    bool offer(double width, qint64 nowMs);
    // The width to write once its wait is over (and forgets it); none before that.
    std::optional<double> takeDue(qint64 nowMs);
    // Treats `width` as already stored without scheduling it (a value brought into bounds).
    void acceptAsSaved(double width);
    void cancel() { m_pending.reset(); }

    std::optional<double> lastSaved() const { return m_lastSaved; }
    std::optional<qint64> dueAt() const { return m_pending ? std::optional<qint64>(m_dueAt) : std::nullopt; }

private:
    std::optional<double> m_lastSaved;
    std::optional<double> m_pending;
    qint64 m_dueAt = 0;
};

// Counts the finished imports of each queue update: true when more jobs are finished than in
// the previous update (none before counts as nothing), which asks for one grid refresh and
// one missing-file check however many finished at once.
class CompletedImportsWatch {
public:
    bool update(int completedJobs);

private:
    int m_previous = 0;
};

} // namespace HomeLayout
