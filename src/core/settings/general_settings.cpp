#include "core/settings/general_settings.h"

#include "core/utils/app_exception.h"

#include "core/settings/settings_log.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcSettingsNotifiers, "quonta.core.settings")

namespace {

namespace Keys {
constexpr auto appLocale = "app.locale";
constexpr auto libraryIcon = "library.icon";
constexpr auto libraryIconColor = "library.icon.color";
constexpr auto defaultImportMode = "default_import_mode";
constexpr auto defaultCreateFolder = "default_create_folder";
constexpr auto duplicateDepth = "import.duplicate_detection.depth";
constexpr auto duplicateThreshold = "import.duplicate_detection.confidence_threshold";
} // namespace Keys

constexpr int kDefaultThreshold = 75;

QString key(const char *k)
{
    return QLatin1String(k);
}

QString depthText(DuplicateDetectionDepthPreference value)
{
    switch (value) {
    case DuplicateDetectionDepthPreference::fast: return QStringLiteral("fast");
    case DuplicateDetectionDepthPreference::balanced: return QStringLiteral("balanced");
    case DuplicateDetectionDepthPreference::deep: return QStringLiteral("deep");
    }
    return {};
}

QString messageOf(const std::exception &e)
{
    return errorText(e);
}

} // namespace

Settings::Settings(std::shared_ptr<SettingsStore> store, QObject *parent) : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("settingsProvider"));
}

void Settings::invalidate()
{
    ++m_generation;
    publish({});
}

void Settings::publish(QHash<QString, QString> values)
{
    if (values == m_state.values)
        return;
    m_state = SettingsState{std::move(values)};
    emit stateChanged();
}

QCoro::Task<std::optional<QString>> Settings::cachedRead(QString k)
{
    if (auto hit = m_state.getSetting(k))
        co_return hit;
    QPointer<Settings> self(this);
    const quint64 generation = m_generation;
    auto store = m_store;
    const std::optional<QString> text = co_await store->getSetting(k);
    // Nothing read for the previous library goes into the new cache.
    if (text && self && self->m_generation == generation) {
        auto values = self->m_state.values;
        values.insert(k, *text);
        self->publish(std::move(values));
    }
    co_return text;
}

QCoro::Task<void> Settings::write(QString k, std::optional<QString> value)
{
    QPointer<Settings> self(this);
    const quint64 generation = m_generation;
    auto store = m_store;
    if (value)
        co_await store->setSetting(k, *value);
    else
        co_await store->deleteSetting(k);
    if (!self || self->m_generation != generation)
        co_return;
    auto values = self->m_state.values;
    if (value)
        values.insert(k, *value);
    else
        values.remove(k);
    self->publish(std::move(values));
}

QCoro::Task<std::optional<QLocale>> Settings::getAppLocale()
{
    try {
        const auto text = co_await cachedRead(key(Keys::appLocale));
        if (!text || text->isEmpty())
            co_return std::nullopt;
        co_return QLocale(*text);
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to get app locale: " + messageOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> Settings::getLibraryIcon()
{
    try {
        co_return co_await cachedRead(key(Keys::libraryIcon));
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to get library icon: " + messageOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QColor>> Settings::getLibraryIconColor()
{
    try {
        const auto text = co_await cachedRead(key(Keys::libraryIconColor));
        if (!text)
            co_return std::nullopt;
        const auto value = StoredValue::parseInt(*text);
        if (!value)
            throw AppException(QStringLiteral("FormatException: not an integer: ") + *text);
        co_return QColor::fromRgba(QRgb(quint32(*value & 0xFFFFFFFF)));
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to get library icon color: " + messageOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ImportMode>> Settings::getDefaultImportMode()
{
    try {
        const auto text = co_await cachedRead(key(Keys::defaultImportMode));
        if (!text) {
            // No default chosen yet: each import asks.
            qCDebug(lcSettingsNotifiers).noquote() << "SettingsProvider: Default import mode not found in DB";
            co_return std::nullopt;
        }
        const QString lower = text->toLower();
        if (lower == QLatin1String("managed"))
            co_return ImportMode::managed;
        if (lower == QLatin1String("referenced"))
            co_return ImportMode::referenced;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "SettingsProvider: Failed to get default import mode: " + messageOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<bool>> Settings::getDefaultCreateFolder()
{
    try {
        const auto text = co_await cachedRead(key(Keys::defaultCreateFolder));
        if (!text)
            co_return std::nullopt;
        co_return *text == QLatin1String("true");
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "SettingsProvider: Failed to get default create folder: " + messageOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<DuplicateDetectionDepthPreference> Settings::getDuplicateDetectionDepth()
{
    QPointer<Settings> self(this);
    try {
        co_await cachedRead(key(Keys::duplicateDepth));
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to get duplicate detection depth: " + messageOf(e);
    }
    co_return self ? self->getCachedDuplicateDetectionDepth() : DuplicateDetectionDepthPreference::fast;
}

QCoro::Task<int> Settings::getDuplicateConfidenceThreshold()
{
    QPointer<Settings> self(this);
    try {
        co_await cachedRead(key(Keys::duplicateThreshold));
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to get duplicate confidence threshold: " + messageOf(e);
    }
    co_return self ? self->getCachedDuplicateConfidenceThreshold() : kDefaultThreshold;
}

DuplicateDetectionDepthPreference Settings::getCachedDuplicateDetectionDepth() const
{
    const QString text = m_state.getSetting(key(Keys::duplicateDepth)).value_or(QString()).toLower();
    if (text == QLatin1String("balanced"))
        return DuplicateDetectionDepthPreference::balanced;
    if (text == QLatin1String("deep"))
        return DuplicateDetectionDepthPreference::deep;
    return DuplicateDetectionDepthPreference::fast;
}

int Settings::getCachedDuplicateConfidenceThreshold() const
{
    return int(StoredValue::toInt(m_state.getSetting(key(Keys::duplicateThreshold)), kDefaultThreshold, 0, 100));
}

QCoro::Task<void> Settings::setAppLocale(std::optional<QLocale> locale)
{
    QPointer<Settings> self(this);
    const quint64 generation = m_generation;
    auto store = m_store;
    auto values = m_state.values;
    if (!locale) {
        co_await store->deleteSetting(key(Keys::appLocale));
        values.remove(key(Keys::appLocale));
    } else {
        const QString code = QLocale::languageToCode(locale->language());
        co_await store->setSetting(key(Keys::appLocale), code);
        values.insert(key(Keys::appLocale), code);
    }
    if (self && self->m_generation == generation)
        self->publish(std::move(values));
}

QCoro::Task<void> Settings::setLibraryIcon(std::optional<QString> iconId, std::optional<QColor> color)
{
    QPointer<Settings> self(this);
    const quint64 generation = m_generation;
    auto store = m_store;
    auto values = m_state.values;
    if (iconId && !iconId->isEmpty()) {
        co_await store->setSetting(key(Keys::libraryIcon), *iconId);
        values.insert(key(Keys::libraryIcon), *iconId);
    } else {
        co_await store->deleteSetting(key(Keys::libraryIcon));
        values.remove(key(Keys::libraryIcon));
    }
    if (color) {
        const QString argb = QString::number(quint32(color->rgba()));
        co_await store->setSetting(key(Keys::libraryIconColor), argb);
        values.insert(key(Keys::libraryIconColor), argb);
    } else {
        co_await store->deleteSetting(key(Keys::libraryIconColor));
        values.remove(key(Keys::libraryIconColor));
    }
    if (self && self->m_generation == generation)
        self->publish(std::move(values));
}

QCoro::Task<void> Settings::setDefaultImportMode(ImportMode mode)
{
    const QString text = mode == ImportMode::managed ? QStringLiteral("managed") : QStringLiteral("referenced");
    try {
        co_await write(key(Keys::defaultImportMode), text);
        qCInfo(lcSettingsNotifiers).noquote() << "SettingsProvider: Saved default import mode: " + text;
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "SettingsProvider: Failed to set default import mode: " + messageOf(e);
        throw;
    }
}

QCoro::Task<void> Settings::clearDefaultImportMode()
{
    return write(key(Keys::defaultImportMode), std::nullopt);
}

QCoro::Task<void> Settings::setDefaultCreateFolder(bool value)
{
    const QString text = StoredValue::fromBool(value);
    try {
        co_await write(key(Keys::defaultCreateFolder), text);
        qCInfo(lcSettingsNotifiers).noquote() << "SettingsProvider: Saved default create folder: " + text;
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "SettingsProvider: Failed to set default create folder: " + messageOf(e);
        throw;
    }
}

QCoro::Task<void> Settings::setDuplicateDetectionDepth(DuplicateDetectionDepthPreference value)
{
    return write(key(Keys::duplicateDepth), depthText(value));
}

QCoro::Task<void> Settings::setDuplicateConfidenceThreshold(int value)
{
    return write(key(Keys::duplicateThreshold), QString::number(std::clamp(value, 0, 100)));
}

QCoro::Task<void> Settings::preloadLibrarySettings()
{
    QPointer<Settings> self(this);
    co_await getLibraryIcon();
    if (!self)
        co_return;
    co_await self->getLibraryIconColor();
    if (!self)
        co_return;
    co_await self->getAppLocale();
}

LibrarySettingsPreloader::LibrarySettingsPreloader(AsyncProvider<QString> *libraryPath, Settings *settings,
                                                   std::function<void(QString)> iconFolder, QObject *parent)
    : AsyncProvider<bool>(
          QStringLiteral("librarySettingsPreloaderProvider"),
          [libraryPath = QPointer<AsyncProvider<QString>>(libraryPath), settings = QPointer<Settings>(settings),
           iconFolder = std::move(iconFolder)]() -> QCoro::Task<bool> {
              if (!libraryPath || !settings)
                  co_return false;
              const auto &path = libraryPath->state();
              if (!path.hasValue())
                  co_return false; // loading or failed: the next change of the path runs again
              if (iconFolder)
                  iconFolder(path.value());
              co_await settings->preloadLibrarySettings();
              co_return true;
          },
          parent)
{
    watch(libraryPath, &AsyncProviderBase::stateChanged);
}
