// How strongly the glass glows under the theme's ambient lighting: one source for every glass
// surface of a QML engine, following that window's theme as it changes. Each engine makes its
// own over the Theme its window provided; it holds nothing but what it derives from the theme.
#pragma once

#include "core/utils/property_notifier.h"
#include "theme/ambient_lighting.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class Theme;

class GlassLighting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // 1 original, 0.35 subtle, 0 flat, the intensity under custom.
    Q_PROPERTY(double strength READ strength NOTIFY strengthChanged)
    Q_PROPERTY(double spread READ spread NOTIFY spreadChanged)
    Q_PROPERTY(double softness READ softness NOTIFY softnessChanged)
    Q_PROPERTY(bool flat READ flat NOTIFY flatChanged)
    Q_PROPERTY(QColor primaryGlow READ primaryGlow NOTIFY primaryGlowChanged)
    Q_PROPERTY(QColor secondaryGlow READ secondaryGlow NOTIFY secondaryGlowChanged)

public:
    GlassLighting(Theme *theme, QObject *parent);
    static GlassLighting *create(QQmlEngine *, QJSEngine *);

    static double strengthOf(const AmbientLighting &lighting);
    static double spreadOf(const AmbientLighting &lighting);
    static double softnessOf(const AmbientLighting &lighting);

    double strength() const { return strengthOf(m_lighting); }
    double spread() const { return spreadOf(m_lighting); }
    double softness() const { return softnessOf(m_lighting); }
    bool flat() const { return m_lighting.preset() == AmbientLightingPreset::flat; }
    QColor primaryGlow() const { return m_primaryGlow; }
    QColor secondaryGlow() const { return m_secondaryGlow; }

signals:
    void strengthChanged();
    void spreadChanged();
    void softnessChanged();
    void flatChanged();
    void primaryGlowChanged();
    void secondaryGlowChanged();

private:
    void follow();

    Theme *m_theme;

    AmbientLighting m_lighting;
    QColor m_primaryGlow;
    QColor m_secondaryGlow;
    PropertyNotifier m_notifier;
};
