// What the open video box plays and how far it got: it joins the shared hover player when made
// and leaves it when it goes, renders at most 960 px on the longer side, plays the overlay's
// source at the global volume and turns `ready` once a first frame shows. Seeks from the scrub
// band and the timeline go through one scrubber; the shown progress holds the fraction asked
// for until the player reports a position within 0.02 of it, or 350 ms after the scrub ended.
// Every pointer event that matters for closing goes to the overlay's state. An animated picture
// takes no shared player: it plays on an animated raster player in the box, under the overlay's
// scope, whose snapshot gives the progress and duration and whose controller a scrub pauses,
// seeks and plays again 200 ms after the last seek.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/playback/hover_video_scrubber.h"
#include "hover_box_playback.h"
#include "hover_video_preview_state.h"

#include <QTransform>
#include <memory>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AnimatedRasterPlaybackController;
class AnimatedRasterPlayerState;
Q_MOC_INCLUDE("features/animated_pictures/animated_raster_player_state.h")

class HoverVideoPlayback : public HoverBoxPlayback {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HoverVideoPreviewState *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ videoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // Seconds; 0 until the player knows it.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // The fraction shown: the one asked for while a seek is in flight, else the player's.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY scrubbingChanged)
    // "position / duration".
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    // The picture's zoom (1..8) and translation; above 1.001 it pans and shows its reset.
    Q_PROPERTY(double zoomScale READ zoomScale NOTIFY zoomScaleChanged)
    Q_PROPERTY(double zoomX READ zoomX NOTIFY zoomXChanged)
    Q_PROPERTY(double zoomY READ zoomY NOTIFY zoomYChanged)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomedChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    // A sealed picture's credentialed address for the animated player; empty: its own file.
    Q_PROPERTY(QString animatedSource READ animatedSource NOTIFY animatedSourceChanged)

public:
    static constexpr int kMaxTexture = 960;

    explicit HoverVideoPlayback(QObject *parent = nullptr);
    ~HoverVideoPlayback() override;

    HoverVideoPreviewState *overlay() const { return m_overlay; }
    void setOverlay(HoverVideoPreviewState *overlay);
    VideoOutput *videoOutput() const { return m_output; }
    bool ready() const { return m_ready; }
    bool playing() const;
    double duration() const;
    double progress() const;
    bool scrubbing() const { return m_scrubbing; }
    QString timeText() const;
    double zoomScale() const { return m_zoom.m11(); }
    double zoomX() const { return m_zoom.dx(); }
    double zoomY() const { return m_zoom.dy(); }
    bool zoomed() const { return zoomScale() > 1.001; }
    bool animated() const { return m_animated != nullptr; }
    QString animatedSource() const;
    // Hands the box's animated player its asset.
    Q_INVOKABLE void bindAnimated(AnimatedRasterPlayerState *player) const;

    void componentComplete() override;

    // A scrub or timeline position (0..1): keeps the box open and counts one interaction until
    // `scrubEnd`; seeks nothing without a duration.
    Q_INVOKABLE void previewSeek(double fraction);
    Q_INVOKABLE void scrubEnd();
    // The pointer left the box (or a secondary click said so).
    Q_INVOKABLE void overlayExit();
    // A click on the box.
    Q_INVOKABLE void togglePlay();
    // Full screen or the detail view takes over: the shared player is released.
    Q_INVOKABLE void stopPlayer();
    // A wheel notch over the picture (a scroll of `deltaY`, up negative) at `pointer` in a box of
    // `box`: one zoom interaction lasts until 500 ms after the last notch that zoomed.
    Q_INVOKABLE void wheelZoom(QPointF pointer, double deltaY, QSizeF box);
    // A drag of the zoomed picture: one interaction from its start to its end.
    Q_INVOKABLE void panStarted();
    Q_INVOKABLE void pan(QPointF delta, QSizeF box);
    Q_INVOKABLE void panEnded();
    Q_INVOKABLE void resetZoom();

signals:
    void overlayChanged();
    void videoOutputChanged();
    void readyChanged();
    void playingChanged();
    void durationChanged();
    void progressChanged();
    void scrubbingChanged();
    void timeTextChanged();
    void zoomScaleChanged();
    void zoomXChanged();
    void zoomYChanged();
    void zoomedChanged();
    void animatedChanged();
    void animatedSourceChanged();

protected:
    HoverImageOverlayState *box() const override { return m_overlay; }
    void readPosition() override;

private:
    QCoro::Task<void> start();
    void publish() { m_notifier.publish(*this); }

    QPointer<HoverVideoPreviewState> m_overlay;
    QPointer<VideoOutput> m_output;
    HoverVideoScrubber *m_scrubber = nullptr;
    bool m_complete = false;
    bool m_ready = false;
    bool m_scrubbing = false;
    double m_duration = 0;
    double m_progress = 0;
    std::optional<double> m_pendingSeek;
    HoverClock::Handle m_pendingClear = 0;
    std::shared_ptr<AnimatedRasterPlaybackController> m_animated;
    QMetaObject::Connection m_animatedConnection;
    HoverClock::Handle m_animatedResume = 0;
    QTransform m_zoom;
    HoverClock::Handle m_wheelTimer = 0;
    bool m_wheelActive = false;
    bool m_panActive = false;
    PropertyNotifier m_notifier;
};
