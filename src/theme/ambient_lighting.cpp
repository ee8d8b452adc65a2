/*
 * Holds the lighting settings as a small value and converts them to and from JSON, QML values and
 * hashes. Stored data is checked in fromJson, which clamps numbers to their range, while the
 * constructor and copyWith take what they are given. toJson writes the shape fromJson reads, with
 * an unset colour as null.
 */
#include "theme/ambient_lighting.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QMetaEnum>
#include <algorithm>
#include <cmath>

namespace {

// fromJson matches stored names against this list only, so a preset added to the enum but not here
// would load as original.
constexpr AmbientLightingPreset kPresets[] = {AmbientLightingPreset::original, AmbientLightingPreset::subtle,
                                              AmbientLightingPreset::flat, AmbientLightingPreset::custom};

double readNumber(const QJsonObject &json, const char *key, double fallback, double min, double max)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // Missing and null both mean the fallback; a string such as "1.0" throws below instead of
    // being parsed.
    if (v.isUndefined() || v.isNull())
        return std::clamp(fallback, min, max);
    if (!v.isDouble())
        throw ThemeFormatError(std::string("ambient lighting \"") + key + "\" is not a number");
    return std::clamp(v.toDouble(), min, max);
}

std::optional<QRgb> readColor(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Only whole numbers are colours; 2^53 bounds what a JSON number holds exactly.
    if (d != std::floor(d) || std::abs(d) > 9007199254740992.0)
        return std::nullopt;
    // Keeps the low 32 bits: -1 becomes 0xFFFFFFFF, so a colour stored as a signed number reads
    // the same. The step through qint64 matters, as converting a negative double straight to an
    // unsigned type is undefined.
    return QRgb(quint64(qint64(d)) & 0xFFFFFFFFu);
}

QVariant colorValue(const std::optional<QRgb> &c)
{
    // No colour becomes an invalid QVariant, which QML sees as undefined.
    return c ? QVariant(QColor::fromRgba(*c)) : QVariant();
}

QJsonValue colorJson(const std::optional<QRgb> &c)
{
    // Widened because QRgb is unsigned: opaque white is 4294967295, which does not fit an int.
    return c ? QJsonValue(qint64(*c)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString presetName(AmbientLightingPreset preset)
{
    return QString::fromLatin1(QMetaEnum::fromType<AmbientLightingPreset>().valueToKey(int(preset)));
}

QString toString(AmbientLightingPreset preset)
{
    return QStringLiteral("AmbientLightingPreset.") + presetName(preset);
}

AmbientLighting::AmbientLighting(AmbientLightingPreset preset, double intensity, double spread, double softness,
                                 std::optional<QRgb> primaryColor, std::optional<QRgb> secondaryColor)
    : m_preset(preset)
    , m_intensity(intensity)
    , m_spread(spread)
    , m_softness(softness)
    , m_primaryColor(primaryColor)
    , m_secondaryColor(secondaryColor)
{
}

AmbientLighting AmbientLighting::copyWith(const AmbientLightingChanges &c) const
{
    // For the colours the optional itself is tested, not its value, so 0 (transparent black)
    // counts as a change.
    return AmbientLighting(c.preset.value_or(m_preset), c.intensity.value_or(m_intensity), c.spread.value_or(m_spread),
                           c.softness.value_or(m_softness), c.primaryColor ? c.primaryColor : m_primaryColor,
                           c.secondaryColor ? c.secondaryColor : m_secondaryColor);
}

QJsonObject AmbientLighting::toJson() const
{
    return QJsonObject{
        {QStringLiteral("preset"), presetName(m_preset)},
        {QStringLiteral("intensity"), m_intensity},
        {QStringLiteral("spread"), m_spread},
        {QStringLiteral("softness"), m_softness},
        {QStringLiteral("primaryColor"), colorJson(m_primaryColor)},
        {QStringLiteral("secondaryColor"), colorJson(m_secondaryColor)},
    };
}

AmbientLighting AmbientLighting::fromJson(const QJsonObject &json)
{
    AmbientLightingPreset preset = AmbientLightingPreset::original;
    const QJsonValue name = json.value(QLatin1String("preset"));
    for (auto p : kPresets)
        if (name.isString() && name.toString() == presetName(p))
            preset = p;
    // An intensity of 2.0 loads as 1.5 and a softness of 0.1 as 0.35.
    return AmbientLighting(preset, readNumber(json, "intensity", 1.0, 0.0, 1.5),
                           readNumber(json, "spread", 1.0, 0.5, 1.5), readNumber(json, "softness", 1.0, 0.35, 1.0),
                           readColor(json, "primaryColor"), readColor(json, "secondaryColor"));
}

QVariant AmbientLighting::primaryColorValue() const
{
    return colorValue(m_primaryColor);
}

QVariant AmbientLighting::secondaryColorValue() const
{
    return colorValue(m_secondaryColor);
}

size_t qHash(const AmbientLighting &l, size_t seed)
{
    // has_value keeps an unset colour apart from a set 0, which operator== also treats as
    // different.
    return qHashMulti(seed, int(l.preset()), l.intensity(), l.spread(), l.softness(), l.primaryColor().value_or(0),
                      l.primaryColor().has_value(), l.secondaryColor().value_or(0), l.secondaryColor().has_value());
}
