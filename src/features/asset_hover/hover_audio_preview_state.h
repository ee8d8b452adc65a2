// The state of one card's sound box: the media overlay's rules with the image overlay's delays
// (the dismiss delay after the box or the trigger, the jump delay when the pointer wandered off
// before it ever entered), in a box of at most 580 × 250.
#pragma once

#include "hover_media_preview_state.h"

#include <QByteArray>

class HoverAudioPreviewState : public HoverMediaPreviewState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit HoverAudioPreviewState(QObject *parent = nullptr);

    // The stored bars' reader instead of the engine's (tests).
    void setWaveformReader(std::function<QByteArray(const QString &assetId)> reader) { m_readWaveform = std::move(reader); }
    // The asset's bars stored at import, read now (the engine answers without decoding); empty
    // when it has none (an encrypted sound) or the read failed, which is logged.
    QByteArray readWaveform() const;

protected:
    HoverOverlayLayout boxLayout(const HoverLayoutInputs &in, QSizeF area) const override;

private:
    std::function<QByteArray(const QString &)> m_readWaveform;
};
