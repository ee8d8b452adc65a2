// The hover previews' pure rules: which preview a card's asset gets, which pictures the image
// overlay draws, the trigger's size, the region that holds an overlay open near its trigger and
// the box's wheel zoom.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>
#include <optional>

namespace HoverRules {

enum class PreviewKind { none, video, image, audio };

// The text after the last "." in lower case; a name without "." is its own extension.
QString hoverExtension(const QString &fileName);
// By extension alone (the MIME type plays no part); an animated picture takes the video road,
// and nothing shows while a drag runs.
PreviewKind previewKindFor(const QString &fileName, bool animated, bool dragging);

// Whether the overlay draws the original file rather than a cached preview.
bool shouldUseOriginalHoverImage(const QString &filePath, const QString &fileName, bool animated);

struct PictureInputs {
    QString filePath; // absolute (resolved against the library), or empty when unknown
    QString fileName;
    bool animated = false;
    // The best existing preview of each size or a smaller one, as the preview paths give them.
    std::optional<QString> large;
    std::optional<QString> medium;
    std::optional<QString> small;
    // An encrypted original: its pictures are the engine's decrypted addresses, never a disk
    // path. The sealed previews that exist, and the original, each once its address is known.
    bool encrypted = false;
    std::optional<QString> encryptedLarge;
    std::optional<QString> encryptedMedium;
    std::optional<QString> encryptedSmall;
    std::optional<QString> encryptedOriginal;
    std::function<bool(const QString &)> exists;
};

struct PictureChoice {
    std::optional<QString> primary;
    std::optional<QString> placeholder;
    bool operator==(const PictureChoice &) const = default;
};
PictureChoice choosePictures(const PictureInputs &in);

struct TriggerMetrics {
    double spacing = 0;
    double iconSize = 0;
    bool operator==(const TriggerMetrics &) const = default;
};
TriggerMetrics triggerMetrics(double buttonWidth);

// Near the point the trigger was entered at, or in the square around the card's corner button.
bool inTriggerRegion(QPointF position, std::optional<QPointF> triggerPosition, QPointF cardOffset, QSizeF cardSize);

inline constexpr double kMinZoom = 1;
inline constexpr double kMaxZoom = 10;
// One wheel turn over the box: the zoom around the pointer, clamped to 1..10, translated so the
// picture always covers the box.
QTransform wheelZoom(const QTransform &current, QPointF pointer, double deltaY, QSizeF box);
// A drag of the zoomed picture, kept over the whole box.
QTransform pan(const QTransform &current, QPointF delta, QSizeF box);
// One wheel notch over the video box: ×1.12 up (a negative delta), ÷1.12 down, clamped to 1..8,
// around the pointer and kept over the box; none at a limit (nothing changes, no interaction).
inline constexpr double kVideoZoomStep = 1.12;
inline constexpr double kVideoMaxZoom = 8;
std::optional<QTransform> videoWheelZoom(const QTransform &current, QPointF pointer, double deltaY, QSizeF box);
double scaleOf(const QTransform &transform);
double scaleOf(const QTransform &transform);

} // namespace HoverRules
