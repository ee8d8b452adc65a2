// Presentation mode's rules, without views or players: where a position of the result lies
// (in the grid's loaded window or on a page to load), the steps of next and previous with and
// without repeat, the pointer zones that bring the chrome back, the filmstrip's scroll, the
// picture's fitted size and wheel zoom, and the time texts.
#pragma once

#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace PresentationRules {

inline constexpr int kChromeHideMs = 1200;
inline constexpr int kDefaultIntervalSeconds = 5;
inline constexpr double kFilmstripSlot = 110;

// The result's size: its total count, else the number of loaded assets.
qint64 totalOf(std::optional<qint64> totalCount, qint64 loadedCount);

struct JumpPlan {
    enum class Kind { none, inWindow, page };
    Kind kind = Kind::none;
    qint64 loadedIndex = -1; // inWindow: the asset's place in the loaded window
    qint64 pageOffset = 0;   // page: where the page to load starts (five before the target)
    bool operator==(const JumpPlan &) const = default;
};
JumpPlan planJump(qint64 index, qint64 windowStart, qint64 loadedCount, qint64 total);

struct Step {
    enum class Kind { none, jump, stopSlideshow };
    Kind kind = Kind::none;
    qint64 index = 0;
    bool operator==(const Step &) const = default;
};
Step nextStep(qint64 current, qint64 total, bool repeat, bool sliding);
Step previousStep(qint64 current, qint64 total, bool repeat);

// The bands at the top and the bottom of a page `height` high where the pointer shows the chrome.
double topZone(double height);
double bottomZone(double height);
bool pointerShowsChrome(double y, double height);

// The filmstrip's offset that centres the loaded asset at `position` in a window `width` wide.
double filmstripOffset(qint64 position, double width, double maxExtent);

// The largest box of the asset's aspect (1 when unknown) inside the screen.
QSizeF fittedSize(QSizeF screen, int width, int height);
// The wheel's zoom: s × (1 − dy / 500), within 0.05 to 20.
double wheelScale(double scale, double angleDeltaY);

// MM:SS under an hour, else H:MM:SS.
QString durationText(double seconds);

} // namespace PresentationRules
