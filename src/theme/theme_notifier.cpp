/*
 * Holds a window's theme state and joins it to the settings store. `rebuild` publishes the default
 * and starts `loadSettings`, which lays the stored overrides over a preset and publishes the
 * result. User changes go through `applyUserChange`, which shows them immediately and also records
 * them while a load is running, so that they can be replayed on its result. The generation number
 * ties a load to the rebuild that began it.
 */
#include "theme/theme_notifier.h"

#include "core/app_settings/settings_repository.h"
#include "theme/theme_repository.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>
#include <cctype>
#include <limits>

Q_LOGGING_CATEGORY(lcTheme, "quonta.theme")

namespace {

class LibrarySettingsThemeStore final : public ThemeSettingsStore {
public:
    // Keys and values are taken by value because a coroutine keeps its own copy of them, while a
    // reference could dangle after a suspension.
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        co_return co_await m_repository.getSetting(key);
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        co_await m_repository.setSetting(key, value);
    }
    QCoro::Task<void> deleteSetting(QString key) override { co_await m_repository.deleteSetting(key); }

private:
    SettingsRepository m_repository;
};

// Throws rather than skipping the value, so one unreadable colour makes `loadSettings` give up the
// whole stored theme. The key goes into the message to show which setting was at fault.
QRgb requireColor(const char *key, const QString &text)
{
    if (auto color = parseStoredColor(text))
        return *color;
    throw ThemeFormatError(std::string(key) + " is not an integer: " + text.toStdString());
}

AmbientLighting requireLighting(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ThemeFormatError("ambient lighting is not valid JSON: " + error.errorString().toStdString());
    // Text such as `[1]` parses without error, yet `object()` would then return an empty object
    // and hide the bad value.
    if (!doc.isObject())
        throw ThemeFormatError("ambient lighting is not a JSON object");
    return AmbientLighting::fromJson(doc.object());
}

QString keyText(const char *key)
{
    return QString::fromLatin1(key);
}

} // namespace

std::shared_ptr<ThemeSettingsStore> librarySettingsThemeStore()
{
    return std::make_shared<LibrarySettingsThemeStore>();
}

// Strips the sign, reads the rest as an unsigned magnitude, then puts the sign back and keeps the
// low 32 bits. Both "4278190080" and "-16777216" therefore give 0xFF000000, opaque black.
std::optional<QRgb> parseStoredColor(const QString &stored)
{
    QString text = stored.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    bool ok = false;
    quint64 magnitude = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        // toULongLong would also take a sign or spaces here; only hex digits are a colour.
        for (QChar c : digits)
            if (!isxdigit(c.toLatin1()))
                return std::nullopt;
        magnitude = digits.toULongLong(&ok, 16);
    } else {
        // `isDigit` also accepts the digits of other scripts, hence the ASCII limit.
        for (QChar c : text)
            if (!c.isDigit() || c.unicode() > 0x7F)
                return std::nullopt;
        magnitude = text.toULongLong(&ok, 10);
    }
    // A lone sign or a bare "0x" fails here. The upper bound keeps the magnitude within qint64, so
    // the conversion and negation below cannot overflow.
    if (!ok || text.isEmpty() || magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 value = negative ? -qint64(magnitude) : qint64(magnitude);
    return QRgb(quint64(value) & 0xFFFFFFFFu);
}

ThemeNotifier::ThemeNotifier(std::shared_ptr<ThemeSettingsStore> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_state(defaultTheme())
{
}

// Made on first use and kept for the life of the program, so the reference stays valid.
const AppThemeData &ThemeNotifier::defaultTheme()
{
    static const AppThemeData theme = ThemeRepository::getTheme(QStringLiteral("quonta_dark"));
    return theme;
}

void ThemeNotifier::setLibraryPath(const QString &path)
{
    if (path == m_libraryPath)
        return;
    m_libraryPath = path;
    emit libraryPathChanged();
    rebuild();
}

void ThemeNotifier::rebuild()
{
    // Raised first, so that a load still waiting on the store finds itself outdated and leaves the
    // new state alone.
    ++m_generation;
    m_changesDuringLoad.clear();
    m_loading = false;
    publish(defaultTheme());
    if (m_libraryPath.isEmpty() || !m_store)
        return;
    // Set before the call because the task begins running immediately and may even finish before
    // it returns, clearing the flag itself.
    m_loading = true;
    loadSettings(m_generation); // runs on by itself; publishes when the settings have been read
}

QCoro::Task<void> ThemeNotifier::loadSettings(quint64 generation)
{
    // The notifier can be destroyed while a read is pending. This pointer detects that, and the
    // local store handle keeps the store alive until the reads end.
    QPointer<ThemeNotifier> self(this);
    std::shared_ptr<ThemeSettingsStore> store = m_store;
    std::optional<AppThemeData> loaded;
    QString failure;
    try {
        using namespace ThemeSettingKeys;
        const auto themeId = co_await store->getSetting(keyText(currentThemeId));
        const auto accent = co_await store->getSetting(keyText(accentColor));
        const auto bgStart = co_await store->getSetting(keyText(backgroundStart));
        const auto bgEnd = co_await store->getSetting(keyText(backgroundEnd));
        const auto sidebar = co_await store->getSetting(keyText(sidebarColor));
        const auto lighting = co_await store->getSetting(keyText(ambientLighting));

        AppThemeData theme = themeId ? ThemeRepository::getTheme(*themeId) : defaultTheme();
        if (accent)
            theme = theme.copyWith({.accentColor = requireColor(accentColor, *accent)});
        // One end of a gradient alone is not a gradient; it is ignored.
        if (bgStart && bgEnd)
            theme = theme.copyWith({.gradientEnd = requireColor(backgroundEnd, *bgEnd),
                                    .gradientStart = requireColor(backgroundStart, *bgStart)});
        // One stored colour serves both sidebar and canvas.
        if (sidebar) {
            const QRgb color = requireColor(sidebarColor, *sidebar);
            theme = theme.copyWith({.canvasColor = color, .sidebarColor = color});
        }
        if (lighting)
            theme = theme.copyWith({.ambientLighting = requireLighting(*lighting)});
        // Reached only when every value was readable, so a failure part of the way through never
        // publishes a half-built theme.
        loaded = theme;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }

    // `self` is tested first because the generation belongs to an object that may be gone.
    if (!self || generation != self->m_generation)
        co_return; // the library changed meanwhile
    m_loading = false;
    // Replayed in the order they were made. After a failed load they are dropped, since the shown
    // state already includes them.
    const std::vector<Change> changes = std::move(m_changesDuringLoad);
    m_changesDuringLoad.clear();
    if (loaded) {
        AppThemeData theme = *loaded;
        for (const Change &change : changes)
            theme = change(theme);
        publish(theme);
    } else {
        qCDebug(lcTheme).noquote() << "Error loading theme: " + failure;
    }
    // Sent after success and failure alike, but not by an outdated load.
    emit loadFinished();
}

void ThemeNotifier::publish(const AppThemeData &theme)
{
    if (theme == m_state)
        return;
    // Assigned before the signal, so listeners that read the state see the new theme.
    m_state = theme;
    emit stateChanged();
}

// Records the change as a function, not its result. A preset picked during a load is thus
// reapplied to the loaded theme and keeps the lighting stored in that library.
void ThemeNotifier::applyUserChange(const Change &change)
{
    publish(change(m_state));
    if (m_loading)
        m_changesDuringLoad.push_back(change);
}

// After the first suspension only `id` and the local store handle are used, so the writes can
// outlive the notifier. The overrides must be deleted, or the next load would lay the old colours
// over the new preset. A failed write skips the remaining ones but leaves the new theme on screen.
QCoro::Task<void> ThemeNotifier::setTheme(QString id)
{
    applyUserChange([id](const AppThemeData &current) {
        return ThemeRepository::getTheme(id).copyWith({.ambientLighting = current.ambientLighting()});
    });
    std::shared_ptr<ThemeSettingsStore> store = m_store;
    if (!store)
        co_return;
    try {
        using namespace ThemeSettingKeys;
        co_await store->setSetting(keyText(currentThemeId), id);
        co_await store->deleteSetting(keyText(accentColor));
        co_await store->deleteSetting(keyText(backgroundStart));
        co_await store->deleteSetting(keyText(backgroundEnd));
        co_await store->deleteSetting(keyText(sidebarColor));
    } catch (const std::exception &e) {
        qCDebug(lcTheme).noquote() << "Error saving theme preference: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> ThemeNotifier::updateAmbientLighting(AmbientLighting lighting, bool persist)
{
    applyUserChange([lighting](const AppThemeData &current) {
        return current.copyWith({.ambientLighting = lighting});
    });
    std::shared_ptr<ThemeSettingsStore> store = m_store;
    if (!persist || !store)
        co_return;
    // Written as a JSON object, the form `requireLighting` insists on when the setting is read
    // back.
    const QString json = QString::fromUtf8(QJsonDocument(lighting.toJson()).toJson(QJsonDocument::Compact));
    try {
        co_await store->setSetting(keyText(ThemeSettingKeys::ambientLighting), json);
    } catch (const std::exception &e) {
        qCDebug(lcTheme).noquote() << "Error saving ambient lighting: " + QString::fromUtf8(e.what());
    }
}
