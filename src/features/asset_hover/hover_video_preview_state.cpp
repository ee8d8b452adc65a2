/*
 * Layers the video box's own choices over the media overlay: opening picks up the autoplay
 * setting, and closing uses a bounded delay.
 */
#include "hover_video_preview_state.h"

#include <algorithm>

HoverVideoPreviewState::HoverVideoPreviewState(QObject *parent) : HoverMediaPreviewState(parent)
{
    // Both animated and animatedScopeId are computed from the asset, so a new asset must announce
    // them.
    connect(this, &HoverImageOverlayState::assetChanged, this, &HoverVideoPreviewState::animatedChanged);
}

bool HoverVideoPreviewState::animated() const
{
    const CardAsset card = asset();
    return card.asset() && card.asset()->isAnimated;
}

QString HoverVideoPreviewState::animatedScopeId() const
{
    const QString id = asset().id();
    return id.isEmpty() ? QString() : QStringLiteral("hover-overlay:") + id;
}

bool HoverVideoPreviewState::prepareOpening(const Asset &asset)
{
    // When the base refuses the asset, autoplay keeps its last value and no signal goes out.
    if (!HoverMediaPreviewState::prepareOpening(asset))
        return false;
    const auto settings = previewSettings();
    m_autoplay = settings ? settings->hoverVideoAutoplay : true;
    emit autoplayChanged();
    return true;
}

double HoverVideoPreviewState::exitDelayMs() const
{
    // A dismiss delay of 200 gives 350, and 9000 gives 5000.
    return std::clamp(dismissDelayMs(), 350.0, 5000.0);
}
