// The window's playback: its player registry and the detail viewer's player service, made on
// first use and kept for the window process (a library switch leaves them as they are).
#pragma once

#include <QObject>
#include <QPointer>

class AppScope;
class DetailPlayerService;
class PlayerRegistry;

class PlaybackScope : public QObject {
    Q_OBJECT
public:
    static PlaybackScope &of(AppScope &scope);
    ~PlaybackScope() override;

    PlayerRegistry *playerRegistry() const { return m_registry; }
    // The one detail player service of the window process, built on first read.
    DetailPlayerService *detailPlayerServiceProvider();

private:
    explicit PlaybackScope(AppScope &scope);

    AppScope &m_scope;
    PlayerRegistry *m_registry;
    QPointer<DetailPlayerService> m_detail;
};
