// What the open sound box plays and draws: it joins the shared hover player when made (taking
// the player then, so the volume is there before the box is first drawn) and leaves it when it
// goes; once the box is up it plays the overlay's source at the global volume. The waveform is
// the bars stored at import, read once per opening (none for an encrypted sound, which draws the
// plain bar). Hover scrubbing starts once the pointer moved more than 5 px over the band and
// seeks at most once per 16 ms; the wheel anywhere over the box sets the volume.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/playback/hover_clock.h"
#include "hover_audio_preview_state.h"
#include "hover_box_playback.h"
#include "logic/hover_audio_rules.h"

#include <QByteArray>

class HoverAudioPlayback : public HoverBoxPlayback {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HoverAudioPreviewState *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // One amplitude byte per bar; empty: the plain bar.
    Q_PROPERTY(QByteArray waveform READ waveform NOTIFY waveformChanged)
    // Seconds; 0 until the player knows it.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // Position ÷ duration in whole milliseconds; 0 without a duration.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY scrubbingChanged)
    // "position / duration", hours shown from one hour on.
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)

public:
    static constexpr int kSeekSlotMs = 16;

    explicit HoverAudioPlayback(QObject *parent = nullptr);
    ~HoverAudioPlayback() override;

    HoverAudioPreviewState *overlay() const { return m_overlay; }
    void setOverlay(HoverAudioPreviewState *overlay);
    QByteArray waveform() const { return m_waveform; }
    double duration() const { return m_duration; }
    double progress() const { return m_progress; }
    bool scrubbing() const { return m_gate.scrubbing(); }
    QString timeText() const;
    // Seeks sent so far (the benchmark counts them).
    int seeksSent() const { return m_seeks; }

    void componentComplete() override;

    // The pointer over the scrub band at `windowPosition`, `x` from the band's left edge in a box
    // `boxWidth` wide: holds the box open, and seeks once scrubbing.
    Q_INVOKABLE void bandHover(QPointF windowPosition, double x, double boxWidth);

signals:
    void overlayChanged();
    void waveformChanged();
    void durationChanged();
    void progressChanged();
    void scrubbingChanged();
    void timeTextChanged();

protected:
    HoverImageOverlayState *box() const override { return m_overlay; }
    void readPosition() override;

private:
    void play();
    void publish() { m_notifier.publish(*this); }

    QPointer<HoverAudioPreviewState> m_overlay;
    QByteArray m_waveform;
    double m_duration = 0;
    double m_progress = 0;
    HoverAudio::ScrubGate m_gate;
    HoverClock::Handle m_seekSlot = 0;
    HoverClock::Handle m_startStep = 0;
    int m_seeks = 0;
    PropertyNotifier m_notifier;
};
