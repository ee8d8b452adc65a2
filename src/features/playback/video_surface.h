// The item that draws a player's video. It renders through a libmpv render context: OpenGL into
// a framebuffer object when the window's scene graph runs on OpenGL, libmpv's software renderer
// into an image otherwise. The texture is rendered at `outputSize` (or the item's size in
// pixels) in the video's proportions and laid into the item by `fit`.
//
// A player has one render context at a time; the context lives in the item's scene graph node,
// so it is created and freed on the render thread, and the node keeps the player's handle until
// the context is freed. Disposing the player while the item shows it drops the node.
#pragma once

#include "mpv_player.h"

#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <memory>

struct VideoSurfaceWake;

class VideoSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    // The texture size; an invalid size follows the item.
    Q_PROPERTY(QSize outputSize READ outputSize WRITE setOutputSize NOTIFY outputSizeChanged)
    // Frames of the video drawn so far (libmpv's black before the video has a size is none),
    // and the renderer in use ("opengl", "software"; empty before the first frame), so views and
    // tests can tell that the video is running.
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)
    Q_PROPERTY(QString renderer READ renderer NOTIFY rendererChanged)

public:
    enum Fit { Contain, Cover };
    Q_ENUM(Fit)

    explicit VideoSurface(QQuickItem *parent = nullptr);
    ~VideoSurface() override;

    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    QSize outputSize() const { return m_outputSize; }
    void setOutputSize(QSize size);
    int framesRendered() const { return m_framesRendered; }
    QString renderer() const { return m_renderer; }
    // Counts from none again: the player a view keeps across media holds the last frame of the
    // previous one until the next one's first, which is no frame of the new media.
    Q_INVOKABLE void restartCount();

signals:
    void playerChanged();
    void fitChanged();
    void outputSizeChanged();
    void framesRenderedChanged();
    void rendererChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    Q_INVOKABLE void takeRenderCount();
    Q_INVOKABLE void renderContextReady();

    QPointer<MpvPlayer> m_player;
    std::shared_ptr<MpvHandle> m_handle;
    Fit m_fit = Contain;
    QSize m_outputSize;
    int m_framesRendered = 0;
    QString m_renderer;
    std::shared_ptr<VideoSurfaceWake> m_wake;
};
