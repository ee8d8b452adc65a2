// The playback half: the animation's clock (`AnimationState`), the frame loop that advances it
// once per displayed frame (`GameLoopController` over a `FrameTicker`), and the controller a
// view hands its owner (`WebpAnimationController`).
#pragma once

#include "sprite_sheet.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

class QQuickWindow;

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SpriteSheet> sheet) : m_sheet(std::move(sheet)) {}

    const SpriteSheet &sheet() const { return *m_sheet; }
    double currentTime() const { return m_currentTime; } // seconds, growing across loops
    bool isPlaying() const { return m_playing; }
    int currentFrame() const { return m_frame; }
    std::chrono::milliseconds totalDuration() const { return m_sheet->totalDuration(); }
    std::chrono::milliseconds position() const;
    double progress() const;

    // Adds `step` seconds while playing.
    void update(double step);
    void play() { m_playing = true; }
    void pause() { m_playing = false; }
    void reset();
    void seekToTime(double seconds);
    QString toString() const;

private:
    void recomputeFrame();
    double passTime() const; // currentTime modulo the total duration

    std::shared_ptr<const SpriteSheet> m_sheet;
    double m_currentTime = 0;
    bool m_playing = false;
    int m_frame = 0;
};

// Calls back on every frame a window draws, with the time since `start`, and asks the window
// for the next frame while it runs, so a stopped ticker costs nothing.
class FrameTicker : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(std::chrono::microseconds elapsed)>;
    FrameTicker(Callback callback, QObject *parent = nullptr);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void setWindow(QQuickWindow *window);
    void start();
    void stop();
    bool isActive() const { return m_active; }

private:
    void onFrame();

    Callback m_callback;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    QElapsedTimer m_clock;
    bool m_active = false;
};

class GameLoopController : public QObject {
    Q_OBJECT

public:
    using TickCallback = std::function<void(double step)>;
    // `ticker` (owned) may be null: then only `tick` advances the loop.
    GameLoopController(FrameTicker *ticker, TickCallback onTick, QObject *parent = nullptr);
    ~GameLoopController() override;

    void start();
    void stop();
    void dispose();
    // The ticker's callback: one step of at most 1/60 s.
    void tick(std::chrono::microseconds elapsed);

    double deltaTime() const { return m_deltaTime; }
    bool isRunning() const { return m_running; }
    FrameTicker *ticker() const { return m_ticker; }
    QString toString() const;

signals:
    void ticked();
    void stopped();

private:
    QPointer<FrameTicker> m_ticker;
    TickCallback m_onTick;
    double m_deltaTime = 0;
    std::chrono::microseconds m_lastElapsed{0};
    bool m_running = false;
};

// Play, pause, seek and the position of one playing animation. It belongs to its view, which
// disposes it on the next load or when it goes; the owner must then drop it.
class WebpAnimationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed over by WebpAnimation")

public:
    WebpAnimationController(std::shared_ptr<AnimationState> state, GameLoopController *loop, QObject *parent = nullptr);
    ~WebpAnimationController() override;

    void play();
    void pause();
    void seekToProgress(double fraction);
    void dispose();

    std::chrono::milliseconds duration() const;
    std::chrono::milliseconds position() const;
    bool isPlaying() const;
    int currentFrame() const;
    bool isCompleted() const { return false; } // it always loops
    bool isDisposed() const { return m_disposed; }
    AnimationState *state() const { return m_state.get(); }
    GameLoopController *loop() const { return m_loop; }
    QString toString() const;

signals:
    // Every tick while playing, and after each operation.
    void changed();

private:
    std::shared_ptr<AnimationState> m_state;
    QPointer<GameLoopController> m_loop;
    bool m_disposed = false;
};
