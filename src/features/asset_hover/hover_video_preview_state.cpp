#include "hover_video_preview_state.h"

#include "core/providers/app_scope.h"
#include "features/playback/hover_media_source.h"

#include <algorithm>

HoverVideoPreviewState::HoverVideoPreviewState(QObject *parent) : HoverImageOverlayState(parent)
{
    connect(this, &HoverImageOverlayState::assetChanged, this, &HoverVideoPreviewState::playableChanged);
    connect(this, &HoverImageOverlayState::openChanged, this, [this] {
        if (!isOpen() && !m_source.isEmpty()) {
            m_source.clear();
            emit sourceChanged();
        }
    });
}

bool HoverVideoPreviewState::playable() const
{
    const CardAsset card = asset();
    return card.asset() && !card.asset()->isAnimated;
}

std::optional<QString> HoverVideoPreviewState::resolveSource(const Asset &asset) const
{
    if (m_videoSource)
        return m_videoSource(asset);
    return scope() ? hoverMediaSource(*scope(), asset) : std::nullopt;
}

bool HoverVideoPreviewState::prepareOpening(const Asset &asset)
{
    if (asset.isAnimated)
        return false;
    const std::optional<QString> source = resolveSource(asset);
    if (!source || source->isEmpty())
        return false;
    const auto settings = previewSettings();
    m_source = *source;
    m_autoplay = settings ? settings->hoverVideoAutoplay : true;
    emit sourceChanged();
    emit autoplayChanged();
    return true;
}

double HoverVideoPreviewState::exitDelayMs() const
{
    return std::clamp(dismissDelayMs(), 350.0, 5000.0);
}
