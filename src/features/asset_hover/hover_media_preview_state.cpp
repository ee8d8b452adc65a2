/*
 * Adds something to play to the image overlay's opening: the source is looked up before the box
 * opens, an opening without one is refused, and the source is dropped once the base reports the
 * box closed.
 */
#include "hover_media_preview_state.h"

#include "core/providers/app_scope.h"
#include "features/playback/hover_media_source.h"

HoverMediaPreviewState::HoverMediaPreviewState(QObject *parent) : HoverImageOverlayState(parent)
{
    connect(this, &HoverImageOverlayState::openChanged, this, [this] {
        // The signal can report an opening too, and the source taken for it must survive that.
        if (!isOpen() && !m_source.isEmpty()) {
            m_source.clear();
            emit sourceChanged();
        }
    });
}

std::optional<QString> HoverMediaPreviewState::resolveSource(const Asset &asset) const
{
    if (m_mediaSource)
        return m_mediaSource(asset);
    return scope() ? hoverMediaSource(*scope(), asset) : std::nullopt;
}

bool HoverMediaPreviewState::prepareOpening(const Asset &asset)
{
    const std::optional<QString> source = resolveSource(asset);
    if (!source || source->isEmpty())
        return false;
    m_source = *source;
    emit sourceChanged();
    return true;
}
