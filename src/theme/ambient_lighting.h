// The user's ambient lighting: how strong and how wide the coloured glows behind the glass
// are, whether the theme drops its gradients for solid colours, and optional own glow colours.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <stdexcept>

namespace AmbientLightingPresetNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(AmbientLightingPreset)
enum class AmbientLightingPreset { original, subtle, flat, custom };
Q_ENUM_NS(AmbientLightingPreset)
} // namespace AmbientLightingPresetNs
using AmbientLightingPresetNs::AmbientLightingPreset;

QString toString(AmbientLightingPreset preset); // "AmbientLightingPreset.flat"
QString presetName(AmbientLightingPreset preset); // "flat"

// Thrown when stored lighting holds a value of the wrong kind.
class ThemeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AmbientLightingChanges {
    std::optional<AmbientLightingPreset> preset;
    std::optional<double> intensity;
    std::optional<double> spread;
    std::optional<double> softness;
    std::optional<QRgb> primaryColor;
    std::optional<QRgb> secondaryColor;
};

class AmbientLighting {
    Q_GADGET
    QML_VALUE_TYPE(ambientLighting)
    Q_PROPERTY(AmbientLightingPresetNs::AmbientLightingPreset preset READ preset)
    Q_PROPERTY(double intensity READ intensity)
    Q_PROPERTY(double spread READ spread)
    Q_PROPERTY(double softness READ softness)
    Q_PROPERTY(QVariant primaryColor READ primaryColorValue)
    Q_PROPERTY(QVariant secondaryColor READ secondaryColorValue)
public:
    AmbientLighting() = default;
    AmbientLighting(AmbientLightingPreset preset, double intensity, double spread, double softness,
                    std::optional<QRgb> primaryColor = std::nullopt, std::optional<QRgb> secondaryColor = std::nullopt);

    AmbientLightingPreset preset() const { return m_preset; }
    double intensity() const { return m_intensity; }
    double spread() const { return m_spread; }
    double softness() const { return m_softness; }
    std::optional<QRgb> primaryColor() const { return m_primaryColor; }
    std::optional<QRgb> secondaryColor() const { return m_secondaryColor; }

    // Fields left out keep their value, so a colour once set cannot be cleared this way.
    AmbientLighting copyWith(const AmbientLightingChanges &changes) const;

    QJsonObject toJson() const;
    // Unknown presets read as `original`, numbers are kept in range, colours count only when
    // stored as integers. A number key holding something else throws ThemeFormatError.
    static AmbientLighting fromJson(const QJsonObject &json);

    friend bool operator==(const AmbientLighting &, const AmbientLighting &) = default;

private:
    QVariant primaryColorValue() const;
    QVariant secondaryColorValue() const;

    AmbientLightingPreset m_preset = AmbientLightingPreset::original;
    double m_intensity = 1.0;
    double m_spread = 1.0;
    double m_softness = 1.0;
    std::optional<QRgb> m_primaryColor;
    std::optional<QRgb> m_secondaryColor;
};

size_t qHash(const AmbientLighting &lighting, size_t seed = 0);
