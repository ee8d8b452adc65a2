// Draws a GifPlayer's current frame by a fit, centred; nothing until the player has loaded.
#pragma once

#include "animation_painter.h"
#include "gif_player.h"

#include <QPointer>
#include <QQuickItem>

class GifFrameView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GifPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(BoxFit::Value fit READ fit WRITE setFit NOTIFY fitChanged)

public:
    explicit GifFrameView(QQuickItem *parent = nullptr);
    GifPlayer *player() const { return m_player; }
    void setPlayer(GifPlayer *player);
    BoxFit::Value fit() const { return m_fit; }
    void setFit(BoxFit::Value fit);

signals:
    void playerChanged();
    void fitChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    // Not owned; it turns null when the player is destroyed, and painting then treats it as no
    // frame.
    QPointer<GifPlayer> m_player;
    // Kept so that setPlayer can drop the old player's link before it follows another.
    QMetaObject::Connection m_connection;
    BoxFit::Value m_fit = BoxFit::Contain;
    // The texture is behind the player's frame; true at first, so the first paint uploads.
    bool m_frameStale = true;
};
