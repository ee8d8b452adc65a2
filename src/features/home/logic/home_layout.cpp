/*
 * Does the sums behind a row of panes. The page's inputs become flags, the flags become a list of
 * areas with limits, and layoutRow turns that list into widths; dragDivider needs the same list
 * and the widths at the start of the drag. These functions and the rail width helpers keep no
 * state. Only the two classes at the end remember earlier calls, and the width saver reads no
 * clock of its own.
 */
#include "home_layout.h"

#include <algorithm>
#include <cmath>

namespace HomeLayout {

PaneFlags derivePaneFlags(const PageInputs &in)
{
    // The rail may be switched off only while an asset is open; the regions tool brings the
    // left pane back whatever the user chose.
    const bool railAllowed = in.hasDetailAsset ? in.showMediaViewRail : true;
    PaneFlags flags;
    flags.tagsView = in.tagsView;
    flags.leftShown = in.regionsActive || (railAllowed && in.leftPanelVisible);
    flags.rightShown = !in.tagsView && in.rightPanelVisible;
    // Built on leftShown, so a hidden left pane never counts as a rail.
    flags.railMode = in.hasDetailAsset && flags.leftShown;
    return flags;
}

double clampToArea(const PaneArea &area, double size)
{
    if (area.flexible)
        return size;
    // The minimum is applied last and so wins over a smaller maximum, a case std::clamp leaves
    // undefined. In a 7000 wide window the library panel's minimum is 700 and its maximum 600,
    // which gives 700.
    return std::max(area.minimum, std::min(size, area.maximum));
}

QList<PaneArea> buildPaneSet(const PaneFlags &flags, double w, double leftWidth, double detailsWidth)
{
    QList<PaneArea> areas;
    const auto fixed = [&areas](PaneSlot slot, double size, double minimum, double maximum) {
        PaneArea area{slot, false, 0, minimum, maximum};
        area.size = clampToArea(area, size);
        areas.append(area);
    };
    if (flags.leftShown) {
        if (flags.railMode)
            fixed(PaneSlot::primarySidebar, leftWidth, 220, std::clamp(0.45 * w, 520.0, 640.0));
        else
            // The maximum follows a wider stored width up to 600; above that the width is cut.
            fixed(PaneSlot::primarySidebar, leftWidth, 0.1 * w, std::min(std::max(0.4 * w, leftWidth), 600.0));
    }
    areas.append(PaneArea{PaneSlot::center, true, 0, 0.5 * w, 0});
    if (flags.rightShown && !flags.tagsView)
        fixed(PaneSlot::details, detailsWidth, 200, std::min(std::max(0.4 * w, detailsWidth), 600.0));
    return areas;
}

QList<double> layoutRow(const QList<PaneArea> &areas, double rowWidth)
{
    QList<double> widths;
    if (areas.isEmpty())
        return widths;
    const double available = std::max(0.0, rowWidth - kDividerThickness * double(areas.size() - 1));
    int flexible = 0;
    double sum = 0;
    for (const PaneArea &area : areas) {
        // A flexible pane starts at its minimum, so any extra is what remains once that is met.
        // Panes of 210, 500 (flexible) and 240 in a row of 1000 leave 998 - 950 = 48, and the
        // center becomes 548.
        widths.append(area.flexible ? area.minimum : clampToArea(area, area.size));
        flexible += area.flexible ? 1 : 0;
        sum += widths.last();
    }
    const double extra = available - sum;
    if (extra >= 0) {
        if (flexible == 0) {
            widths.last() += extra;
        } else {
            for (qsizetype i = 0; i < areas.size(); ++i)
                if (areas[i].flexible)
                    widths[i] += extra / flexible;
        }
        return widths;
    }
    // Example: 300, 500 and 300 with minimums 100, 500 and 200 in a row of 1000 are 102 too wide.
    // The last pane gives 100, the center nothing and the first 2, which ends at 298, 500 and 200.
    double deficit = -extra;
    for (qsizetype i = areas.size() - 1; i >= 0 && deficit > 0; --i) {
        const double give = std::min(deficit, std::max(0.0, widths[i] - areas[i].minimum));
        widths[i] -= give;
        deficit -= give;
    }
    if (deficit > 0) {
        double remaining = available;
        for (qsizetype i = 0; i < areas.size(); ++i) {
            widths[i] = std::min(areas[i].minimum, std::max(0.0, remaining));
            remaining -= widths[i];
        }
    }
    return widths;
}

std::optional<DividerMove> dragDivider(const QList<PaneArea> &areas, const QList<double> &startWidths, int divider,
                                       double delta)
{
    if (divider < 0 || divider + 1 >= areas.size() || startWidths.size() != areas.size())
        return std::nullopt;
    if (!areas[divider].flexible)
        return DividerMove{divider, clampToArea(areas[divider], startWidths[divider] + delta)};
    // Here the fixed pane lies right of the divider, so moving the pointer right makes it
    // narrower: hence the minus.
    if (!areas[divider + 1].flexible)
        return DividerMove{divider + 1, clampToArea(areas[divider + 1], startWidths[divider + 1] - delta)};
    return std::nullopt;
}

double compactContextRailWidth(double width)
{
    return std::clamp(width, 220.0, 360.0);
}

double wideContextRailWidth(double windowWidth)
{
    return std::clamp(0.38 * windowWidth, 480.0, 580.0);
}

RailToggle toggleContextRailWidth(double current, std::optional<double> rememberedCompact, double windowWidth)
{
    const bool widened = current >= kWideContextRailFrom;
    RailToggle out;
    out.compact = compactContextRailWidth(rememberedCompact.value_or(kStartContextRailWidth));
    // A rail of 320 in a 1400 wide window goes to 532 and remembers 320; the next toggle brings it
    // back. A narrow rail of 400 is remembered as 360.
    if (!widened)
        out.compact = compactContextRailWidth(current);
    out.width = widened ? out.compact : wideContextRailWidth(windowWidth);
    return out;
}

void DebouncedWidthSave::seed(double width)
{
    // Only the first seed counts; a later one must not replace a width that has been offered
    // since.
    if (!m_lastSaved)
        m_lastSaved = width;
}

bool DebouncedWidthSave::offer(double width, qint64 nowMs)
{
    // The comparison is with the last accepted width, not the last one offered, so slow movement
    // adds up: two steps of 0.06 pass on the second.
    if (m_lastSaved && std::abs(*m_lastSaved - width) < kGeometryTolerance)
        return false;
    m_lastSaved = width;
    m_pending = width;
    m_dueAt = nowMs + kWidthSaveDelayMs;
    return true;
}

std::optional<double> DebouncedWidthSave::takeDue(qint64 nowMs)
{
    if (!m_pending || nowMs < m_dueAt)
        return std::nullopt;
    return std::exchange(m_pending, std::nullopt);
}

void DebouncedWidthSave::acceptAsSaved(double width)
{
    m_lastSaved = width;
}

bool CompletedImportsWatch::update(int completedJobs)
{
    const bool grew = completedJobs > m_previous;
    // Stored when the count falls too, so after a drop from 5 to 0 the next finished job counts as
    // growth again.
    m_previous = completedJobs;
    return grew;
}

} // namespace HomeLayout
