// The decode plan of one thumbnail box: how many pixels its picture is decoded to, which preview
// rendition is asked for and how smoothly the picture is drawn. Pure: views call it on every layout.
#pragma once

#include "core/models/preview_size.h"
#include "core/settings/thumbnail_rendering_mode.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// How smoothly a decoded picture is drawn: low is plain bilinear, medium adds mipmaps.
enum class ThumbnailFilterQuality { low, medium };

struct ThumbnailRendition {
    Q_GADGET
    QML_VALUE_TYPE(thumbnailRendition)
    Q_PROPERTY(QString previewSize READ previewSizeName CONSTANT)
    Q_PROPERTY(int decodeWidth MEMBER decodeWidth CONSTANT)
    Q_PROPERTY(int decodeHeight MEMBER decodeHeight CONSTANT)
    Q_PROPERTY(bool mipmap READ mipmap CONSTANT)

public:
    PreviewSize previewSize = PreviewSize::small;
    int decodeWidth = 96;
    int decodeHeight = 96;
    ThumbnailFilterQuality filterQuality = ThumbnailFilterQuality::medium;

    QString previewSizeName() const { return ::previewSizeName(previewSize); }
    bool mipmap() const { return filterQuality == ThumbnailFilterQuality::medium; }
    bool operator==(const ThumbnailRendition &) const = default;
};

// The ascending decode buckets; the last one is also the largest side ever decoded.
inline constexpr int kThumbnailDecodeBuckets[] = {96, 128, 160, 192, 256, 320, 384, 512, 640, 768};
inline constexpr int kThumbnailMaxDecodeSide = 768;

// `width` and `height` are the box's logical size (finite; the caller bounds open sides), `dpr`
// the display's physical pixels per logical pixel.
ThumbnailRendition thumbnailRenditionFor(ThumbnailRenderingMode mode, double width, double height, double dpr);

// The rendition of one thumbnail box under the open library's rendering mode, for the grid's
// cards and list rows. The first plan of a window brings the mode's decoded-image budget in, and
// from then on the budget follows the mode.
class ThumbnailRenditionPlan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY boxWidthChanged)
    Q_PROPERTY(qreal boxHeight READ boxHeight WRITE setBoxHeight NOTIFY boxHeightChanged)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(ThumbnailRendition rendition READ rendition NOTIFY renditionChanged)

public:
    explicit ThumbnailRenditionPlan(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    qreal boxWidth() const { return m_width; }
    void setBoxWidth(qreal width);
    qreal boxHeight() const { return m_height; }
    void setBoxHeight(qreal height);
    qreal devicePixelRatio() const { return m_dpr; }
    void setDevicePixelRatio(qreal dpr);
    ThumbnailRendition rendition() const { return m_rendition; }

signals:
    void scopeChanged();
    void boxWidthChanged();
    void boxHeightChanged();
    void devicePixelRatioChanged();
    void renditionChanged();

private:
    void update();

    QPointer<AppScope> m_scope;
    QPointer<ThumbnailRenderingModeNotifier> m_mode;
    QMetaObject::Connection m_modeConnection;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_dpr = 1;
    ThumbnailRendition m_rendition = thumbnailRenditionFor(ThumbnailRenderingMode::quality, 0, 0, 1);
};
