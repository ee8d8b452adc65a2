/*
 * Supplies the fixed panels, works out the height and extent a panel gets, and turns the layout
 * into JSON and back. Resolving never alters the state: a preference that does not fit the present
 * room or panel is adjusted in the result only, so it applies again once it fits. Decoding checks
 * each member by itself, so one bad value costs only that value or its panel entry.
 */
#include "media_workbench_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Extent = MediaWorkbenchHorizontalExtent;
using Mode = MediaWorkbenchVerticalMode;

// The stored limits apply on decoding only; a height of 20 set in a very small window is written
// as 20 and read back as 40.
constexpr int kMaxStoredPanels = 32;
constexpr double kMinStoredHeight = 40;
constexpr double kMaxStoredHeight = 4096;
// Both the whole height when collapsed and the least floor of the compact and expanded modes.
constexpr double kStripHeight = 40;

// Serves encoding and decoding alike. These texts are in stored layouts, so renaming one makes the
// old text read as unknown.
const std::pair<Mode, const char *> kModeNames[] = {
    {Mode::collapsed, "collapsed"}, {Mode::compact, "compact"}, {Mode::expanded, "expanded"}, {Mode::maximized, "maximized"}};

std::optional<Mode> modeNamed(const nlohmann::ordered_json &value)
{
    // Must come before get_ref, which throws when the value is not a string.
    if (!value.is_string())
        return std::nullopt;
    const auto &name = value.get_ref<const std::string &>();
    for (const auto &[mode, text] : kModeNames) {
        if (name == text)
            return mode;
    }
    return std::nullopt;
}

} // namespace

bool MediaWorkbenchPanelDescriptor::supportsMimeType(const QString &mimeType) const
{
    // Needs its own case, because any_of over an empty list is false.
    if (mimeTypePrefixes.isEmpty())
        return true;
    return std::any_of(mimeTypePrefixes.begin(), mimeTypePrefixes.end(),
                       [&](const QString &prefix) { return mimeType.startsWith(prefix, Qt::CaseSensitive); });
}

const QList<MediaWorkbenchPanelDescriptor> &mediaWorkbenchPanelRegistry()
{
    static const QList<Extent> both{Extent::mediaOnly, Extent::fullWidth};
    // The numbers are the minimum, compact and default heights. The order matters beyond display:
    // the first offered panel is the fallback, so for image/png a stored choice of timeline shows
    // references.
    static const QList<MediaWorkbenchPanelDescriptor> registry{
        {QStringLiteral("timeline"), MediaWorkbenchPanelKind::timeline, {QStringLiteral("video/")}, {}, 148, 156, 280, both},
        {QStringLiteral("references"), MediaWorkbenchPanelKind::references, {}, {WorkbenchPayloadKind::asset}, 176, 192, 240, both},
        {QStringLiteral("tags"), MediaWorkbenchPanelKind::tags, {}, {WorkbenchPayloadKind::tag}, 200, 220, 280, both},
    };
    return registry;
}

QList<MediaWorkbenchPanelDescriptor> availableWorkbenchPanels(const QString &mimeType)
{
    QList<MediaWorkbenchPanelDescriptor> out;
    for (const auto &panel : mediaWorkbenchPanelRegistry()) {
        if (panel.supportsMimeType(mimeType))
            out.append(panel);
    }
    return out;
}

const MediaWorkbenchPanelDescriptor &activeMediaWorkbenchPanel(const QList<MediaWorkbenchPanelDescriptor> &panels,
                                                               const QString &activePanelId)
{
    // The result refers into `panels`, so that list must outlive it; a temporary list would leave
    // it dangling.
    for (const auto &panel : panels) {
        if (panel.id == activePanelId)
            return panel;
    }
    return panels.first();
}

WorkbenchPanelPreference MediaWorkbenchState::preference(const MediaWorkbenchPanelDescriptor &panel) const
{
    // The fallback is returned without being inserted, so reading a preference does not make it a
    // stored one.
    return panelPreferences.value(panel.id, WorkbenchPanelPreference{panel.defaultHeight, Extent::mediaOnly});
}

MediaWorkbenchHorizontalExtent MediaWorkbenchState::resolvedExtent(const MediaWorkbenchPanelDescriptor &panel) const
{
    const Extent extent = preference(panel).extent;
    return panel.supportsExtent(extent) ? extent : Extent::mediaOnly;
}

double MediaWorkbenchState::resolvedHeight(const MediaWorkbenchPanelDescriptor &panel, double maxHeight) const
{
    const double available = std::max(maxHeight, 0.0);
    // Capped by the available height because std::clamp requires floor <= available. For
    // references, 600 of room gives a floor of 176 and a compact height of 192; with 150 both
    // become 150.
    const double floor = std::min(available, std::max(panel.minHeight, kStripHeight));
    switch (verticalMode) {
    case Mode::collapsed:
        return std::min(available, kStripHeight);
    case Mode::compact:
        return std::clamp(panel.compactHeight, floor, available);
    case Mode::expanded:
        return std::clamp(preference(panel).height, floor, available);
    case Mode::maximized:
        return available;
    }
    return available;
}

QString mediaWorkbenchVerticalModeName(MediaWorkbenchVerticalMode mode)
{
    for (const auto &[m, text] : kModeNames) {
        if (m == mode)
            return QString::fromLatin1(text);
    }
    // The same mode the decoder falls back to for an unknown name.
    return QStringLiteral("expanded");
}

QString encodeMediaWorkbenchLayout(const MediaWorkbenchState &state)
{
    nlohmann::ordered_json panels = nlohmann::ordered_json::object();
    // The map runs in key order, so panels are stored sorted by id; beyond 32 of them, the decoder
    // drops the last in that order.
    for (auto it = state.panelPreferences.cbegin(); it != state.panelPreferences.cend(); ++it) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["height"] = double(it->height);
        entry["extent"] = it->extent == Extent::fullWidth ? "fullWidth" : "mediaOnly";
        panels[it.key().toStdString()] = std::move(entry);
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["activePanel"] = state.activePanelId.toStdString();
    out["mode"] = mediaWorkbenchVerticalModeName(state.verticalMode).toStdString();
    out["lastOpenMode"] = mediaWorkbenchVerticalModeName(state.lastOpenMode).toStdString();
    out["panels"] = std::move(panels);
    return QString::fromStdString(out.dump());
}

MediaWorkbenchState decodeMediaWorkbenchLayout(const std::optional<QString> &text)
{
    MediaWorkbenchState state;
    if (!text)
        return state;
    // Kept in stored order: only the first members of "panels" are read.
    const auto root = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    if (root.is_discarded() || !root.is_object())
        return state;

    if (const auto panels = root.find("panels"); panels != root.end() && panels->is_object()) {
        int seen = 0;
        // `seen` also advances on `continue`, so broken entries use up the limit of 32 too.
        for (auto it = panels->begin(); it != panels->end() && seen < kMaxStoredPanels; ++it, ++seen) {
            const auto &entry = it.value();
            if (!entry.is_object())
                continue;
            const auto height = entry.find("height");
            if (height == entry.end() || !height->is_number())
                continue;
            const double value = height->get<double>();
            // Zero and negative heights drop the entry rather than being clamped, while 10 becomes
            // 40 and 5000 becomes 4096.
            if (!std::isfinite(value) || value <= 0)
                continue;
            const auto extent = entry.find("extent");
            // A missing or unknown extent falls back to mediaOnly and the height is still kept.
            const bool fullWidth = extent != entry.end() && extent->is_string() && extent->get_ref<const std::string &>() == "fullWidth";
            state.panelPreferences.insert(QString::fromStdString(it.key()),
                                          {std::clamp(value, kMinStoredHeight, kMaxStoredHeight),
                                           fullWidth ? Extent::fullWidth : Extent::mediaOnly});
        }
    }
    // A missing key gives a JSON null, which fails the string checks below just as a wrongly typed
    // value does.
    const auto member = [&](const char *key) {
        const auto it = root.find(key);
        return it == root.end() ? nlohmann::ordered_json() : *it;
    };
    const Mode lastOpen = modeNamed(member("lastOpenMode")).value_or(Mode::expanded);
    // A stored collapsed is replaced, since toggleCollapsed() would otherwise have no open mode to
    // return to.
    state.lastOpenMode = lastOpen == Mode::collapsed ? Mode::expanded : lastOpen;
    // The id is not checked against the registry; activeMediaWorkbenchPanel() deals with one that
    // is not offered.
    if (const auto active = member("activePanel"); active.is_string())
        state.activePanelId = QString::fromStdString(active.get<std::string>());
    // An object without a valid mode opens expanded, so "{}" gives expanded, whereas absent or
    // malformed text returned earlier with the default, collapsed.
    state.verticalMode = modeNamed(member("mode")).value_or(Mode::expanded);
    return state;
}
