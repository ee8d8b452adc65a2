/*
 * Advances a looping animation and reports its position. FrameTicker measures the time since its
 * start on each window frame, and GameLoopController turns that into a bounded step, hands it to a
 * callback given by its creator and emits `ticked`. AnimationState adds steps to its time and
 * derives the frame index from it. WebpAnimationController starts and stops state and loop
 * together and relays the loop's signals as `changed` until it is disposed.
 */
#include "animation_state.h"

#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace {
// In seconds.
constexpr double kMaxStep = 1.0 / 60.0;
}

double AnimationState::passTime() const
{
    const double total = double(totalDuration().count()) / 1000.0;
    if (total <= 0)
        return 0;
    // With a total of 0.4 s, a time of 1.0 s lies 0.2 s into its pass. The zero check above keeps
    // fmod from yielding NaN.
    return std::fmod(m_currentTime, total);
}

std::chrono::milliseconds AnimationState::position() const
{
    if (totalDuration().count() <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(std::llround(passTime() * 1000.0)));
}

double AnimationState::progress() const
{
    const double total = double(totalDuration().count()) / 1000.0;
    if (m_sheet->frames.size() <= 1 || total == 0)
        return 0;
    return passTime() / total;
}

void AnimationState::update(double step)
{
    // While paused the step is dropped, so a loop that still ticks does not move the animation.
    if (!m_playing)
        return;
    m_currentTime += step;
    recomputeFrame();
}

void AnimationState::reset()
{
    m_playing = false;
    m_currentTime = 0;
    m_frame = 0;
}

void AnimationState::seekToTime(double seconds)
{
    // Only the lower end is limited; a time beyond the total wraps into a later pass.
    m_currentTime = std::max(0.0, seconds);
    recomputeFrame();
}

void AnimationState::recomputeFrame()
{
    if (m_sheet->frames.size() <= 1) {
        m_frame = 0;
        return;
    }
    const double total = double(totalDuration().count()) / 1000.0;
    m_frame = FrameTiming::getFrameIndex(*m_sheet, total > 0 ? passTime() / total : 0);
}

QString AnimationState::toString() const
{
    return QStringLiteral("AnimationState(currentTime: %1s, frame: %2/%3, isPlaying: %4, progress: %5)")
        .arg(m_currentTime, 0, 'f', 2)
        .arg(m_frame)
        .arg(m_sheet->frameCount - 1)
        .arg(m_playing ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(progress(), 0, 'f', 2);
}

FrameTicker::FrameTicker(Callback callback, QObject *parent) : QObject(parent), m_callback(std::move(callback)) {}

void FrameTicker::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // The old window's signal must be cut first, or both windows would drive the ticker.
    disconnect(m_connection);
    m_window = window;
    if (m_window)
        // Emitted on the UI thread before each frame is synchronised, whichever render loop runs.
        m_connection = connect(m_window, &QQuickWindow::afterAnimating, this, &FrameTicker::onFrame);
    // A ticker started before it had a window gets its first frame requested here.
    if (m_active && m_window)
        m_window->update();
}

void FrameTicker::start()
{
    if (m_active)
        return;
    m_active = true;
    // Restarting the clock makes the elapsed time count from this start, matching the zero that
    // GameLoopController::start stores.
    m_clock.start();
    if (m_window)
        m_window->update();
}

void FrameTicker::stop()
{
    m_active = false;
}

void FrameTicker::onFrame()
{
    if (!m_active || !m_callback)
        return;
    m_callback(std::chrono::microseconds(m_clock.nsecsElapsed() / 1000));
    // Checked again because the callback may have stopped the ticker. Requesting the next frame
    // here is what keeps the ticks coming.
    if (m_active && m_window)
        m_window->update();
}

GameLoopController::GameLoopController(FrameTicker *ticker, TickCallback onTick, QObject *parent)
    : QObject(parent), m_ticker(ticker), m_onTick(std::move(onTick))
{
    // Parenting makes the loop the owner; the QPointer turns null if the ticker is deleted
    // earlier.
    if (m_ticker)
        m_ticker->setParent(this);
}

GameLoopController::~GameLoopController() = default;

void GameLoopController::start()
{
    if (m_running)
        return;
    m_running = true;
    // Zero marks that no tick has come yet, so the time spent stopped never enters a step.
    m_lastElapsed = std::chrono::microseconds(0);
    if (m_ticker)
        m_ticker->start();
}

void GameLoopController::stop()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_ticker)
        m_ticker->stop();
    emit stopped();
}

void GameLoopController::dispose()
{
    // Stopping comes first, so a running loop still emits `stopped` before its connections are cut
    // below.
    stop();
    delete m_ticker;
    m_onTick = nullptr;
    disconnect(this, nullptr, nullptr, nullptr);
}

void GameLoopController::tick(std::chrono::microseconds elapsed)
{
    if (!m_running)
        return;
    // A first tick, or one after a restart, advances one 60 Hz frame; later ones their real
    // step, never more than that: a slow display slows the animation instead of skipping frames.
    double step = kMaxStep;
    // Going from 100000 to 133333 microseconds would be 0.0333 s and is cut to 1/60 s; an 8333
    // microsecond gap passes as it is. An elapsed time that runs backwards gives 0.
    if (m_lastElapsed.count() != 0)
        step = std::clamp(double((elapsed - m_lastElapsed).count()) / 1e6, 0.0, kMaxStep);
    m_deltaTime = step;
    m_lastElapsed = elapsed;
    // The callback runs before the signal, so listeners to `ticked` see the state it has already
    // changed.
    if (m_onTick)
        m_onTick(step);
    emit ticked();
}

QString GameLoopController::toString() const
{
    return QStringLiteral("GameLoopController(deltaTime: %1s, isRunning: %2)")
        .arg(m_deltaTime, 0, 'f', 4)
        .arg(m_running ? QStringLiteral("true") : QStringLiteral("false"));
}

WebpAnimationController::WebpAnimationController(std::shared_ptr<AnimationState> state, GameLoopController *loop, QObject *parent)
    : QObject(parent), m_state(std::move(state)), m_loop(loop)
{
    if (m_loop) {
        connect(m_loop, &GameLoopController::ticked, this, [this] {
            if (!m_disposed)
                emit changed();
        });
        // A run of the loop ended (pause or disposal): listeners hear once more.
        connect(m_loop, &GameLoopController::stopped, this, [this] {
            if (!m_disposed)
                emit changed();
        });
    }
}

WebpAnimationController::~WebpAnimationController()
{
    dispose();
}

void WebpAnimationController::play()
{
    if (m_disposed || !m_state)
        return;
    m_state->play();
    if (m_loop)
        m_loop->start();
    emit changed();
}

void WebpAnimationController::pause()
{
    if (m_disposed || !m_state)
        return;
    m_state->pause();
    // Stopping a running loop already emits `changed` through `stopped`, so listeners hear twice
    // here; the emit below also covers a loop that was absent or not running.
    if (m_loop)
        m_loop->stop();
    emit changed();
}

void WebpAnimationController::seekToProgress(double fraction)
{
    if (m_disposed || !m_state)
        return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The total is in milliseconds and the seek in seconds: half of 400 ms seeks to 0.2 s. The
    // playing flag is left alone.
    m_state->seekToTime(double(m_state->totalDuration().count()) * f / 1000.0);
    emit changed();
}

void WebpAnimationController::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so a nested or repeated call returns at once and the destructor can
    // call this again.
    m_disposed = true;
    if (m_loop) {
        // Disconnected before the loop is disposed, since its `stopped` signal would otherwise
        // come back here.
        disconnect(m_loop, nullptr, this, nullptr);
        m_loop->dispose();
        // Deletion waits for the event loop, as this may be running inside one of the loop's own
        // signals.
        m_loop->deleteLater();
    }
    disconnect(this, &WebpAnimationController::changed, nullptr, nullptr);
}

std::chrono::milliseconds WebpAnimationController::duration() const
{
    return m_state ? m_state->totalDuration() : std::chrono::milliseconds(0);
}

std::chrono::milliseconds WebpAnimationController::position() const
{
    return m_state ? m_state->position() : std::chrono::milliseconds(0);
}

bool WebpAnimationController::isPlaying() const
{
    return m_state && m_state->isPlaying();
}

int WebpAnimationController::currentFrame() const
{
    return m_state ? m_state->currentFrame() : 0;
}

QString WebpAnimationController::toString() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("WebpAnimationController(currentFrame: %1, isPlaying: %2, isCompleted: %3)")
        .arg(currentFrame()).arg(flag(isPlaying()), flag(isCompleted()));
}
