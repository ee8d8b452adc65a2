/*
 * Makes the settings providers on first request and refreshes the existing ones when the library
 * changes or its settings are reset. Kept providers are children of the scope, remembered in
 * QPointer slots; the auto-dispose ones are handed out as shared pointers. A library switch runs
 * resetForLibrarySwitch, and the reset service runs rebuildAfterSettingsReset once the store is
 * empty. Both pass over providers nobody has asked for yet.
 */
#include "core/settings/settings_scope.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/runtime/runtime_scope.h"

SettingsScope &SettingsScope::of(AppScope &scope)
{
    return scopePart(scope.domains().settings);
}

SettingsScope::SettingsScope(AppScope &scope, std::shared_ptr<SettingsStore> store, Dependencies deps)
    : QObject(&scope)
    , m_scope(scope)
    , m_store(std::move(store))
    , m_iconFolder(std::move(deps.setIconLibraryFolder))
    , m_cachePolicy(std::make_unique<ThumbnailImageCachePolicy>(std::move(deps.limitImageCache)))
{
    // Registering once is enough for providers made later, since the handler looks at the slots
    // when it runs.
    scope.onLibrarySwitch(this, [this] { resetForLibrarySwitch(); });
}

std::optional<CardLabelMode> SettingsScope::cardLabelMode()
{
    // Asking for the mode creates the center panel provider if needed. The empty result means that
    // no value is available, which a caller can tell apart from a default mode.
    const auto &settings = centerPanelSettingsProvider()->state();
    return settings.hasValue() ? std::optional<CardLabelMode>(settings.value().cardLabelMode) : std::nullopt;
}

// ---- kept providers

namespace {
// A settings provider over the library's store, made on first use and owned by the scope.
template<class T>
T *storeBacked(QPointer<T> &slot, const std::shared_ptr<SettingsStore> &store, QObject *owner)
{
    // The slot is null before first use and again after the object is deleted, so the next request
    // makes a new one. The owner becomes the Qt parent and deletes it.
    if (!slot)
        slot = new T(store, owner);
    return slot;
}
} // namespace

CenterPanelSettings *SettingsScope::centerPanelSettingsProvider()
{
    return storeBacked(m_center, m_store, this);
}

PreviewSettings *SettingsScope::previewSettingsProvider()
{
    return storeBacked(m_preview, m_store, this);
}

DetailsPanelSettings *SettingsScope::detailsPanelSettingsProvider()
{
    return storeBacked(m_details, m_store, this);
}

Settings *SettingsScope::settingsProvider()
{
    return storeBacked(m_settings, m_store, this);
}

LibrarySettingsPreloader *SettingsScope::librarySettingsPreloaderProvider()
{
    // Creating the preloader also creates the Settings provider, which it takes as an argument.
    if (!m_preloader)
        m_preloader = new LibrarySettingsPreloader(
            RuntimeScope::of(m_scope).libraryPathProvider(), settingsProvider(),
            [self = QPointer<SettingsScope>(this)](const QString &folder) {
                // The callback may run after the scope is gone, and the folder function may have
                // been left empty; both are checked.
                if (self && self->m_iconFolder)
                    self->m_iconFolder(folder);
            },
            this);
    return m_preloader;
}

DesktopReleaseFeatureVisibilityNotifier *SettingsScope::desktopReleaseFeatureVisibilityProvider()
{
    return storeBacked(m_releaseVisibility, m_store, this);
}

LibraryPanelSettings *SettingsScope::libraryPanelSettingsProvider()
{
    return storeBacked(m_libraryPanel, m_store, this);
}

DetailsPanelScrollOpacity *SettingsScope::detailsPanelScrollOpacityProvider()
{
    // Takes no store, so it cannot go through storeBacked and sets its object name here.
    if (!m_scrollOpacity) {
        m_scrollOpacity = new DetailsPanelScrollOpacity(this);
        m_scrollOpacity->setObjectName(QStringLiteral("detailsPanelScrollOpacityProvider"));
    }
    return m_scrollOpacity;
}

TagSettingsNotifier *SettingsScope::tagSettingsProvider()
{
    return storeBacked(m_tags, m_store, this);
}

Gallery3DSettingsController *SettingsScope::gallery3DSettingsControllerProvider()
{
    return storeBacked(m_gallery3D, m_store, this);
}

SearchScopes *SettingsScope::searchScopesProvider()
{
    return storeBacked(m_searchScopes, m_store, this);
}

ThumbnailRenderingModeNotifier *SettingsScope::thumbnailRenderingModeProvider()
{
    if (!m_thumbnailMode) {
        m_thumbnailMode = new ThumbnailRenderingModeNotifier(m_store, this);
        auto apply = [this] { m_cachePolicy->applyThumbnailImageCachePolicy(m_thumbnailMode->state()); };
        // Connected inside the creation branch, so repeated requests do not add connections that
        // would apply the policy several times per change.
        connect(m_thumbnailMode, &ThumbnailRenderingModeNotifier::stateChanged, this, apply);
        // The connection reports only later changes; without this call the cache would not get the
        // policy for the starting mode.
        apply();
    }
    return m_thumbnailMode;
}

SettingsResetService *SettingsScope::settingsResetServiceProvider()
{
    // Capturing this directly works because the service is a child of the scope and checks that it
    // still exists before it calls back.
    if (!m_reset)
        m_reset = new SettingsResetService(m_store, [this] { rebuildAfterSettingsReset(); }, this);
    return m_reset;
}

// ---- auto-dispose providers

std::shared_ptr<SettingsSearchQuery> SettingsScope::settingsSearchQueryProvider()
{
    // Made without a parent, since the shared pointer owns it; a parent would delete it a second
    // time.
    return m_searchQuery.get([] {
        auto *query = new SettingsSearchQuery();
        query->setObjectName(QStringLiteral("settingsSearchQueryProvider"));
        return query;
    });
}

std::shared_ptr<BackupAutoInterval> SettingsScope::backupAutoIntervalProvider()
{
    return m_backupInterval.get([] { return new BackupAutoInterval(); });
}

std::shared_ptr<RecoveryPoints> SettingsScope::recoveryPointsProvider()
{
    return m_recoveryPoints.get([] { return new RecoveryPoints(); });
}

std::shared_ptr<BackupController> SettingsScope::backupControllerProvider()
{
    return m_backupController.get([this] {
        // The controller is held by shared pointers and can outlive the scope, so its callbacks go
        // through a QPointer.
        QPointer<SettingsScope> self(this);
        return new BackupController(
            [self] {
                // Uses live rather than the provider method, so finishing a backup action does not
                // create an interval provider that no page is using.
                if (auto interval = self ? self->m_backupInterval.live() : nullptr)
                    interval->invalidate();
            },
            [self] {
                if (auto points = self ? self->m_recoveryPoints.live() : nullptr)
                    points->invalidate();
            });
    });
}

std::shared_ptr<LibrarySecurity> SettingsScope::librarySecurityProvider()
{
    return m_security.get([] { return new LibrarySecurity(); });
}

std::shared_ptr<MasterPasswordSession> SettingsScope::masterPasswordSessionProvider()
{
    return m_passwordSession.get([] {
        auto *session = new MasterPasswordSession();
        session->setObjectName(QStringLiteral("masterPasswordSessionProvider"));
        return session;
    });
}

// ---- rebuilding

void SettingsScope::resetForLibrarySwitch()
{
    // Slots not yet used are null and are skipped. A new provider over the library's store has to
    // be added here and in rebuildAfterSettingsReset, or it keeps its old values.
    for (AsyncProviderBase *p :
         std::initializer_list<AsyncProviderBase *>{m_center, m_preview, m_details, m_libraryPanel, m_releaseVisibility})
        if (p)
            p->invalidate();
    if (m_settings)
        m_settings->invalidate();
    if (m_tags)
        m_tags->invalidate();
    // These three would otherwise carry the previous library's values into the next one.
    if (m_searchScopes)
        m_searchScopes->invalidate();
    if (m_gallery3D)
        m_gallery3D->rebuild();
    // If this changes the mode, the stateChanged connection made at creation applies the matching
    // cache policy.
    if (m_thumbnailMode)
        m_thumbnailMode->invalidate();
    // Pages that are open show the new library's state.
    if (auto interval = m_backupInterval.live())
        interval->invalidate();
    if (auto points = m_recoveryPoints.live())
        points->invalidate();
    if (auto security = m_security.live())
        security->invalidate();
    // A master password belongs to one library.
    if (auto session = m_passwordSession.live())
        session->setState(std::nullopt);
}

// Refreshes the same ten store-backed providers as a library switch. It must run after the store
// is emptied, or they could read the old values again.
void SettingsScope::rebuildAfterSettingsReset()
{
    if (m_preview)
        m_preview->invalidate();
    if (m_gallery3D)
        m_gallery3D->rebuild();
    if (m_libraryPanel)
        m_libraryPanel->invalidate();
    if (m_details)
        m_details->invalidate();
    if (m_center)
        m_center->invalidate();
    if (m_settings)
        m_settings->invalidate();
    if (m_tags)
        m_tags->invalidate();
    // Turning every column on already matches the emptied store, where an absent key counts as on.
    if (m_searchScopes)
        m_searchScopes->invalidate();
    // The rendering mode went with the rest: the grid decodes for quality again.
    if (m_thumbnailMode)
        m_thumbnailMode->invalidate();
    // The switches are gone with the rest: the workspaces they showed go too.
    if (m_releaseVisibility)
        m_releaseVisibility->invalidate();
    // Comes last, so listeners run after every existing provider above has been told to start
    // again.
    emit settingsReset();
}
