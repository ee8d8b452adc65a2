#include "app/composition/window_composition.h"

#include "app/shell/app_initialization_controller.h"
#include "app/shell/first_launch.h"
#include "app/shell/library_actions.h"
#include "app/shell/library_start.h"
#include "app/shell/quonta_perf.h"
#include "app/shell/shell.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/app_settings/settings_repository.h"
#include "core/composition/app_scope_services.h"
#include "core/grid/grid_scope.h"
#include "core/library/engine_events.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/services/window_service.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/asset_hover/hover_playback_pauses.h"
#include "features/asset_import/eagle_import_setup_dialog.h"
#include "features/asset_picker/asset_picker_dialog.h"
#include "features/settings/ui/pages/settings_context.h"
#include "features/asset_import/import_scope.h"
#include "features/batch_editing/batch_thumbnail_regeneration.h"
#include "features/export_conversion/ui/export_flow.h"
#include "features/automation/automation_schedule_runtime.h"
#include "features/onboarding/migration_manifests.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "widgets/quonta_snack_bar.h"
#include "theme/theme_notifier.h"
#include "theme/theme_scope.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/window_ui.h"

namespace composition {

AppScope *composeScope(const ScopeParts &parts, QObject *owner)
{
    WindowService *windowService = parts.windowService;
    DecodedImageCache *images = parts.images;
    AppScope::Services services;
    services.appSettings.synchronizeClosePolicy = [windowService](DesktopClosePolicy policy) -> QCoro::Task<void> {
        windowService->closePolicy().synchronize(policy);
        co_return;
    };
    // The grid loads its views from the engine; an edit of an asset empties the decoded pictures.
    services.grid.makeAssetGrid = [](AppScope &scope, QObject *grid) { return new AssetGridDataNotifier(scope, {}, grid); };
    services.grid.clearDecodedImages = [images] { images->clear(); };
    // The thumbnail rendering mode sizes the decoded pictures.
    services.settings.limitImageCache = [images](ThumbnailImageCachePolicy::Limits limits) { images->setLimits({limits.bytes, limits.entries}); };
    // Custom icons are drawn from the open library's folder.
    services.settings.setIconLibraryFolder = [icons = parts.icons](const QString &folder) { icons->setLibraryRoot(folder); };
    auto *scope = new AppScope({.preferences = parts.preferences, .settings = parts.settings}, std::move(services), owner);
    // The theme follows the open library and reads again on a settings reset.
    installThemeProvider(*scope, *parts.ui->theme());
    // A selection's thumbnails made again drop their decoded pictures and show in the strip.
    BatchThumbnailRegenerationController::install(*scope, images);
    // A drag or a grid zoom starting pauses the hover previews' player.
    hover_playback::installPauses(*scope);
    // Conversion exports that run on after their dialog closed show in the strip.
    ExportConversion::installExportActivity(*scope);
    return scope;
}

namespace {

// Imports reaching the engine from outside this window show as one job of the queue, and their
// duplicates are asked about like the window's own.
void followOutsideImports(EngineEventDispatcher &dispatcher, AppScope &scope)
{
    QPointer<ImportQueueNotifier> importQueue = ImportScope::of(scope).importQueueProvider();
    dispatcher.setImportProgressHandler([importQueue](const QString &state, const QString &message, double progress) {
        if (importQueue)
            importQueue->handleExternalProgress(state, message, progress);
    });
    dispatcher.setDuplicateHandler([importQueue](const DuplicateEvent &event) {
        if (!importQueue)
            return;
        QList<DuplicateMatchCandidate> candidates;
        for (const DuplicateCandidate &c : event.candidates)
            candidates.append(DuplicateMatchCandidate::of(c));
        importQueue->handleExternalDuplicate(candidates, event.existingAssetId, event.fileHash, event.newFilePath,
                                             event.requestedFolderIds, event.requestedTagNames);
    });
}

// The window drives the engine's interval schedules once it shows a library, and shows what a
// rule's notification says or goes where its navigation names (a route this window does not
// have goes nowhere).
void followAutomations(EngineEventDispatcher &dispatcher, AppScope &scope, AppInitializationController *root,
                       const WindowParts &parts, QObject *owner)
{
    QPointer<AppInitializationController> rootRef(root);
    new AutomationScheduleRuntime({.scope = &scope,
                                   .ready = [rootRef] { return rootRef && rootRef->gate() == AppInitializationController::Gate::Routed; }},
                                  owner);
    QPointer<QuontaSnackBar> snackBar(parts.scope.ui->snackBar());
    QPointer<AppRouter> router(parts.router);
    dispatcher.setUiSignalHandler([snackBar, router](const EngineEvent_Ui_signal &e) {
        if (e.action == QLatin1String("showNotification") && snackBar && !e.message.trimmed().isEmpty())
            snackBar->showMessage(e.message);
        else if (e.action == QLatin1String("navigateTo") && router && AppRouter::routeFor(e.route))
            router->go(e.route);
    });
}

// The review step of an app import: the window's manifest review, in its language.
QCoro::Task<std::optional<QimportDialogResult>> reviewAppImport(QPointer<AppScope> scope, QPointer<Localization> localization,
                                                                QimportReview review)
{
    if (!scope)
        co_return std::nullopt;
    const AppLocalizations &texts = localization ? localization->current() : Localization::textsFor(nullptr);
    auto reviewing = ImportScope::of(*scope).reviewManifest(QimportDialogOptions::forReview(std::move(review), texts));
    co_return co_await reviewing;
}

// The set-up step of another application's library, in the window's dialogs. Its manifests lie
// in the window's private folders; one the user moved away from (another library chosen, or the
// step cancelled) goes at once, the rest with the window.
std::function<QCoro::Task<std::optional<EagleImportPlan>>(bool, std::optional<EagleImportPlan>)> eagleSetupStep(AppScope &scope,
                                                                                                              DialogHost *dialogs)
{
    QPointer<AppScope> scopeRef(&scope);
    QPointer<DialogHost> dialogsRef(dialogs);
    return [scopeRef, dialogsRef](bool createNew, std::optional<EagleImportPlan> last) -> QCoro::Task<std::optional<EagleImportPlan>> {
        if (!scopeRef || !dialogsRef)
            co_return std::nullopt;
        EagleImportSetup::Dependencies deps;
        deps.newManifestPath = [scopeRef] {
            if (!scopeRef)
                throw StateError(QStringLiteral("The window is closing"));
            return MigrationManifests::of(*scopeRef).create();
        };
        auto asking = EagleImportSetupDialog::show(dialogsRef, std::move(deps), createNew, last);
        std::optional<EagleImportPlan> plan = co_await asking;
        if (last && scopeRef && (!plan || plan->manifestPath != last->manifestPath))
            MigrationManifests::of(*scopeRef).release(last->manifestPath);
        co_return plan;
    };
}

// The settings window's way to the window: its scope and dialogs, the library views' refresh
// after a merge and the asset picker for the 3D background.
QCoro::Task<void> refreshAfterMerge(QPointer<LibraryController> libraries)
{
    if (libraries)
        co_await libraries->refreshLibraryState();
}

QCoro::Task<std::optional<QString>> chooseAssetPath(QPointer<AppScope> scope, QPointer<DialogHost> dialogs, QString title)
{
    if (!scope || !dialogs)
        co_return std::nullopt;
    auto pick = AssetPickerDialog::show(AssetPickerDialog::Dependencies{.scope = scope.data(), .dialogs = dialogs}, {}, title);
    const std::optional<Asset> asset = co_await pick;
    if (!asset)
        co_return std::nullopt;
    co_return asset->filePath;
}

} // namespace

ComposedWindow composeWindow(const WindowParts &parts, QObject *owner)
{
    ComposedWindow window;
    WindowService *windowService = parts.scope.windowService;
    Shell *shell = parts.shell;
    window.scope = composeScope(parts.scope, owner);
    AppScope &scope = *window.scope;
    window.firstLaunch = new FirstLaunch(parts.scope.preferences, [] { return GlobalSettingsRepository::getKnownLibraries(); }, owner);
    window.root = new AppInitializationController({.scope = &scope,
                                                   .firstLaunch = window.firstLaunch,
                                                   .windowService = windowService,
                                                   .router = parts.router,
                                                   .localization = parts.scope.ui->localization(),
                                                   .snackBar = parts.scope.ui->snackBar(),
                                                   .packPath = parts.packPath,
                                                   // The window's imports take the pack once they exist.
                                                   .importQuontaPackFromPath =
                                                       [scope = QPointer<AppScope>(&scope)](QQuickItem *, const QString &path) {
                                                           if (scope && !ImportScope::of(*scope).importPack(path))
                                                               qWarning() << "No window imports a pack yet:" << path;
                                                       },
                                                   // A manifest onboarding converted is removed once its import has ended.
                                                   .openManifestReview =
                                                       [scope = QPointer<AppScope>(&scope)](QQuickItem *, const QString &path) {
                                                           if (!scope)
                                                               return;
                                                           QimportDialogOptions options;
                                                           options.manifestPath = path;
                                                           options.onFinished = [scope, path] {
                                                               if (scope)
                                                                   MigrationManifests::of(*scope).release(path);
                                                           };
                                                           ImportScope::of(*scope).reviewManifest(std::move(options));
                                                       }},
                                                  owner);
    window.libraryStart = new LibraryStart({.scope = &scope, .windowService = windowService, .router = parts.router}, owner);
    shell->setScope(&scope);
    shell->setRoot(window.root);
    shell->setLibraryStart(window.libraryStart);
    new QuontaPerfLifecycle(owner);

    // Lifecycle events reach the window service from the start; library events are acted on
    // only once the first-launch gate has an answer.
    const auto windowRoles = [windowService] { return windowService; };
    auto *libraryController = new LibraryController(scope, {.windowService = windowRoles}, owner);
    auto *events = new EngineEventStream(windowRoles, owner);
    auto *dispatcher = new EngineEventDispatcher(EngineEventDispatcher::applicationHandlers(scope, *libraryController, window.root), owner);
    dispatcher->followLibraryOf(scope);
    auto *libraryActions = new LibraryActions({.scope = &scope,
                                               .controller = libraryController,
                                               .dialogs = parts.dialogs,
                                               .router = parts.router,
                                               .localization = parts.scope.ui->localization(),
                                               .snackBar = parts.scope.ui->snackBar(),
                                               .windows = windowService,
                                               .eagleSetup = eagleSetupStep(scope, parts.dialogs),
                                               .qimportReview = [scope = QPointer<AppScope>(&scope), localization = parts.scope.ui->localization()](
                                                                    QimportReview review) { return reviewAppImport(scope, localization, std::move(review)); }},
                                              owner);
    shell->setLibraryController(libraryController);
    shell->setLibraryActions(libraryActions);
    if (parts.qml) {
        QPointer<LibraryController> libraries(libraryController);
        QPointer<AppScope> scopeRef(&scope);
        QPointer<DialogHost> dialogsRef(parts.dialogs);
        auto *settingsContext = new SettingsContext(
            {.scope = &scope,
             .dialogs = parts.dialogs,
             .refreshLibrary = [libraries] { return refreshAfterMerge(libraries); },
             .chooseAssetPath = [scopeRef, dialogsRef](QString title) { return chooseAssetPath(scopeRef, dialogsRef, std::move(title)); }},
            owner);
        quonta::provideToQml(*parts.qml, settingsContext);
    }
    // An engine request to switch takes the user's path: ownership checks and the window choice.
    dispatcher->setSwitchLibraryHandler([libraryActions](const QString &path) { libraryActions->switchLibrary(nullptr, path); });
    followOutsideImports(*dispatcher, scope);
    followAutomations(*dispatcher, scope, window.root, parts, owner);
    AppInitializationController *root = window.root;
    QObject::connect(events, &EngineEventStream::eventReceived, dispatcher, [root, dispatcher](const EngineEvent &event) {
        if (root && (root->gate() == AppInitializationController::Gate::Onboarding
                     || root->gate() == AppInitializationController::Gate::Routed))
            dispatcher->dispatch(event);
    });
    events->start();
    return window;
}

} // namespace composition
