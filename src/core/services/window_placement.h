// Where the window goes: the geometry stored in a library's settings, read leniently, and
// kept on a display that is still there.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <optional>

namespace WindowSettingKeys {
inline constexpr auto width = "window_width";
inline constexpr auto height = "window_height";
inline constexpr auto x = "window_x";
inline constexpr auto y = "window_y";
inline constexpr auto maximized = "window_maximized";
} // namespace WindowSettingKeys

struct StoredWindowGeometry {
    static constexpr double kDefaultWidth = 1400;
    static constexpr double kDefaultHeight = 900;
    static constexpr double kMinimumWidth = 800;
    static constexpr double kMinimumHeight = 600;

    double width = kDefaultWidth;
    double height = kDefaultHeight;
    std::optional<double> x; // both or neither are used
    std::optional<double> y;
    bool maximized = false;

    std::optional<QPointF> position() const;
    friend bool operator==(const StoredWindowGeometry &, const StoredWindowGeometry &) = default;
};

// A stored size: the default when missing, not a number, or below the smallest accepted.
double readWindowDimension(const std::optional<QString> &text, double fallback, double minimum);
// A stored coordinate; not-a-number counts as missing.
std::optional<double> readWindowCoordinate(const std::optional<QString> &text);
// How a number is written back ("1400.0", "-12.5").
QString writeWindowNumber(double value);

// The top-left corner that centres a window of `size` on `screen`, never above or left of it.
QPoint centredOn(const QRect &screen, const QSizeF &size);

// A new window process is told where the window that opened it stands ("x,y") through this
// variable: a new window restored onto that very spot would hide it.
inline constexpr auto kOpenerPositionVariable = "QUONTA_OPENER_POSITION";
// How far a new window opening on its opener's spot moves aside, right and down.
inline constexpr int kNewWindowOffset = 32;
QString writeOpenerPosition(const QPoint &position);
std::optional<QPoint> readOpenerPosition(const QString &text);

// Where and how large a stored window opens: shrunk to fit the display it overlaps most (or
// `fallbackScreen` when its position is unknown or lies off every display), never below the
// smallest accepted size, then placed on that display; moved aside when it would open exactly
// over the window at `opener`.
QRect restoredWindowRect(const StoredWindowGeometry &geometry, const QList<QRect> &availableScreens, const QRect &fallbackScreen,
                         const std::optional<QPoint> &opener = std::nullopt);
