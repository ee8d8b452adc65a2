/*
 * Gives the notifiers their settings store, a thin layer that forwards each call to a
 * SettingsRepository, and the conversions between stored texts and typed values. The writers and
 * readers form pairs, so a change to a text format must be made on both sides. Reading does not
 * throw on malformed text but falls back as each function decides.
 */
#include "core/settings/settings_store.h"

#include "core/app_settings/settings_repository.h"

#include <QLocale>
#include <cmath>

namespace {

class RepositoryStore final : public SettingsStore {
public:
    QCoro::Task<std::optional<QString>> getSetting(QString key) override { return m_repository.getSetting(std::move(key)); }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        return m_repository.setSetting(std::move(key), std::move(value));
    }
    QCoro::Task<void> deleteSetting(QString key) override { return m_repository.deleteSetting(std::move(key)); }
    QCoro::Task<void> clearAllSettings() override { return m_repository.clearAllSettings(); }

private:
    SettingsRepository m_repository;
};

} // namespace

std::shared_ptr<SettingsStore> librarySettingsStore()
{
    return std::make_shared<RepositoryStore>();
}

namespace StoredValue {

QString fromBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString fromReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double magnitude = std::fabs(value);
    // Plain digits in the usual range, an exponent for the very large and very small.
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    // The shortest form that reads back: 0.5 gives "0.5" and 1e21 gives "1e+21".
    QString text = QString::number(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
    // 600 comes out as "600" and is stored as "600.0"; exponent texts are left alone.
    if (plain && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

bool toBool(const std::optional<QString> &text, bool fallback)
{
    return text ? *text == QLatin1String("true") : fallback;
}

double toReal(const std::optional<QString> &text, double fallback)
{
    if (!text)
        return fallback;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

std::optional<qint64> parseInt(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 toInt(const std::optional<QString> &text, qint64 fallback, qint64 min, qint64 max)
{
    // The fallback is clamped too. With limits 5 to 50, "80" gives 50, while "5.0" is no integer
    // and gives the fallback.
    const qint64 value = text ? parseInt(*text).value_or(fallback) : fallback;
    return std::clamp(value, min, max);
}

} // namespace StoredValue
