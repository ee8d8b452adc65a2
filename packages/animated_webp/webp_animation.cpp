/*
 * Drives one animated image from its source to the screen. A new source or the component's
 * completion starts a load; when its future finishes, the sheet is kept and a state, ticker, loop
 * and controller are built around it, then playback starts. The ticker calls the loop, the loop
 * steps the state and asks for a repaint, and updatePaintNode turns the state into a source
 * rectangle on one texture. m_generation ties each result to the load that asked for it, so a late
 * answer for an older source changes nothing.
 */
#include "webp_animation.h"

#include "webp_decoder.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

WebpAnimation::WebpAnimation(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

WebpAnimation::~WebpAnimation()
{
    ++m_generation;
    if (m_controller)
        m_controller->dispose();
}

void WebpAnimation::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    // Until QML has set all properties only the address is stored; componentComplete then makes
    // the first load.
    if (isComponentComplete()) {
        // Clearing comes first because loadAnimation returns at once for an empty source, and the
        // old picture must be gone then too.
        clear();
        loadAnimation();
    }
}

void WebpAnimation::setFit(BoxFit::Value fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    update();
}

void WebpAnimation::componentComplete()
{
    QQuickItem::componentComplete();
    loadAnimation();
}

void WebpAnimation::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The ticker follows the item from window to window. The new window is null when the item
    // leaves its scene.
    if (change == ItemSceneChange && m_controller && m_controller->loop() && m_controller->loop()->ticker())
        m_controller->loop()->ticker()->setWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void WebpAnimation::clear()
{
    // Whatever the running load brings is dropped: the generation moved on.
    ++m_generation;
    retireController();
    // Read before the resets below, so that readyChanged is emitted only when the value really
    // falls from true to false.
    const bool wasReady = ready();
    m_sheet.reset();
    m_state.reset();
    m_textureStale = true;
    if (!m_error.isEmpty()) {
        m_error.clear();
        emit errorChanged();
    }
    if (wasReady)
        emit readyChanged();
    update();
}

void WebpAnimation::retireController()
{
    // Disposed at once, so it stops at once; deleted later, so an owner still holding it (its
    // QPointer) sees it go instead of a stale object piling up under this view.
    if (m_controller) {
        m_controller->dispose();
        m_controller->deleteLater();
    }
    m_controller = nullptr;
}

void WebpAnimation::loadAnimation()
{
    const int generation = ++m_generation;
    if (m_source.isEmpty())
        return;
    WebpDecoder *decoder = WebpDecoder::of(this);
    if (!decoder) {
        m_error = QStringLiteral("No QML engine to decode with");
        emit errorChanged();
        return;
    }
    // Deleting a watcher does not cancel its future: the decoding runs on for the cache and for
    // other views.
    delete m_pending;
    m_pending = new QFutureWatcher<SpriteSheet>(this);
    // Connected before setFuture so that no signal is missed. A future already finished in the
    // cache still reports through the event loop, after this method has returned.
    connect(m_pending, &QFutureWatcherBase::finished, this, [this, generation, watcher = m_pending] {
        watcher->deleteLater();
        if (m_pending == watcher)
            m_pending = nullptr;
        if (generation != m_generation)
            return;
        const QFuture<SpriteSheet> future = watcher->future();
        try {
            // result() rethrows an exception stored in the future, which is how a failed read or
            // decoding gets here.
            m_sheet = std::make_shared<const SpriteSheet>(future.result());
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            emit errorChanged();
            update();
            return;
        }
        m_textureStale = true;
        initializeAnimationController();
        emit readyChanged();
        update();
        // A handler of controllerCreated or readyChanged may have set another source, which
        // retires this controller and moves the generation on.
        if (m_controller && generation == m_generation)
            m_controller->play();
    });
    m_pending->setFuture(decoder->decodeAnimation(WebpSource::fromUri(m_source)));
}

void WebpAnimation::initializeAnimationController()
{
    if (!m_sheet)
        return;
    retireController();
    m_state = std::make_shared<AnimationState>(m_sheet);
    auto *ticker = new FrameTicker({});
    // Held weakly, so the loop does not keep a dropped state alive; a step that comes after its
    // end does nothing.
    std::weak_ptr<AnimationState> weakState = m_state;
    auto *loop = new GameLoopController(ticker, [weakState](double step) {
        if (auto state = weakState.lock())
            state->update(step);
    }, this);
    // The ticker calls the loop; made after the loop so its callback can name it.
    ticker->setCallback([loop](std::chrono::microseconds elapsed) { loop->tick(elapsed); });
    ticker->setWindow(window());
    connect(loop, &GameLoopController::ticked, this, &QQuickItem::update);
    m_controller = new WebpAnimationController(m_state, loop, this);
    // The owner gets the controller before play() is called, with ready() already true.
    emit controllerCreated(m_controller);
}

// With a threaded render loop this runs on the render thread while the GUI thread waits, so the
// members are read without a lock.
QSGNode *WebpAnimation::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const AnimationPainter painter(m_sheet.get(), m_state.get(), m_fit);
    if (!painter.canPaint() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it gets another one or is deleted itself. A new node
        // has none yet, hence the stale mark below.
        node->setOwnsTexture(true);
        m_textureStale = true;
    }
    if (m_textureStale) {
        // The one upload of this sheet for this view.
        node->setTexture(window()->createTextureFromImage(m_sheet->image));
        node->setFiltering(QSGTexture::Linear);
        m_textureStale = false;
    }
    node->setSourceRect(painter.sourceRect());
    node->setRect(painter.destinationRect(size()));
    return node;
}
