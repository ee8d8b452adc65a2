// The decode plan of one thumbnail box: how many pixels its picture is decoded to, which preview
// rendition is asked for and how smoothly the picture is drawn. Pure: views call it on every layout.
#pragma once

#include "core/models/preview_size.h"
#include "core/settings/thumbnail_rendering_mode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Matches the drawing quality a view passes to its Image's `smooth`/`mipmap`.
enum class ThumbnailFilterQuality { low, medium };

struct ThumbnailRendition {
    Q_GADGET
    QML_VALUE_TYPE(thumbnailRendition)
    Q_PROPERTY(QString previewSize READ previewSizeName CONSTANT)
    Q_PROPERTY(int decodeWidth MEMBER decodeWidth CONSTANT)
    Q_PROPERTY(int decodeHeight MEMBER decodeHeight CONSTANT)
    Q_PROPERTY(bool smooth READ smooth CONSTANT)

public:
    PreviewSize previewSize = PreviewSize::small;
    int decodeWidth = 96;
    int decodeHeight = 96;
    ThumbnailFilterQuality filterQuality = ThumbnailFilterQuality::medium;

    QString previewSizeName() const { return ::previewSizeName(previewSize); }
    bool smooth() const { return filterQuality == ThumbnailFilterQuality::medium; }
    bool operator==(const ThumbnailRendition &) const = default;
};

// The ascending decode buckets; the last one is also the largest side ever decoded.
inline constexpr int kThumbnailDecodeBuckets[] = {96, 128, 160, 192, 256, 320, 384, 512, 640, 768};
inline constexpr int kThumbnailMaxDecodeSide = 768;

// `width` and `height` are the box's logical size (finite; the caller bounds open sides), `dpr`
// the display's physical pixels per logical pixel.
ThumbnailRendition thumbnailRenditionFor(ThumbnailRenderingMode mode, double width, double height, double dpr);
