#include "hover_video_preview_state.h"

#include <algorithm>

HoverVideoPreviewState::HoverVideoPreviewState(QObject *parent) : HoverMediaPreviewState(parent)
{
    connect(this, &HoverImageOverlayState::assetChanged, this, &HoverVideoPreviewState::playableChanged);
}

bool HoverVideoPreviewState::playable() const
{
    const CardAsset card = asset();
    return card.asset() && !card.asset()->isAnimated;
}

bool HoverVideoPreviewState::prepareOpening(const Asset &asset)
{
    if (asset.isAnimated || !HoverMediaPreviewState::prepareOpening(asset))
        return false;
    const auto settings = previewSettings();
    m_autoplay = settings ? settings->hoverVideoAutoplay : true;
    emit autoplayChanged();
    return true;
}

double HoverVideoPreviewState::exitDelayMs() const
{
    return std::clamp(dismissDelayMs(), 350.0, 5000.0);
}
