#include "video_surface.h"

#include "mpv_library.h"
#include "features/playback/logic/video_geometry.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <atomic>
#include <mutex>

// What libmpv's render thread callback may reach: the item while it lives, and the frame count.
struct VideoSurfaceWake {
    std::mutex mutex;
    VideoSurface *item = nullptr;
    std::atomic<int> frames{0};

    void post(const char *method)
    {
        std::lock_guard lock(mutex);
        // Queued events of an item that goes are dropped with it.
        if (item)
            QMetaObject::invokeMethod(item, method, Qt::QueuedConnection);
    }
};

namespace {

void onRenderUpdate(void *wake)
{
    static_cast<VideoSurfaceWake *>(wake)->post("update");
}

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// The scene graph node that owns the render context. Made and deleted on the render thread.
class VideoNode : public QSGSimpleTextureNode {
public:
    VideoNode(QQuickWindow *window, std::shared_ptr<MpvHandle> handle, std::shared_ptr<VideoSurfaceWake> wake)
        : m_window(window), m_handle(std::move(handle)), m_wake(std::move(wake))
    {
        setOwnsTexture(true);
        setFiltering(QSGTexture::Linear);
        m_gl = window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL && QOpenGLContext::currentContext();
        bool expected = false;
        if (!m_handle->renderContextTaken.compare_exchange_strong(expected, true)) {
            qWarning("VideoSurface: the player already renders into another view");
            return;
        }
        m_owns = true;
        mpv_opengl_init_params gl{glProcAddress, nullptr};
        const char *api = m_gl ? MPV_RENDER_API_TYPE_OPENGL : MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {m_gl ? MPV_RENDER_PARAM_OPENGL_INIT_PARAMS : MPV_RENDER_PARAM_INVALID, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Creating the context issues OpenGL calls of libmpv's own.
        if (m_gl)
            window->beginExternalCommands();
        const int error = MpvLibrary::get().renderContextCreate(&m_context, m_handle->handle, params);
        if (m_gl)
            window->endExternalCommands();
        if (error < 0) {
            qWarning("VideoSurface: no render context: %s", MpvLibrary::get().errorString(error));
            m_context = nullptr;
            return;
        }
        MpvLibrary::get().renderContextSetUpdateCallback(m_context, onRenderUpdate, m_wake.get());
        m_wake->post("renderContextReady");
        if (m_gl)
            m_connection = QObject::connect(window, &QQuickWindow::beforeRendering, [this] { renderGl(); });
    }

    ~VideoNode() override
    {
        QObject::disconnect(m_connection);
        if (m_context) {
            // Freed before the handle can go: the node holds it until here.
            MpvLibrary::get().renderContextFree(m_context);
        }
        m_fbo.reset();
        if (m_owns)
            m_handle->renderContextTaken = false;
    }

    bool valid() const { return m_context; }
    bool usesOpenGl() const { return m_gl; }
    const std::shared_ptr<MpvHandle> &handle() const { return m_handle; }

    // Renders when libmpv has a new frame or the size changed. Software: here, in the sync
    // step; OpenGL: in the window's next beforeRendering. Before the player knows its video's
    // size libmpv only draws its black background: that is no frame of the video, and a view
    // keeps its still picture over it.
    void update(QSize size, bool hasVideo)
    {
        m_hasVideo = hasVideo;
        const bool resized = size != m_size;
        m_size = size;
        const bool frame = MpvLibrary::get().renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME;
        if (!frame && !resized && texture())
            return;
        if (m_gl) {
            if (!m_fbo || m_fbo->size() != size) {
                m_fbo = std::make_unique<QOpenGLFramebufferObject>(size);
                setTexture(QNativeInterface::QSGOpenGLTexture::fromNative(m_fbo->texture(), m_window, size));
            }
            m_renderPending = true;
            return;
        }
        QImage image(size, QImage::Format_RGBX8888);
        int sw[2] = {size.width(), size.height()};
        size_t stride = size_t(image.bytesPerLine());
        const char *format = "rgb0";
        int block = 0; // never wait for a frame's display time on the thread that draws the window
        mpv_render_param params[] = {{MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_SW_SIZE, sw},
                                     {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (MpvLibrary::get().renderContextRender(m_context, params) >= 0) {
            setTexture(m_window->createTextureFromImage(image));
            counted();
        }
    }

private:
    // libmpv draws assuming OpenGL's default fixed-function state, and the scene graph leaves its
    // own behind from the last frame (blending, depth test, ...): with blending on, the first
    // player drawn in a frame came out black while the next one (drawn after libmpv restored
    // the defaults) was fine.
    static void resetGlState()
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
            f->glDisable(capability);
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        f->glDepthMask(GL_TRUE);
        f->glStencilMask(0xffffffff);
    }

    void renderGl()
    {
        if (!m_renderPending || !m_fbo)
            return;
        m_renderPending = false;
        m_window->beginExternalCommands();
        resetGlState();
        mpv_opengl_fbo target{int(m_fbo->handle()), m_fbo->width(), m_fbo->height(), 0};
        int flip = 0;
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        const bool drawn = MpvLibrary::get().renderContextRender(m_context, params) >= 0;
        m_window->endExternalCommands();
        markDirty(QSGNode::DirtyMaterial);
        if (drawn)
            counted();
    }

    void counted()
    {
        if (!m_hasVideo)
            return;
        ++m_wake->frames;
        m_wake->post("takeRenderCount");
    }

    QQuickWindow *m_window;
    std::shared_ptr<MpvHandle> m_handle;
    std::shared_ptr<VideoSurfaceWake> m_wake;
    mpv_render_context *m_context = nullptr;
    bool m_gl = false;
    bool m_owns = false;
    bool m_renderPending = false;
    bool m_hasVideo = false;
    QSize m_size;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QMetaObject::Connection m_connection;
};

} // namespace

VideoSurface::VideoSurface(QQuickItem *parent) : QQuickItem(parent), m_wake(std::make_shared<VideoSurfaceWake>())
{
    m_wake->item = this;
    setFlag(ItemHasContents, true);
}

VideoSurface::~VideoSurface()
{
    if (m_player)
        m_player->detachView();
    std::lock_guard lock(m_wake->mutex);
    m_wake->item = nullptr;
}

void VideoSurface::renderContextReady()
{
    if (m_player)
        m_player->renderTargetReady();
}

void VideoSurface::setPlayer(MpvPlayer *player)
{
    if (player == m_player)
        return;
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        m_player->detachView();
    }
    m_player = player;
    if (player)
        player->attachView();
    m_handle = player ? player->handle() : nullptr;
    if (player) {
        connect(player, &MpvPlayer::disposedChanged, this, [this] {
            m_handle = m_player ? m_player->handle() : nullptr;
            update();
        });
        connect(player, &QObject::destroyed, this, [this] {
            m_handle.reset();
            update();
        });
        connect(player, &MpvPlayer::videoSizeChanged, this, &QQuickItem::update);
    }
    update();
    emit playerChanged();
}

void VideoSurface::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    update();
    emit fitChanged();
}

void VideoSurface::setOutputSize(QSize size)
{
    if (size == m_outputSize)
        return;
    m_outputSize = size;
    update();
    emit outputSizeChanged();
}

void VideoSurface::restartCount()
{
    m_wake->frames = 0;
    if (m_framesRendered != 0) {
        m_framesRendered = 0;
        emit framesRenderedChanged();
    }
}

void VideoSurface::takeRenderCount()
{
    const int frames = m_wake->frames.load();
    if (frames != m_framesRendered) {
        m_framesRendered = frames;
        emit framesRenderedChanged();
    }
}

QSGNode *VideoSurface::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<VideoNode *>(oldNode);
    // A node of another (or no) handle goes here, on the render thread: the scene graph keeps
    // whatever is returned and deletes nothing itself. Its render context is freed with it.
    const bool shown = m_handle && width() > 0 && height() > 0 && window();
    if (node && (!shown || node->handle() != m_handle)) {
        delete node;
        node = nullptr;
    }
    if (!shown)
        return nullptr;
    if (!node) {
        node = new VideoNode(window(), m_handle, m_wake);
        const QString renderer = node->usesOpenGl() ? QStringLiteral("opengl") : QStringLiteral("software");
        if (renderer != m_renderer) {
            m_renderer = renderer;
            QMetaObject::invokeMethod(this, &VideoSurface::rendererChanged, Qt::QueuedConnection);
        }
    }
    if (!node->valid()) {
        // Another view still holds the player's render context (it lets go as its node goes, in
        // a later frame), or none could be made: a node without a texture would crash the
        // software renderer, so draw nothing and ask again next frame.
        delete node;
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        return nullptr;
    }
    const QSize video = m_player ? m_player->videoSize() : QSize();
    const QSize wanted = m_outputSize.isValid() && !m_outputSize.isEmpty()
                             ? m_outputSize
                             : (size() * window()->effectiveDevicePixelRatio()).toSize();
    const QSize texture = videoRenderSize(wanted, video);
    node->update(texture, video.isValid() && !video.isEmpty());
    const VideoPlacement placement = placeVideo(size(), texture, m_fit == Cover ? VideoFit::Cover : VideoFit::Contain);
    node->setRect(placement.target);
    node->setSourceRect(placement.source);
    return node;
}
