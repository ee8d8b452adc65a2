// The window's current theme: the default at once, then the open library's stored choice.
#pragma once

#include "theme/app_theme_data.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The per-library settings the theme reads and writes.
class ThemeSettingsStore {
public:
    virtual ~ThemeSettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<void> setSetting(QString key, QString value) = 0;
    virtual QCoro::Task<void> deleteSetting(QString key) = 0;
};

// The library settings the engine keeps for the open library.
std::shared_ptr<ThemeSettingsStore> librarySettingsThemeStore();

namespace ThemeSettingKeys {
inline constexpr auto currentThemeId = "current_theme_id";
inline constexpr auto accentColor = "theme_accent_color";
inline constexpr auto backgroundStart = "theme_bg_start";
inline constexpr auto backgroundEnd = "theme_bg_end";
inline constexpr auto sidebarColor = "theme_sidebar_color";
inline constexpr auto ambientLighting = "theme_ambient_lighting";
} // namespace ThemeSettingKeys

// A colour stored as integer text: decimal (optionally signed) or 0x-prefixed hexadecimal,
// read as 32-bit ARGB. Anything else is not a colour.
std::optional<QRgb> parseStoredColor(const QString &text);

class ThemeNotifier : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppThemeData state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString libraryPath READ libraryPath WRITE setLibraryPath NOTIFY libraryPathChanged)
public:
    explicit ThemeNotifier(std::shared_ptr<ThemeSettingsStore> store = librarySettingsThemeStore(),
                           QObject *parent = nullptr);

    static const AppThemeData &defaultTheme();

    const AppThemeData &state() const { return m_state; }
    const QString &libraryPath() const { return m_libraryPath; }

    // A new library path shows the default theme at once and then that library's theme, once
    // its settings have been read in the background. The same path again changes nothing.
    void setLibraryPath(const QString &path);
    // Starts over for the current library, as after a settings reset.
    void rebuild();

    // Applies the preset at once, keeping the user's ambient lighting, then stores the choice
    // and drops the library's colour overrides.
    QCoro::Task<void> setTheme(QString id);
    // Applies the lighting at once; stores it only with `persist`.
    QCoro::Task<void> updateAmbientLighting(AmbientLighting lighting, bool persist);


signals:
    void stateChanged();
    void libraryPathChanged();
    void loadFinished();

private:
    using Change = std::function<AppThemeData(const AppThemeData &)>;

    QCoro::Task<void> loadSettings(quint64 generation);
    void publish(const AppThemeData &theme);
    void applyUserChange(const Change &change);

    std::shared_ptr<ThemeSettingsStore> m_store;
    AppThemeData m_state;
    QString m_libraryPath;
    quint64 m_generation = 0; // raised by every rebuild; a load of an older one is dropped
    bool m_loading = false;
    // What the user changed while the load ran: replayed over the loaded theme, so a choice
    // made meanwhile is never undone by the load.
    std::vector<Change> m_changesDuringLoad;
};
