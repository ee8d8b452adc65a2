/*
 * Turns the theme's ambient lighting into the numbers and colours that QML reads for the glass.
 * The constructor and every tokensChanged run follow(), which copies the lighting and the two glow
 * colours and then publishes; strength, spread and softness are computed from that copy on each
 * read.
 */
#include "widgets/glass_lighting.h"

#include "theme/theme.h"

#include <QJSEngine>

GlassLighting::GlassLighting(Theme *theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
    connect(theme, &Theme::tokensChanged, this, &GlassLighting::follow);
    follow();
}

GlassLighting *GlassLighting::create(QQmlEngine *, QJSEngine *engine)
{
    // Owned by the engine, which goes before the theme its window provided.
    return new GlassLighting(quonta::qmlFacade<Theme>(engine), nullptr);
}

double GlassLighting::strengthOf(const AmbientLighting &lighting)
{
    switch (lighting.preset()) {
    case AmbientLightingPreset::original:
        return 1.0;
    case AmbientLightingPreset::subtle:
        return 0.35;
    case AmbientLightingPreset::flat:
        return 0.0;
    case AmbientLightingPreset::custom:
        return lighting.intensity();
    }
    return 1.0;
}

double GlassLighting::spreadOf(const AmbientLighting &lighting)
{
    // The stored spread counts only under custom; softnessOf works the same way, so a saved value
    // has no effect under the other presets.
    return lighting.preset() == AmbientLightingPreset::custom ? lighting.spread() : 1.0;
}

double GlassLighting::softnessOf(const AmbientLighting &lighting)
{
    return lighting.preset() == AmbientLightingPreset::custom ? lighting.softness() : 1.0;
}

void GlassLighting::follow()
{
    const AmbientLightingTheme &ambient = m_theme->ambient();
    m_lighting = ambient.ambientLighting();
    m_primaryGlow = ambient.primaryGlow();
    m_secondaryGlow = ambient.secondaryGlow();
    m_notifier.publish(*this);
}
