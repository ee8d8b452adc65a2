// The state of one card's magnified video: the media overlay's rules, except that leaving the
// box closes it after the dismiss delay clamped to 350..5000 ms and a wander over the window
// after the jump delay. An animated picture plays in the box on an animated raster player of
// its own, under "hover-overlay:" and its id, never on the shared player.
#pragma once

#include "hover_media_preview_state.h"

class HoverVideoPreviewState : public HoverMediaPreviewState {
    Q_OBJECT
    QML_ELEMENT
    // Whether it starts playing: the preview settings' autoplay, on before they load.
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY autoplayChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    Q_PROPERTY(QString animatedScopeId READ animatedScopeId NOTIFY animatedChanged)

public:
    explicit HoverVideoPreviewState(QObject *parent = nullptr);

    bool autoplay() const { return m_autoplay; }
    bool animated() const;
    QString animatedScopeId() const;

signals:
    void autoplayChanged();
    void animatedChanged();

protected:
    bool prepareOpening(const Asset &asset) override;
    double exitDelayMs() const override;
    double outsideDelayMs(bool) const override { return jumpDelayMs(); }

private:
    bool m_autoplay = true;
};
