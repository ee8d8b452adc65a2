#include "card_glow.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <cmath>
#include <QPointer>

namespace {

// Nine image nodes over one texture: corners at their size, edges and middle stretched. The
// node owns the texture (no image node does), and deletes it after its children, in every
// scene graph alike, and only while it still exists (the scene graph may have taken it down
// first when the window closes).
class GlowNode : public QSGNode {
public:
    ~GlowNode() override
    {
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
        if (texture)
            delete texture.data();
    }
    void setTexture(QSGTexture *next)
    {
        QPointer<QSGTexture> previous = texture;
        texture = next;
        for (QSGImageNode *part : std::as_const(parts)) {
            part->setTexture(next);
            part->setFiltering(QSGTexture::Linear);
        }
        if (previous)
            delete previous.data();
    }
    QList<QSGImageNode *> parts;
    QPointer<QSGTexture> texture;
    int border = 0;
};

} // namespace

CardGlow::CardGlow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_notifier.prime(*this);
}

void CardGlow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_imageDirty = true;
    update();
    publish();
}

void CardGlow::setBlur(qreal blur)
{
    blur = qMax<qreal>(0, blur);
    if (qFuzzyCompare(blur + 1, m_blur + 1))
        return;
    m_blur = blur;
    m_imageDirty = true;
    update();
    publish();
}

void CardGlow::setRadius(qreal radius)
{
    radius = qMax<qreal>(0, radius);
    if (qFuzzyCompare(radius + 1, m_radius + 1))
        return;
    m_radius = radius;
    m_imageDirty = true;
    update();
    publish();
}

qreal CardGlow::margin() const
{
    return std::ceil(m_blur) + 2;
}

QImage CardGlow::glowImage(const QColor &color, qreal blur, qreal radius)
{
    const int m = int(std::ceil(blur)) + 2;
    const int r = int(std::ceil(radius));
    const int size = 2 * m + 2 * r + 1;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A box blur radius is twice the gaussian's sigma, as in a CSS box shadow.
    const double sigma = qMax(0.5, blur / 2.0);
    const double lo = m, hi = m + 2 * r + 1; // the box's edges in the picture
    const double rr = radius;
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Signed distance to the rounded box: negative inside.
            const double cx = qBound(lo + rr, px, hi - rr);
            const double cy = qBound(lo + rr, py, hi - rr);
            const double dx = px - cx, dy = py - cy;
            const double d = std::sqrt(dx * dx + dy * dy) - rr;
            const double a = 0.5 * std::erfc(d / (sigma * std::sqrt(2.0)));
            const double alpha = color.alphaF() * qBound(0.0, a, 1.0);
            line[x] = qRgba(int(std::lround(color.redF() * alpha * 255)), int(std::lround(color.greenF() * alpha * 255)),
                            int(std::lround(color.blueF() * alpha * 255)), int(std::lround(alpha * 255)));
        }
    }
    return image;
}

QSGNode *CardGlow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<GlowNode *>(old);
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        delete node;
        m_imageDirty = true;
        return nullptr;
    }
    if (!node) {
        node = new GlowNode;
        for (int i = 0; i < 9; ++i) {
            QSGImageNode *part = window()->createImageNode();
            part->setOwnsTexture(false);
            node->parts << part;
            node->appendChildNode(part);
        }
        m_imageDirty = true;
    }
    if (m_imageDirty) {
        const QImage image = glowImage(m_color, m_blur, m_radius);
        QSGTexture *texture = window()->createTextureFromImage(image);
        texture->setFiltering(QSGTexture::Linear);
        node->setTexture(texture);
        node->border = int(std::ceil(m_blur)) + 2 + int(std::ceil(m_radius));
        m_imageDirty = false;
    }
    // Corners never larger than half the item: a small item still shows a closed shadow.
    const qreal b = node->border;
    const qreal t = qMin<qreal>(b, qMin(width(), height()) / 2);
    const qreal xs[] = {0, t, width() - t, width()};
    const qreal ys[] = {0, t, height() - t, height()};
    const qreal us[] = {0, b, b + 1, 2 * b + 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            QSGImageNode *part = node->parts.at(row * 3 + col);
            part->setRect(QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
            part->setSourceRect(QRectF(QPointF(us[col], us[row]), QPointF(us[col + 1], us[row + 1])));
        }
    return node;
}
