// The window's playback: its player registry and the player services of the detail viewer, of
// presentation mode and of the hover previews, made on first use and kept for the window process (a library switch
// leaves them as they are).
#pragma once

#include <QObject>
#include <QPointer>

class AppScope;
class DetailPlayerService;
class HoverPlayerService;
class PlayerRegistry;
class PresentationPlayerService;

class PlaybackScope : public QObject {
    Q_OBJECT
public:
    static PlaybackScope &of(AppScope &scope);
    ~PlaybackScope() override;

    PlayerRegistry *playerRegistry() const { return m_registry; }
    // The one detail player service of the window process, built on first read.
    DetailPlayerService *detailPlayerServiceProvider();
    // Presentation mode's player service, apart from the detail viewer's, built on first read.
    PresentationPlayerService *presentationPlayerServiceProvider();
    // The one player of every hover preview (the grid's, the picker's, the tag card's), built on
    // first read and kept for the window process.
    HoverPlayerService *hoverPlayerServiceProvider();

private:
    explicit PlaybackScope(AppScope &scope);

    AppScope &m_scope;
    PlayerRegistry *m_registry;
    QPointer<DetailPlayerService> m_detail;
    QPointer<PresentationPlayerService> m_presentation;
    QPointer<HoverPlayerService> m_hover;
};
