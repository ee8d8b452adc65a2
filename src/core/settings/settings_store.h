// How the settings notifiers reach the per-library settings, and how they turn stored texts
// into values and back. Every notifier owns its keys and defaults; nothing here knows any.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

// The per-library settings store as the notifiers use it. The application uses the engine's
// store (`librarySettingsStore`); tests may wrap it to watch or fail calls.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<void> setSetting(QString key, QString value) = 0;
    virtual QCoro::Task<void> deleteSetting(QString key) = 0;
    virtual QCoro::Task<void> clearAllSettings() = 0;
};

// The store of the library the engine has open, through SettingsRepository.
std::shared_ptr<SettingsStore> librarySettingsStore();

namespace StoredValue {

// "true" and "false".
QString fromBool(bool value);
// The shortest decimal text that reads back as the same double; whole numbers keep ".0".
QString fromReal(double value);

// Absent gives the default; any text other than exactly "true" is false.
bool toBool(const std::optional<QString> &text, bool fallback);
// The text, or the default when absent, as a double; a text that does not parse gives the default.
double toReal(const std::optional<QString> &text, double fallback);
// The same for a decimal integer, clamped to [min, max] afterwards.
qint64 toInt(const std::optional<QString> &text, qint64 fallback, qint64 min, qint64 max);
std::optional<qint64> parseInt(const QString &text);

// An enumeration stored by value name: the first value whose name equals the text exactly,
// otherwise the default.
template<class E, size_t N>
E toEnum(const std::optional<QString> &text, const std::pair<E, const char *> (&names)[N], E fallback)
{
    if (text)
        for (const auto &[value, name] : names)
            if (*text == QLatin1String(name))
                return value;
    return fallback;
}

template<class E, size_t N>
QString enumName(E value, const std::pair<E, const char *> (&names)[N])
{
    for (const auto &[v, name] : names)
        if (v == value)
            return QLatin1String(name);
    return {};
}

} // namespace StoredValue

// A copy of `state` with one field replaced: the copy-with of every settings state.
template<class S, class V, class A>
S withField(S state, V S::*field, A &&value)
{
    state.*field = std::forward<A>(value);
    return state;
}
