/*
 * Supplies the colours and moving blobs of a backdrop drawn from an asset's palette. Changing the
 * scope or the asset id runs watch(), which swaps the palette provider being followed and calls
 * publish() to refresh the colours.
 */
#include "animated_palette_background_state.h"

#include "core/providers/app_scope.h"
#include "palette_backdrop.h"

#include <numbers>

AnimatedPaletteBackgroundState::AnimatedPaletteBackgroundState(QObject *parent) : QObject(parent) {}

AnimatedPaletteBackgroundState::~AnimatedPaletteBackgroundState() = default;

void AnimatedPaletteBackgroundState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit sourceChanged();
    watch();
}

void AnimatedPaletteBackgroundState::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    emit sourceChanged();
    watch();
}

QVariantList AnimatedPaletteBackgroundState::colors() const
{
    QVariantList list;
    for (const QColor &color : m_colors)
        list.append(color);
    return list;
}

int AnimatedPaletteBackgroundState::periodMs() const
{
    return PaletteBackdrop::kPeriodMs;
}

QVariantMap AnimatedPaletteBackgroundState::blob(int index, double turn) const
{
    // A turn is a fraction of a full circle: 0.25 becomes pi/2 radians.
    const PaletteBlob b = paletteBlobAt(index, turn * 2 * std::numbers::pi);
    return {{QStringLiteral("x"), b.center.x()},
            {QStringLiteral("y"), b.center.y()},
            {QStringLiteral("radius"), b.radius},
            {QStringLiteral("opacity"), b.opacity}};
}

void AnimatedPaletteBackgroundState::watch()
{
    // The old connection goes first, so a provider still held elsewhere can no longer trigger
    // publish() for the previous asset.
    disconnect(m_paletteConnection);
    m_palette.reset();
    if (m_scope && m_scope->library() && !m_assetId.isEmpty()) {
        m_palette = AssetPalettes::of(*m_scope).assetPaletteProvider().get(m_assetId);
        m_paletteConnection = connect(m_palette.get(), &AsyncProviderBase::stateChanged, this, &AnimatedPaletteBackgroundState::publish);
    }
    publish();
}

void AnimatedPaletteBackgroundState::publish()
{
    // Stays empty without a palette or while it has no value, which clears the previous asset's
    // colours.
    QList<QColor> next;
    if (m_palette) {
        const auto &state = m_palette->state();
        if (state.hasValue())
            next = paletteBackdropColors(state.value());
    }
    // State changes that leave the colours equal emit nothing.
    if (next == m_colors)
        return;
    m_colors = next;
    emit colorsChanged();
}
