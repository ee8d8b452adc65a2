// The state of one card's magnified video: the image overlay's close rules, except that leaving
// the box closes it after the dismiss delay clamped to 350..5000 ms, a wander over the window
// after the jump delay, and a second opening leaves the box where it is. It opens only with a
// source to play: the file when it exists, or an encrypted file's credentialed address.
#pragma once

#include "hover_image_overlay_state.h"

class HoverVideoPreviewState : public HoverImageOverlayState {
    Q_OBJECT
    QML_ELEMENT
    // What the open box plays (a path or a loopback address); empty while closed.
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    // Whether it starts playing: the preview settings' autoplay, on before they load.
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY autoplayChanged)
    // An animated picture plays elsewhere: this preview takes video files only.
    Q_PROPERTY(bool playable READ playable NOTIFY playableChanged)

public:
    explicit HoverVideoPreviewState(QObject *parent = nullptr);

    // The file to play for the asset; empty: the scope's file paths.
    void setVideoSource(std::function<std::optional<QString>(const Asset &)> source) { m_videoSource = std::move(source); }

    QString source() const { return m_source; }
    bool autoplay() const { return m_autoplay; }
    bool playable() const;

signals:
    void sourceChanged();
    void autoplayChanged();
    void playableChanged();

protected:
    bool prepareOpening(const Asset &asset) override;
    double exitDelayMs() const override;
    double outsideDelayMs(bool) const override { return jumpDelayMs(); }
    bool movesWhileOpen() const override { return false; }
    QString presentationPath() const override { return m_source; }

private:
    std::optional<QString> resolveSource(const Asset &asset) const;

    std::function<std::optional<QString>(const Asset &)> m_videoSource;
    QString m_source;
    bool m_autoplay = true;
};
