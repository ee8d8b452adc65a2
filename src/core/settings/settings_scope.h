// The settings providers of one window process. They belong to the process's AppScope, which
// builds this domain with the store it was given; each provider is made when first asked for,
// and the library switch and the settings reset rebuild them.
#pragma once

#include "core/settings/backup_controller.h"
#include "core/settings/gallery_3d_settings.h"
#include "core/settings/general_settings.h"
#include "core/settings/library_panel_settings.h"
#include "core/settings/library_security.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_reset.h"
#include "core/settings/tag_settings.h"
#include "core/settings/thumbnail_rendering_mode.h"
#include "core/settings/view_settings.h"

#include <QObject>
#include <QPointer>

class AppScope;

// A provider that lives while someone holds it and is made again on the next request.
template<class P>
class AutoDisposed {
public:
    template<class Make>
    std::shared_ptr<P> get(Make make)
    {
        if (auto live = m_weak.lock())
            return live;
        std::shared_ptr<P> made(make(), [](P *p) { p->deleteLater(); });
        m_weak = made;
        return made;
    }
    std::shared_ptr<P> live() const { return m_weak.lock(); }

private:
    std::weak_ptr<P> m_weak;
};

class SettingsScope : public QObject {
    Q_OBJECT

public:
    // What the settings hand on outside the state layer; each may be empty.
    struct Dependencies {
        // The icon resolver learns the open library's folder.
        std::function<void(QString)> setIconLibraryFolder;
        // The decoded-image cache takes the rendering mode's limits.
        std::function<void(ThumbnailImageCachePolicy::Limits)> limitImageCache;
    };

    static SettingsScope &of(AppScope &scope);
    // Made by the scope's composition; `scope` owns the result.
    SettingsScope(AppScope &scope, std::shared_ptr<SettingsStore> store, Dependencies deps = {});
    // The library settings store the notifiers read (the engine's, or a test's fake).
    std::shared_ptr<SettingsStore> store() const { return m_store; }

    // ---- kept for the life of the process
    CenterPanelSettings *centerPanelSettingsProvider();
    PreviewSettings *previewSettingsProvider();
    DetailsPanelSettings *detailsPanelSettingsProvider();
    Settings *settingsProvider();
    LibrarySettingsPreloader *librarySettingsPreloaderProvider();
    LibraryPanelSettings *libraryPanelSettingsProvider();
    DetailsPanelScrollOpacity *detailsPanelScrollOpacityProvider();
    TagSettingsNotifier *tagSettingsProvider();
    Gallery3DSettingsController *gallery3DSettingsControllerProvider();
    SearchScopes *searchScopesProvider();
    ThumbnailRenderingModeNotifier *thumbnailRenderingModeProvider();
    SettingsResetService *settingsResetServiceProvider();
    // Which release-gated workspaces show (the activity bar, the routes, the commands).
    DesktopReleaseFeatureVisibilityNotifier *desktopReleaseFeatureVisibilityProvider();

    // ---- dropped when the last holder (a page, a dialog) lets go
    std::shared_ptr<SettingsSearchQuery> settingsSearchQueryProvider();
    std::shared_ptr<BackupAutoInterval> backupAutoIntervalProvider();
    std::shared_ptr<RecoveryPoints> recoveryPointsProvider();
    std::shared_ptr<BackupController> backupControllerProvider();
    std::shared_ptr<LibrarySecurity> librarySecurityProvider();
    std::shared_ptr<MasterPasswordSession> masterPasswordSessionProvider();

    // The card label once the card settings are loaded; nothing before.
    std::optional<CardLabelMode> cardLabelMode();

signals:
    // A settings reset rebuilt every provider; what reads settings outside them (the theme)
    // reads again.
    void settingsReset();

private:
    void resetForLibrarySwitch();
    void rebuildAfterSettingsReset();

    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    std::function<void(QString)> m_iconFolder;
    std::unique_ptr<ThumbnailImageCachePolicy> m_cachePolicy;

    QPointer<CenterPanelSettings> m_center;
    QPointer<PreviewSettings> m_preview;
    QPointer<DetailsPanelSettings> m_details;
    QPointer<Settings> m_settings;
    QPointer<LibrarySettingsPreloader> m_preloader;
    QPointer<LibraryPanelSettings> m_libraryPanel;
    QPointer<DetailsPanelScrollOpacity> m_scrollOpacity;
    QPointer<TagSettingsNotifier> m_tags;
    QPointer<Gallery3DSettingsController> m_gallery3D;
    QPointer<SearchScopes> m_searchScopes;
    QPointer<ThumbnailRenderingModeNotifier> m_thumbnailMode;
    QPointer<SettingsResetService> m_reset;
    QPointer<DesktopReleaseFeatureVisibilityNotifier> m_releaseVisibility;

    AutoDisposed<SettingsSearchQuery> m_searchQuery;
    AutoDisposed<BackupAutoInterval> m_backupInterval;
    AutoDisposed<RecoveryPoints> m_recoveryPoints;
    AutoDisposed<BackupController> m_backupController;
    AutoDisposed<LibrarySecurity> m_security;
    AutoDisposed<MasterPasswordSession> m_passwordSession;
};
