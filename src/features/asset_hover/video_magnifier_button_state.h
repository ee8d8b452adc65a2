// A video card's hover layer: resting on the card for the debut delay plays the video in the card
// itself on the shared hover player (a session from the start to the stop, a texture of at most
// 640 px, the still until the first frame), with a scrub band and the compact timeline; entering
// the magnifier stops it and opens the magnified box. Every start carries a generation: a stop,
// a drag starting or the layer going makes a start still waiting on the player do nothing more.
// The pointer leaving stops it, unless the card's reaction picker is open (then the picker
// closing with the pointer away does). An animated picture plays at once on its own player and
// is paused and rewound when it stops.
#pragma once

#include "core/settings/view_settings.h"
#include "core/utils/connection_list.h"
#include "core/utils/property_notifier.h"
#include "features/asset_grid/cards/card_asset.h"
#include "features/playback/hover_clock.h"
#include "hover_player_follow.h"
#include "hover_video_preview_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class HoverPlayerService;
class HoverVideoScrubber;
class VideoOutput;
class AnimatedRasterPlaybackController;
class AnimatedRasterPlayerState;
Q_MOC_INCLUDE("features/animated_pictures/animated_raster_player_state.h")
Q_MOC_INCLUDE("features/playback/video_surface.h")

class VideoMagnifierButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(HoverVideoPreviewState *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // List rows and a running grid zoom: resting on the card plays nothing.
    Q_PROPERTY(bool suppressHoverPlayback READ suppressHoverPlayback WRITE setSuppressHoverPlayback NOTIFY suppressHoverPlaybackChanged)
    Q_PROPERTY(double cardHeight READ cardHeight WRITE setCardHeight NOTIFY cardHeightChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool playingLocally READ playingLocally NOTIFY playingLocallyChanged)
    Q_PROPERTY(bool frameReady READ frameReady NOTIFY frameReadyChanged)
    Q_PROPERTY(bool magnifierOpen READ magnifierOpen NOTIFY magnifierOpenChanged)
    // The in-card picture and its controls show: playing here while the magnified box is closed.
    Q_PROPERTY(bool showInCard READ showInCard NOTIFY showInCardChanged)
    // The card's favourite and reactions over the playing picture ("grid.show_reaction_button").
    Q_PROPERTY(bool showSocial READ showSocial NOTIFY showSocialChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ videoOutput NOTIFY videoOutputChanged)
    // Seconds; 0 until known.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // The fraction asked for by a scrub until the player is within 0.02 of it, else the player's.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double bandHeight READ bandHeight NOTIFY bandHeightChanged)
    // An animated picture plays in the card on its own player, under "hover-card:" and its id,
    // without a session on the shared player.
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    Q_PROPERTY(QString animatedScopeId READ animatedScopeId NOTIFY animatedScopeIdChanged)
    // A sealed picture's credentialed address for the animated player; empty: its own file.
    Q_PROPERTY(QString animatedSource READ animatedSource NOTIFY animatedSourceChanged)

public:
    struct Dependencies {
        // The hover settings, none while they load; empty: the scope's.
        std::function<std::optional<PreviewSettingsState>()> previewSettings;
        // "grid.show_reaction_button"; empty: the scope's center-panel settings (on while they load).
        std::function<bool()> showReactionButton;
        // The shared player; empty: the scope's.
        HoverPlayerService *service = nullptr;
        // What the card plays; empty: `hoverMediaSource`.
        std::function<std::optional<QString>(const Asset &)> mediaSource;
    };

    explicit VideoMagnifierButtonState(QObject *parent = nullptr);
    ~VideoMagnifierButtonState() override;

    void setDependencies(Dependencies deps);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    HoverVideoPreviewState *overlay() const { return m_overlay; }
    void setOverlay(HoverVideoPreviewState *overlay);
    bool suppressHoverPlayback() const { return m_suppress; }
    void setSuppressHoverPlayback(bool suppress);
    double cardHeight() const { return m_cardHeight; }
    void setCardHeight(double height);
    bool hovering() const { return m_hovering; }
    bool playingLocally() const { return m_playingLocally; }
    bool frameReady() const { return m_frameReady; }
    bool magnifierOpen() const { return m_magnifierOpen; }
    bool showInCard() const;
    bool showSocial() const;
    VideoOutput *videoOutput() const { return m_output; }
    double duration() const;
    double progress() const;
    double bandHeight() const;
    bool animated() const;
    QString animatedScopeId() const;
    QString animatedSource() const { return m_animatedSource; }
    // Hands the in-card animated player its asset.
    Q_INVOKABLE void bindAnimated(AnimatedRasterPlayerState *player) const;
    // The sessions this card holds on the shared player (0 or 1).
    bool attached() const { return !m_attachedService.isNull(); }
    int generation() const { return m_generation; }

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void openMagnifier(QPointF windowPosition);
    Q_INVOKABLE void closeMagnifier();
    // A scrub step (0..1) from the band or the timeline, and its end.
    Q_INVOKABLE void performScrub(double fraction);
    Q_INVOKABLE void resumePlayback();
    Q_INVOKABLE void stopLocalPlayback();

signals:
    void scopeChanged();
    void overlayChanged();
    void suppressHoverPlaybackChanged();
    void cardHeightChanged();
    void hoveringChanged();
    void playingLocallyChanged();
    void frameReadyChanged();
    void magnifierOpenChanged();
    void showInCardChanged();
    void showSocialChanged();
    void videoOutputChanged();
    void durationChanged();
    void progressChanged();
    void bandHeightChanged();
    void animatedChanged();
    void animatedScopeIdChanged();
    void animatedSourceChanged();

private:
    HoverPlayerService *service() const;
    std::optional<PreviewSettingsState> settings() const;
    bool overlayOpen() const { return m_overlay && m_overlay->isOpen(); }
    void startHoverTimer();
    void cancelHoverTimer();
    QCoro::Task<void> startLocalPlayback();
    void readPosition();
    void watchScope();
    AnimatedRasterPlaybackController *animatedController() const;
    void publish() { m_notifier.publish(*this); }

    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    QPointer<HoverVideoPreviewState> m_overlay;
    bool m_suppress = false;
    double m_cardHeight = 0;
    bool m_hovering = false;
    bool m_playingLocally = false;
    bool m_frameReady = false;
    bool m_magnifierOpen = false;
    QPointer<VideoOutput> m_output;
    double m_duration = 0;
    double m_progress = 0;
    std::optional<double> m_pendingSeek;
    int m_generation = 0;
    QPointer<HoverPlayerService> m_attachedService;
    HoverVideoScrubber *m_scrubber = nullptr;
    HoverPlayerFollow m_follow;
    HoverClock::Handle m_hoverTimer = 0;
    HoverClock::Handle m_pendingClear = 0;
    HoverClock::Handle m_animatedResume = 0;
    QString m_animatedSource;
    std::shared_ptr<AnimatedRasterPlaybackController> m_animated;
    QMetaObject::Connection m_animatedConnection;
    QString m_pickerWasOurs;
    ConnectionList m_scopeConnections;
    QMetaObject::Connection m_overlayConnection;
    PropertyNotifier m_notifier;
};
