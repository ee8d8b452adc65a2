/*
 * Feeds the animated backdrop with colours and blob positions. A new scope or asset id runs
 * watch(), which swaps the palette it listens to, and readColors() turns that palette's state into
 * the published list; blob() depends only on its arguments.
 */
#include "animated_palette_background_state.h"

#include "core/providers/palette_source.h"
#include "core/providers/provider.h"

#include "core/providers/app_scope.h"
#include "palette_backdrop.h"

#include <numbers>

AnimatedPaletteBackgroundState::AnimatedPaletteBackgroundState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AnimatedPaletteBackgroundState::~AnimatedPaletteBackgroundState() = default;

void AnimatedPaletteBackgroundState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    m_notifier.publish(*this);
    watch();
}

void AnimatedPaletteBackgroundState::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    m_notifier.publish(*this);
    watch();
}

int AnimatedPaletteBackgroundState::periodMs() const
{
    return PaletteBackdrop::kPeriodMs;
}

PaletteBlobPlace AnimatedPaletteBackgroundState::blob(int index, double turn) const
{
    // The turn becomes an angle in radians: 0.25 gives half of pi.
    const PaletteBlob b = paletteBlobAt(index, turn * 2 * std::numbers::pi);
    PaletteBlobPlace place;
    place.x = b.center.x();
    place.y = b.center.y();
    place.radius = b.radius;
    place.opacity = b.opacity;
    return place;
}

void AnimatedPaletteBackgroundState::watch()
{
    // The old palette is let go before another is chosen, so a late result for the previous asset
    // cannot change the colours.
    disconnect(m_paletteConnection);
    m_palette.reset();
    if (m_scope && m_scope->library() && !m_assetId.isEmpty()) {
        m_palette = PaletteSource::colorsOf(*m_scope, m_assetId);
        if (m_palette)
            m_paletteConnection = connect(m_palette.get(), &AsyncProviderBase::stateChanged, this, &AnimatedPaletteBackgroundState::readColors);
    }
    // Read at once, as a palette already loaded may signal no further change; without a palette
    // this clears the old colours.
    readColors();
}

void AnimatedPaletteBackgroundState::readColors()
{
    QList<QColor> next;
    if (m_palette) {
        const auto &state = m_palette->state();
        if (state.hasValue())
            next = paletteBackdropColors(state.value());
    }
    if (next == m_colors)
        return;
    m_colors = next;
    m_notifier.publish(*this);
}
