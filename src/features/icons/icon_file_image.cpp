/*
 * Decodes an icon file into an image that fits the item's device pixels, tints it on request and
 * paints it centred. Changes enter at the stage they affect: a new file or kind goes through
 * reload(), a new size, window or movie frame through decode(), a new tint through retint(). Each
 * stage runs the ones after it, ending in the ready flag and a repaint.
 */
#include "features/icons/icon_file_image.h"

#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace {

QImage fitted(const QImage &image, const QSize &box)
{
    if (image.isNull() || box.isEmpty())
        return {};
    // Keeps the aspect ratio and also enlarges: 100×50 in a 32×32 box gives 32×16, and 16×16 gives
    // 32×32.
    const QSize size = image.size().scaled(box, Qt::KeepAspectRatio);
    QImage out = size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

IconFileImage::IconFileImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

// Defined here, where QMovie is a complete type, as the unique_ptr needs to delete it.
IconFileImage::~IconFileImage() = default;

QImage IconFileImage::decodeToFit(const QString &file, const QSize &box, bool svg)
{
    if (file.isEmpty() || box.isEmpty())
        return {};
    QImageReader reader(file);
    if (svg)
        reader.setFormat("svg");
    reader.setAutoTransform(true);
    // Some formats cannot tell their size before reading; the image is then read in full and
    // fitted() scales it.
    const QSize natural = reader.size();
    // Vector files render at the size they are shown; rasters decode no larger than needed.
    if (natural.isValid() && !natural.isEmpty())
        reader.setScaledSize(natural.scaled(box, Qt::KeepAspectRatio));
    return fitted(reader.read(), box);
}

QImage IconFileImage::tinted(const QImage &image, const QColor &color)
{
    if (image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn multiplies the colour by the alpha already there: an opaque tint over alpha 128
    // stays at 128, over 0 it stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

void IconFileImage::setFile(const QString &file)
{
    if (m_file == file)
        return;
    m_file = file;
    emit fileChanged();
    reload();
}

void IconFileImage::setSvg(bool svg)
{
    if (m_svg == svg)
        return;
    m_svg = svg;
    emit svgChanged();
    reload();
}

void IconFileImage::setAnimated(bool animated)
{
    if (m_animated == animated)
        return;
    m_animated = animated;
    emit animatedChanged();
    reload();
}

void IconFileImage::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
    // Without a movie the flag is only stored; reload() applies it to the next one.
    if (m_movie)
        m_movie->setPaused(!m_playing);
}

void IconFileImage::setTinted(bool tinted)
{
    if (m_tinted == tinted)
        return;
    m_tinted = tinted;
    emit tintChanged();
    retint();
}

void IconFileImage::setTint(const QColor &tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    emit tintChanged();
    // While untinted the colour has no effect; setTinted() picks it up later.
    if (m_tinted)
        retint();
}

void IconFileImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        decode();
}

void IconFileImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Both changes can alter the pixel ratio that box() reads from the window.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        decode();
}

QSize IconFileImage::box() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a fractional size loses no pixel: 25 at a ratio of 1.25 is 31.25, so 32.
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void IconFileImage::reload()
{
    m_movie.reset();
    if (m_animated && !m_file.isEmpty()) {
        m_movie = std::make_unique<QMovie>(m_file);
        if (m_movie->isValid()) {
            connect(m_movie.get(), &QMovie::frameChanged, this, &IconFileImage::decode);
            m_movie->start();
            // Pausing has no effect on a movie that is not running, so start() comes first.
            m_movie->setPaused(!m_playing);
        } else {
            m_movie.reset();
        }
    }
    decode();
}

void IconFileImage::decode()
{
    if (m_movie)
        m_source = fitted(m_movie->currentImage(), box());
    else
        m_source = m_animated ? QImage() : decodeToFit(m_file, box(), m_svg);
    retint();
}

void IconFileImage::retint()
{
    // m_source stays untinted, so a new colour needs no second decode.
    m_frame = m_tinted ? tinted(m_source, m_tint) : m_source;
    setReady(!m_frame.isNull());
    update();
}

void IconFileImage::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void IconFileImage::paint(QPainter *painter)
{
    if (m_frame.isNull())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Back from device pixels to item units: a 64×32 frame at ratio 2 covers 32×16, and in a 32×32
    // item starts at y = 8.
    const QSizeF size = QSizeF(m_frame.size()) / ratio;
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_frame);
}
