/*
 * Answers the hover previews' questions from the arguments alone: the kind of preview, the
 * pictures to draw, the trigger's size and reach, and the zoom. Kind and picture choice both rest
 * on hoverExtension. Each zoom or pan takes the current transform and returns a new one through
 * keepCovered, so the caller must store the result and hand it in next time.
 */
#include "hover_preview_rules.h"

#include <QLineF>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace HoverRules {

namespace {

const QSet<QString> &videoExtensions()
{
    // Entries are in lower case and without the dot, the form hoverExtension returns.
    static const QSet<QString> set{"mp4", "avi", "mov", "mkv", "webm", "flv", "ts", "m4v", "3gp"};
    return set;
}
const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set{"jpg", "jpeg", "png", "webp", "bmp", "ico", "tiff", "psd", "ai", "eps",
                                   "raw", "cr2", "nef", "arw", "dng", "svg", "avif", "heic", "heif"};
    return set;
}
const QSet<QString> &audioExtensions()
{
    static const QSet<QString> set{"mp3", "wav", "flac", "m4a", "aac", "ogg", "aiff", "wma", "opus"};
    return set;
}

bool present(const std::optional<QString> &path, const PictureInputs &in)
{
    // Without an exists callback no path counts as present.
    return path && !path->isEmpty() && in.exists && in.exists(*path);
}

QTransform keepCovered(double scale, double dx, double dy, QSizeF box)
{
    // At scale 2 a 400 px wide box allows offsets from -400 to 0, and at scale 1 only 0. The scale
    // must be at least 1, or the clamp's bounds would be reversed.
    dx = std::clamp(dx, box.width() * (1 - scale), 0.0);
    dy = std::clamp(dy, box.height() * (1 - scale), 0.0);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

} // namespace

QString hoverExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

PreviewKind previewKindFor(const QString &fileName, bool animated, bool dragging)
{
    if (dragging)
        return PreviewKind::none;
    const QString ext = hoverExtension(fileName);
    // Tested before the image set, so an animated webp becomes a video.
    if (animated || videoExtensions().contains(ext))
        return PreviewKind::video;
    if (imageExtensions().contains(ext))
        return PreviewKind::image;
    if (audioExtensions().contains(ext))
        return PreviewKind::audio;
    return PreviewKind::none;
}

bool shouldUseOriginalHoverImage(const QString &filePath, const QString &fileName, bool animated)
{
    // Comes before the animated test, so this ending rules out the original even for an animated
    // picture.
    if (filePath.toLower().endsWith(QLatin1String(".qrx")))
        return false;
    if (animated)
        return true;
    static const QSet<QString> native{"jpg", "jpeg", "png", "webp", "bmp", "ico", "avif", "heic", "heif"};
    // The dot is required because hoverExtension returns a name without one whole: a file called
    // just "png" would otherwise match.
    return fileName.contains(QLatin1Char('.')) && native.contains(hoverExtension(fileName));
}

PictureChoice choosePictures(const PictureInputs &in)
{
    if (in.encrypted) {
        // The same order as a plain file's, through the engine's decrypted addresses.
        if (in.encryptedLarge)
            return {in.encryptedLarge, in.encryptedMedium ? in.encryptedMedium : in.encryptedSmall};
        if (in.encryptedMedium)
            return {in.encryptedMedium, in.encryptedSmall};
        if (in.encryptedOriginal)
            return {in.encryptedOriginal, in.encryptedSmall};
        return {};
    }
    const bool fileThere = present(in.filePath, in);
    if (shouldUseOriginalHoverImage(in.filePath, in.fileName, in.animated) && fileThere) {
        // The largest preview that exists stands in as placeholder for the original.
        for (const auto *preview : {&in.large, &in.medium, &in.small})
            if (present(*preview, in))
                return {in.filePath, *preview};
        return {in.filePath, std::nullopt};
    }
    if (present(in.large, in))
        return {in.large, present(in.medium, in) ? in.medium : in.small};
    if (present(in.medium, in))
        return {in.medium, in.small};
    // The last resort, reached also for formats outside the native list when no large or medium
    // preview exists.
    if (fileThere)
        return {in.filePath, in.small};
    return {};
}

TriggerMetrics triggerMetrics(double buttonWidth)
{
    // A 300 px button gives a spacing of 6 and an icon of 12, since 10.5 is below the icon's
    // minimum.
    return {std::clamp(buttonWidth * 0.02, 4.0, 8.0), std::clamp(buttonWidth * 0.035, 12.0, 20.0)};
}

bool inTriggerRegion(QPointF position, std::optional<QPointF> triggerPosition, QPointF cardOffset, QSizeF cardSize)
{
    if (triggerPosition && QLineF(position, *triggerPosition).length() <= 72)
        return true;
    const double right = cardOffset.x() + cardSize.width();
    const double bottom = cardOffset.y() + cardSize.height();
    // The square reaches 96 px into the card and 24 px past its corner: for a 200 x 300 card at
    // the origin, x 104..224 and y 204..324.
    return position.x() >= right - 96 && position.x() <= right + 24 && position.y() >= bottom - 96
        && position.y() <= bottom + 24;
}

double scaleOf(const QTransform &transform)
{
    // The longer of the two axis rows, so a plain uniform zoom gives its factor back.
    return std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

// The transform scaled to `next` around the pointer (the point under it stays under it), kept
// over the box.
QTransform zoomAround(const QTransform &current, QPointF pointer, double next, QSizeF box)
{
    const double factor = next / scaleOf(current);
    // With the pointer at 100, no offset and a factor of 2, dx becomes -100, which leaves the
    // point under the pointer at 100.
    const double dx = pointer.x() - (pointer.x() - current.dx()) * factor;
    const double dy = pointer.y() - (pointer.y() - current.dy()) * factor;
    return keepCovered(next, dx, dy, box);
}

QTransform wheelZoom(const QTransform &current, QPointF pointer, double deltaY, QSizeF box)
{
    // A delta of -100 at scale 1 gives 1.2; a delta of 500 or more brings the product to 0 or
    // less, and the clamp returns it to 1.
    return zoomAround(current, pointer, std::clamp(scaleOf(current) * (1 - deltaY / 500), kMinZoom, kMaxZoom), box);
}

std::optional<QTransform> videoWheelZoom(const QTransform &current, QPointF pointer, double deltaY, QSizeF box)
{
    const double scale = scaleOf(current);
    const double next = std::clamp(deltaY >= 0 ? scale / kVideoZoomStep : scale * kVideoZoomStep, 1.0, kVideoMaxZoom);
    // At a limit the clamp hands back the same scale; the tolerance absorbs rounding.
    if (std::abs(next - scale) < 0.001)
        return std::nullopt;
    return zoomAround(current, pointer, next, box);
}

QTransform pan(const QTransform &current, QPointF delta, QSizeF box)
{
    // Only the offset changes, so at scale 1 a drag moves nothing.
    return keepCovered(scaleOf(current), current.dx() + delta.x(), current.dy() + delta.y(), box);
}

} // namespace HoverRules
