// The state of one card's magnified video: the media overlay's rules, except that leaving the
// box closes it after the dismiss delay clamped to 350..5000 ms and a wander over the window
// after the jump delay. Animated pictures play elsewhere.
#pragma once

#include "hover_media_preview_state.h"

class HoverVideoPreviewState : public HoverMediaPreviewState {
    Q_OBJECT
    QML_ELEMENT
    // Whether it starts playing: the preview settings' autoplay, on before they load.
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY autoplayChanged)
    // An animated picture plays elsewhere: this preview takes video files only.
    Q_PROPERTY(bool playable READ playable NOTIFY playableChanged)

public:
    explicit HoverVideoPreviewState(QObject *parent = nullptr);

    bool autoplay() const { return m_autoplay; }
    bool playable() const;

signals:
    void autoplayChanged();
    void playableChanged();

protected:
    bool prepareOpening(const Asset &asset) override;
    double exitDelayMs() const override;
    double outsideDelayMs(bool) const override { return jumpDelayMs(); }

private:
    bool m_autoplay = true;
};
