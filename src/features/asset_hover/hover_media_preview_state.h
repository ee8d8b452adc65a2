// What the video and sound overlays share over the image overlay's close rules: they open only
// with a source to play (the file when it exists, or an encrypted file's credentialed address),
// hold it while open, and a second opening leaves the box where it is.
#pragma once

#include "hover_image_overlay_state.h"

class HoverMediaPreviewState : public HoverImageOverlayState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The video and sound previews' base")
    // What the open box plays (a path or a loopback address); empty while closed.
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)

public:
    explicit HoverMediaPreviewState(QObject *parent = nullptr);

    // The file to play for the asset; empty: the scope's file paths.
    void setMediaSource(std::function<std::optional<QString>(const Asset &)> source) { m_mediaSource = std::move(source); }

    QString source() const { return m_source; }

signals:
    void sourceChanged();

protected:
    // Takes the asset's source; false (nothing touched) without one.
    bool prepareOpening(const Asset &asset) override;
    bool movesWhileOpen() const override { return false; }
    QString presentationPath() const override { return m_source; }

private:
    std::optional<QString> resolveSource(const Asset &asset) const;

    std::function<std::optional<QString>(const Asset &)> m_mediaSource;
    QString m_source;
};
