// The detail viewer's heads-up bar as rules: its sizes by window width, where a jump goes, the
// filmstrip's offset, the media controls' steps and the time texts.
#pragma once

#include <QString>
#include <optional>

struct HudMetrics {
    double contentWidth = 0; // window width - 64, within 320..700
    bool compact = false;    // under 800 px: no first/last, presentation, skips, flips; volume as an icon
    bool narrow = false;     // under 650 px: no loop, time texts or speed
    double gap = 12;
    int iconSize = 22;
    bool operator==(const HudMetrics &) const = default;
};
HudMetrics hudMetricsFor(double windowWidth);

// The index a typed position asks for (the field counts from 1), when it is a whole number
// inside the result.
std::optional<int> typedJumpIndex(const QString &text, int totalCount);

struct HudJump {
    enum class Kind { none, inWindow, loadPage };
    Kind kind = Kind::none;
    int windowIndex = -1; // for inWindow: the position in the loaded assets
    bool operator==(const HudJump &) const = default;
};
// A jump to `index` of a result of `totalCount`, with `loaded` assets from `windowStart`.
HudJump hudJumpFor(int index, int totalCount, int windowStart, int loaded);

// The filmstrip's scroll offset that centres the tile at `currentIndex` (80 px tiles, 8 apart),
// within 0..maxExtent.
double filmstripOffset(int currentIndex, double visibleWidth, double maxExtent);

// The speed button's cycle: +0.5 up to 2.0, then back to 0.5.
double nextPlaybackSpeed(double speed);
// The volume after a wheel step over the control (towards the user lowers it), within 0..100.
double volumeAfterWheel(double volume, double angleDeltaY);
// The volume icon's tap: mute when sounding, else full.
double volumeAfterIconTap(double volume);
// The speed label: one decimal and "x".
QString speedLabel(double speed);
// 65 s gives 01:05; 3725 s gives 1:02:05.
QString formatMediaTime(double seconds);
// The PDF page text: "3 / 12", "?" for a count not known yet.
QString pdfPageText(int currentPage, int pageCount);
