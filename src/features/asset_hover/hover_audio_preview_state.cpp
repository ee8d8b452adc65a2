/*
 * Sizes the box by the audio layout rule, not by the media's pixel size, and reads the stored bars
 * through the set reader or else the engine. No asset and a failed read both give an empty array,
 * so callers handle one case.
 */
#include "hover_audio_preview_state.h"

#include "api/assets/read.h"

#include <QtDebug>

HoverAudioPreviewState::HoverAudioPreviewState(QObject *parent) : HoverMediaPreviewState(parent) {}

HoverOverlayLayout HoverAudioPreviewState::boxLayout(const HoverLayoutInputs &in, QSizeF area) const
{
    return HoverOverlayLayout::calculateAudioSize(in, area);
}

QByteArray HoverAudioPreviewState::readWaveform() const
{
    const CardAsset card = asset();
    if (!card.asset())
        return {};
    try {
        return m_readWaveform ? m_readWaveform(card.id()) : api::readAudioWaveform(card.id());
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Waveform load failed in hover: ") + QString::fromUtf8(e.what());
        return {};
    }
}
