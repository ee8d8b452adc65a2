/*
 * Describes the 3D gallery's adjustable scene values in one table and offers them to QML by title.
 * A row ties a title to a text key, a range and a member pointer, so reading and writing share one
 * lookup. Gallery3DSceneFields keeps no settings of its own: its methods fetch the controller from
 * the current scope, read its state with peek() and write by passing updateSettings a function
 * that returns a changed copy. Controller state changes and scope changes raise m_revision and
 * publish the properties.
 */
#include "gallery_3d_scene_fields.h"

#include "core/settings/settings_scope.h"
#include "core/providers/app_scope.h"

#include <algorithm>
#include <cmath>

// Each row must set exactly one of the two member pointers: the readers and writers test the first
// and otherwise use the second unchecked. Titles are the lookup keys, so they must be unique, as
// the first match wins. The row order is the order fields() returns.
const QList<Gallery3DSceneField> &gallery3DSceneFields()
{
    using S = Gallery3DSettings;
    using P = Spiral3DSettings;
    static const QList<Gallery3DSceneField> fields{
        {"Wideness", "gallery3dWideness", 0.5, 1.8, &S::spread, nullptr, false},
        {"Depth Spacing", "gallery3dDepthSpacing", 90, 320, &S::depthSpacing, nullptr, false},
        {"Perspective", "gallery3dPerspective", 500, 1500, &S::perspectiveStrength, nullptr, false},
        {"Scale Falloff", "gallery3dScaleFalloff", 1, 2.2, &S::scaleFalloff, nullptr, false},
        {"Parallax", "gallery3dParallax", 0, 1, &S::parallaxStrength, nullptr, false},
        {"Tilt", "gallery3dTilt", 0, 2, &S::tiltStrength, nullptr, false},
        {"Blur Strength", "gallery3dBlurStrength", 0, 2, &S::blurStrength, nullptr, false},
        {"Focus Range", "gallery3dFocusRange", 100, 900, &S::focusRange, nullptr, false},
        {"Fade Distance", "gallery3dFadeDistance", 1200, 4200, &S::fadeDistance, nullptr, false},
        {"Density", "gallery3dDensity", 0.6, 1.8, &S::density, nullptr, false},
        {"Focal X", "gallery3dFocalX", -1, 1, &S::focalPointX, nullptr, false},
        {"Focal Y", "gallery3dFocalY", -1, 1, &S::focalPointY, nullptr, false},
        {"Spiral Tightness", "gallery3dSpiralTightness", 0.7, 1.5, nullptr, &P::tightness, true},
        {"Rotation Drift", "gallery3dRotationDrift", 0, 1.2, nullptr, &P::rotationDrift, true},
    };
    return fields;
}

namespace {

const Gallery3DSceneField *fieldTitled(const QString &title)
{
    for (const Gallery3DSceneField &field : gallery3DSceneFields())
        if (title == QLatin1String(field.title))
            return &field;
    return nullptr;
}

} // namespace

// An unknown title returns the settings unchanged. The value is stored as given; the range is
// applied when gallery3DSliderValue reads it.
Gallery3DSettings gallery3DWithValue(const Gallery3DSettings &settings, const QString &title, double value)
{
    Gallery3DSettings out = settings;
    if (const Gallery3DSceneField *field = fieldTitled(title)) {
        if (field->member)
            out.*(field->member) = value;
        else
            out.spiral.*(field->spiralMember) = value;
    }
    return out;
}

double gallery3DSliderValue(const Gallery3DSettings &settings, const QString &title)
{
    const Gallery3DSceneField *field = fieldTitled(title);
    if (!field)
        return 0;
    const double stored = field->member ? settings.*(field->member) : settings.spiral.*(field->spiralMember);
    // Keeps the slider within its range: a stored Focus Range of 50 reads as 100, and 1000 reads
    // as 900. The finite test must come first, because std::clamp would pass NaN through; NaN and
    // both infinities read as the minimum.
    return std::isfinite(stored) ? std::clamp(stored, field->min, field->max) : field->min;
}

Gallery3DSceneFields::Gallery3DSceneFields(QObject *parent) : QObject(parent) {}

Gallery3DSettingsController *Gallery3DSceneFields::controller() const
{
    return m_scope ? SettingsScope::of(*m_scope).gallery3DSettingsControllerProvider() : nullptr;
}

void Gallery3DSceneFields::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // The former controller is disconnected before the scope changes, so its later updates no
    // longer raise the revision.
    m_connections.disconnectAll();
    m_scope = scope;
    if (Gallery3DSettingsController *c = controller()) {
        m_connections << connect(c, &AsyncProviderBase::stateChanged, this, [this] {
            ++m_revision;
            m_notifier.publish(*this);
        });
        // Read only after connecting, so a state change it causes is already followed.
        c->read();
    }
    // Raised for a cleared scope too, because value() then falls back to default settings.
    ++m_revision;
    emit scopeChanged();
    m_notifier.publish(*this);
}

bool Gallery3DSceneFields::loading() const
{
    Gallery3DSettingsController *c = controller();
    // Without a controller this reports loading, while failed() reports false.
    return !c || c->peek().isLoading();
}

bool Gallery3DSceneFields::failed() const
{
    Gallery3DSettingsController *c = controller();
    return c && c->peek().hasError();
}

QString Gallery3DSceneFields::type() const
{
    return QStringLiteral("spiral"); // the one renderer family there is
}

QVariantList Gallery3DSceneFields::fields() const
{
    QVariantList out;
    for (const Gallery3DSceneField &field : gallery3DSceneFields()) {
        // As type() is fixed at "spiral", the two spiral rows pass too and QML gets all 14.
        if (field.spiralOnly && type() != QLatin1String("spiral"))
            continue;
        out.append(QVariantMap{{QStringLiteral("title"), QString::fromLatin1(field.title)},
                               {QStringLiteral("textKey"), QString::fromLatin1(field.textKey)},
                               {QStringLiteral("min"), field.min},
                               {QStringLiteral("max"), field.max}});
    }
    return out;
}

double Gallery3DSceneFields::value(const QString &title) const
{
    Gallery3DSettingsController *c = controller();
    // Until the controller has a value, sliders show the defaults of Gallery3DSettings, clamped
    // like stored values.
    const Gallery3DSettings settings = c && c->peek().hasValue() ? c->peek().value() : Gallery3DSettings();
    return gallery3DSliderValue(settings, title);
}

void Gallery3DSceneFields::setValue(const QString &title, double value)
{
    Gallery3DSettingsController *c = controller();
    // Changes are ignored until settings are present, so an edit is not built on the defaults that
    // value() shows meanwhile.
    if (!c || !c->peek().hasValue())
        return;
    c->updateSettings([&](const Gallery3DSettings &s) { return gallery3DWithValue(s, title, value); });
}

void Gallery3DSceneFields::setType(const QString &type)
{
    Gallery3DSettingsController *c = controller();
    // Any name other than "spiral" is ignored and leaves the stored type as it is.
    if (!c || !c->peek().hasValue() || type != QLatin1String("spiral"))
        return;
    c->updateSettings([](const Gallery3DSettings &s) {
        Gallery3DSettings out = s;
        out.type = Gallery3DType::spiral;
        return out;
    });
}

AppScope *Gallery3DSceneFields::scope() const { return m_scope; }
