// The link between an animated picture's player and controls drawn elsewhere: a playback scope
// (a text id the caller chooses, such as "detail:" + asset id) has one controller, whose
// snapshot the player publishes and whose requests the player carries out.
//
//   auto controller = AnimatedRasterPlayback::of(scope).animatedRasterPlaybackProvider().get(scopeId);
//   controller->snapshot();            the latest AnimatedRasterPlaybackSnapshot
//   controller->toggle();              no-op while no player is attached
// Entries are auto-dispose: a scope's controller lives while a player or a control holds it.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AnimatedRasterPlayerState;

class AnimatedRasterPlaybackSnapshot {
    Q_GADGET
    QML_VALUE_TYPE(animatedRasterPlaybackSnapshot)
    Q_PROPERTY(bool isPlaying MEMBER isPlaying)
    Q_PROPERTY(qint64 positionMs READ positionMs)
    Q_PROPERTY(qint64 durationMs READ durationMs)
    Q_PROPERTY(double progress READ progress)
    Q_PROPERTY(bool canScrub READ canScrub)

public:
    bool isPlaying = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};

    qint64 positionMs() const { return position.count(); }
    qint64 durationMs() const { return duration.count(); }
    // position ÷ duration clamped to 0..1; 0 under a millisecond of duration.
    double progress() const;
    bool canScrub() const { return duration.count() >= 1; }
    bool operator==(const AnimatedRasterPlaybackSnapshot &) const = default;
};

class AnimatedRasterPlaybackController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per playback scope, from AnimatedRasterPlayback")
    Q_PROPERTY(AnimatedRasterPlaybackSnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    explicit AnimatedRasterPlaybackController(QString scopeId, QObject *parent = nullptr);

    const QString &scopeId() const { return m_scopeId; }
    AnimatedRasterPlaybackSnapshot snapshot() const { return m_snapshot; }
    void setSnapshot(const AnimatedRasterPlaybackSnapshot &snapshot);

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void seekToProgress(double fraction);

    // A later player in the same scope replaces an earlier one.
    void attach(AnimatedRasterPlayerState *player);
    // Forgets `player` if, and only if, it is the attached one.
    void detach(AnimatedRasterPlayerState *player);
    AnimatedRasterPlayerState *attachedPlayer() const;

signals:
    void snapshotChanged();

private:
    QString m_scopeId;
    AnimatedRasterPlaybackSnapshot m_snapshot;
    QPointer<AnimatedRasterPlayerState> m_player;
};

// The open library's playback scopes, a child of its library scope made on first use.
class AnimatedRasterPlayback : public QObject {
    Q_OBJECT

public:
    static AnimatedRasterPlayback &of(AppScope &scope);
    explicit AnimatedRasterPlayback(QObject *library);
    ~AnimatedRasterPlayback() override;

    ProviderFamily<QString, AnimatedRasterPlaybackController> &animatedRasterPlaybackProvider() const { return *m_controllers; }

private:
    std::unique_ptr<ProviderFamily<QString, AnimatedRasterPlaybackController>> m_controllers;
};

// What QML controls hold to watch one scope: the scope's controller while `playbackScopeId` is set.
class AnimatedRasterPlaybackWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString playbackScopeId READ playbackScopeId WRITE setPlaybackScopeId NOTIFY playbackScopeIdChanged)
    Q_PROPERTY(AnimatedRasterPlaybackController *controller READ controller NOTIFY controllerChanged)

public:
    explicit AnimatedRasterPlaybackWatch(QObject *parent = nullptr);
    ~AnimatedRasterPlaybackWatch() override;
    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString playbackScopeId() const { return m_scopeId; }
    void setPlaybackScopeId(const QString &id);
    AnimatedRasterPlaybackController *controller() const { return m_controller.get(); }

signals:
    void scopeChanged();
    void playbackScopeIdChanged();
    void controllerChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void follow();

    QPointer<AppScope> m_scope;
    QString m_scopeId;
    std::shared_ptr<AnimatedRasterPlaybackController> m_controller;
    QMetaObject::Connection m_switch;
    PropertyNotifier m_notifier;
};
