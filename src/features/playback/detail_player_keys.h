// The detail view's keys on the window's detail player: Space and Shift+arrows reach the player
// the detail player service has, never making one (no media open: the key does nothing).
#pragma once

#include "core/shortcuts/actions.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class DetailPlayerService;
class MpvPlayer;

class DetailPlayerKeys : public DetailPlayerControl {
    Q_OBJECT
    QML_ELEMENT
    // The window's scope, whose playback holds the detail player service.
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    explicit DetailPlayerKeys(QObject *parent = nullptr) : DetailPlayerControl(parent) {}
    // A service of the caller's own (tests).
    DetailPlayerKeys(DetailPlayerService *service, QObject *parent);

    AppScope *scope() const;
    void setScope(AppScope *scope);

    bool isPlaying() const override;
    void play() override;
    void pause() override;
    qint64 positionUs() const override;
    void seekUs(qint64 positionUs) override;

signals:
    void scopeChanged();

private:
    MpvPlayer *player() const;

    QPointer<AppScope> m_scope;
    QPointer<DetailPlayerService> m_service;
};
