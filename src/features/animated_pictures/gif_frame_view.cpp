/*
 * Paints a player's current GIF frame as a single scene graph image node, scaled by the fit and
 * centred in the item. The player's updated signal marks the frame stale and asks for a repaint,
 * and the next paint uploads the frame as a texture. A new fit only moves the node's rectangle and
 * leaves the texture alone.
 */
#include "gif_frame_view.h"

#include <QQuickWindow>
#include <QSGImageNode>

GifFrameView::GifFrameView(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
}

void GifFrameView::setPlayer(GifPlayer *player)
{
    if (player == m_player)
        return;
    disconnect(m_connection);
    m_player = player;
    if (m_player)
        m_connection = connect(m_player, &GifPlayer::updated, this, [this] {
            m_frameStale = true;
            update();
        });
    m_frameStale = true;
    emit playerChanged();
    update();
}

void GifFrameView::setFit(BoxFit::Value fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    update();
}

QSGNode *GifFrameView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const QImage frame = m_player && m_player->isLoaded() ? m_player->currentImage() : QImage();
    if (frame.isNull() || width() <= 0 || height() <= 0) {
        // The returned null tells the scene graph that the old node is gone.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture, even when the frame itself was uploaded before.
        m_frameStale = true;
    }
    if (m_frameStale) {
        // A GIF's frames differ in content: each shown frame is uploaded once.
        node->setTexture(window()->createTextureFromImage(frame));
        m_frameStale = false;
    }
    const QSizeF fitted = applyBoxFit(m_fit, QSizeF(frame.size()), size());
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(frame.size())));
    node->setRect(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    return node;
}
