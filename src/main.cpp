// The process entry of every window process: the first window and every child window.
#include "api/init.h"
#include "app/composition/window_composition.h"
#include "app/bench/first_frame_report.h"
#include "app/bench/grid_scroll_probe.h"
#include "app/bench/idle_frames_probe.h"
#include "app/testing/scene_probe.h"
#include "app/shell/app_initialization_controller.h"
#include "app/shell/first_launch.h"
#include "app/shell/frame_scheduler.h"
#include "app/shell/library_start.h"
#include "app/shell/shell.h"
#include "core/app_settings/settings_repository.h"
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/settings/settings_scope.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/services/window_service.h"
#include "bridge/engine_lib.h"
#include "features/asset_display/web_view_manager.h"
#include "features/icons/icon_resolver.h"
#include "features/onboarding/onboarding_palette.h"
#include "features/settings/pairing/ui/mobile_access_states.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "theme/quonta_motion.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "webp_cache.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShellPlugin)
#include "quonta_feature_plugins.h"

Q_LOGGING_CATEGORY(lcEntry, "quonta.entry")

namespace {

// The library a child window was started for reaches the engine before it opens one.
constexpr auto kOpenLibraryIdVariable = "QUONTA_LIBRARY_ID";
// Writes a picture of the window to this path once it has settled, then ends the process.
constexpr auto kScreenshotVariable = "QUONTA_SCREENSHOT";
// For the start-up benchmark: prints the wall clock (ms since the epoch) of the first frame in
// which the home page shows the grid's first page laid out, then ends the process.
constexpr auto kFirstGridFrameVariable = "QUONTA_BENCH_FIRST_GRID_FRAME";
// For the scrolling benchmark: scrolls the grid in the named layouts and prints frame intervals
// and memory (app/bench/grid_scroll_probe.h), then ends the process.
constexpr auto kGridScrollVariable = "QUONTA_BENCH_GRID_SCROLL";
// For the idle benchmark: once the grid shows, counts the frames the untouched window draws and
// names what still turns (app/bench/idle_frames_probe.h), then ends the process.
constexpr auto kIdleFramesVariable = "QUONTA_BENCH_IDLE_FRAMES";
// For the desktop test: where the window's named items are, written into this folder
// (app/testing/scene_probe.h).
constexpr auto kSceneProbeVariable = "QUONTA_TEST_SCENE_PROBE";
// With the scene probe, for the desktop test: the address mobile pairing shows phones (its
// machine has no private network address; its phone is that machine).
constexpr auto kLanAddressVariable = "QUONTA_TEST_LAN_ADDRESS";

struct Process {
    QQmlApplicationEngine qml;
    // The window's QML compiled ahead on the loader thread (see startUp); kept until the window
    // is made from it.
    QQmlComponent *compiledAhead = nullptr;
    // Text engines loaded while the QML loader works; held, so that the font cache keeps them
    // for the views (a few dozen small engines, which the views would load anyway).
    std::vector<QFont> fontEngines;
    QQuickWindow *window = nullptr;
    DesktopNativeRunner *runner = nullptr;
    WindowService *windowService = nullptr;
    AppScope *scope = nullptr;
    AppRouter *router = nullptr;
    // The window's look, language and toasts, and its custom icons' library: what its QML
    // singletons face.
    WindowUi *ui = nullptr;
    IconResolver *icons = nullptr;
    FirstLaunch *firstLaunch = nullptr;
    AppInitializationController *root = nullptr;
    LibraryStart *libraryStart = nullptr;
    // The process's decoded pictures, shared by every view of the window.
    DecodedImageCache *images = nullptr;
    // The process's decoded animated WebP sheets, under one budget for every view.
    WebpCache *animations = nullptr;
};

void reportFirstGridFrame(QQuickWindow *window)
{
    // The frame that shows the grid is the one synchronised after its cells exist; its own swap
    // is reported, not the swap of an earlier frame that reaches this thread late. Synchronising
    // runs while this thread waits, so the items may be read there.
    struct Frames {
        std::atomic<int> synced{0};
        std::atomic<int> swapped{0};
        std::atomic<int> grid{0};
        std::atomic<bool> reported{false};
    };
    auto frames = std::make_shared<Frames>();
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [window, frames] {
        const int frame = ++frames->synced;
        if (frames->grid)
            return;
        if (benchreport::gridFirstPageShown(window))
            frames->grid = frame;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, frames] {
        const int frame = ++frames->swapped;
        if (!frames->grid || frame < frames->grid || frames->reported.exchange(true))
            return;
        benchreport::reportSwapAndQuit(window);
    }, Qt::DirectConnection);
}

QString gateName(AppInitializationController::Gate gate)
{
    return QString::fromLatin1(QMetaEnum::fromType<AppInitializationController::Gate>().valueToKey(int(gate)));
}

void writeScreenshotWhenSettled(Process &p, const QString &path)
{
    QQuickWindow *window = p.window;
    AppInitializationController *root = p.root;
    LibraryStart *start = p.libraryStart;
    AppRouter *router = p.router;
    auto taken = std::make_shared<bool>(false);
    QTimer::singleShot(90000, window, [] {
        qCCritical(lcEntry) << "Screenshot: the window never settled";
        QCoreApplication::exit(2);
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [=] {
            using Gate = AppInitializationController::Gate;
            const Gate gate = root->gate();
            const bool routedSettled = gate == Gate::Routed
                                       && (!router->inShell() || start->startCompleted() || start->hasError());
            const bool settled = window->isVisible() && (gate == Gate::Onboarding || gate == Gate::Failed || routedSettled);
            if (!settled || *taken)
                return;
            *taken = true;
            // Let the entrance animations finish first.
            QTimer::singleShot(800, window, [=] {
                const QImage image = window->grabWindow();
                const bool saved = !image.isNull() && image.save(path);
                qCInfo(lcEntry).noquote() << QStringLiteral("Screenshot %1: gate=%2 location=%3 library=%4 size=%5x%6 title=%7")
                                                 .arg(saved ? QStringLiteral("written") : QStringLiteral("failed"), gateName(root->gate()),
                                                      router->location(),
                                                      start->startCompleted() ? QStringLiteral("started")
                                                                              : (start->hasError() ? QStringLiteral("failed")
                                                                                                   : QStringLiteral("not-started")))
                                                 .arg(image.width())
                                                 .arg(image.height())
                                                 .arg(window->title());
                QCoreApplication::exit(saved ? 0 : 3);
            });
        },
        Qt::QueuedConnection);
}

// Opens the configured library ahead of the library start; a failure is left for the library
// start, which meets it again and says what it means.
QCoro::Task<void> openLibraryAhead()
{
    try {
        co_await api::initApp();
    } catch (const std::exception &e) {
        qCDebug(lcEntry).noquote() << "The library did not open ahead of the start:" << errorTextForm(e);
    }
}

constexpr auto kMainQml = "qrc:/Quonta/App/Main.qml";

QCoro::Task<void> startUp(Process &p, QStringList arguments)
{
    // The program's QML modules are compiled in; their folders lie at the resource root. The
    // window's QML, every view included, is compiled on the QML loader thread while this thread
    // loads the engine and opens the library; the window is made from it below, once the
    // singletons' objects exist (they are looked up only when an object is made).
    p.qml.addImportPath(QStringLiteral("qrc:/"));
    p.compiledAhead = new QQmlComponent(&p.qml, QUrl(QString::fromLatin1(kMainQml)), QQmlComponent::Asynchronous, &p.qml);

    // The engine; nothing else runs without it.
    try {
        co_await EngineLib::instance().init();
    } catch (const std::exception &e) {
        qCCritical(lcEntry).noquote() << "Cannot start the engine:" << errorTextForm(e);
        QCoreApplication::exit(1);
        co_return;
    }
    try {
        co_await api::setupAppDataDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    } catch (const std::exception &e) {
        qCWarning(lcEntry).noquote() << "Failed to setup app data directory override:" << errorTextForm(e);
    }
    // A window started for a library its parent just picked: the engine opens it by its folder,
    // which also adds it to the known list where the start-up looks its id up.
    if (const auto libraryPath = DesktopChildProcessLauncher::libraryPathFromArguments(arguments)) {
        try {
            co_await api::loadLibrary(*libraryPath);
        } catch (const std::exception &e) {
            qCWarning(lcEntry).noquote() << "The library handed to this window could not be opened:" << errorTextForm(e);
        }
    }

    const bool startHidden = arguments.contains(QStringLiteral("--background"));

    // The app-wide preferences, shared by every library; what reads or writes them is handed this.
    const auto preferences = std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath());
    // Past the first-launch questions, the library this window shows is opened on the engine's
    // threads while the window's QML loads below; the library start's own initApp then finds it
    // open. A child window's library comes from its arguments and a first launch's from
    // onboarding: those wait for the library start as before.
    const bool childWindow = arguments.contains(DesktopChildProcessLauncher::kNewWindowSwitch)
                             || qEnvironmentVariableIsSet(kOpenLibraryIdVariable);
    if (!childWindow && preferences->contains(QString::fromLatin1(PreferenceKeys::appInitialized)))
        openLibraryAhead();

    // The objects behind the QML singletons, handed to the engine before anything loads.
    // The guarded routes read the window's release switches, made with the scope below.
    Process *process = &p;
    auto *router = new AppRouter(
        [process]() -> QCoro::Task<DesktopReleaseFeatureVisibility> {
            if (!process->scope)
                co_return DesktopReleaseFeatureVisibility{};
            co_return co_await SettingsScope::of(*process->scope).desktopReleaseFeatureVisibilityProvider()->future();
        },
        QCoreApplication::instance());
    p.router = router;
    auto *dialogs = new DialogHost({.overlay = [router] { return router->rootOverlay(); }, .preferences = preferences},
                                   QCoreApplication::instance());
    auto *shell = new Shell(QCoreApplication::instance());
    shell->setRouter(router);
    shell->setDialogs(dialogs);
    quonta::provideToQml(p.qml, router);
    quonta::provideToQml(p.qml, shell);
    p.ui = new WindowUi({.overlay = [router] { return router->rootOverlay(); }, .followDesktop = true},
                        QCoreApplication::instance());
    p.ui->provideTo(p.qml);
    ThumbnailImageProvider::installInto(p.qml, *p.images);
    p.animations->installInto(p.qml);
    p.icons = new IconResolver(QCoreApplication::instance());
    quonta::provideToQml(p.qml, p.icons);
    quonta::provideToQml(p.qml, new PlatformAppearance(p.ui->desktopSettings(), QCoreApplication::instance()));
    // The window, made hidden; the views are mounted into it below.
    // While the loader thread compiles, this thread loads the text engines the views ask for.
    if (p.compiledAhead && p.compiledAhead->isLoading())
        p.fontEngines = loadThemeFontEngines();
    // The compilation started above is finished here if it is not yet: the load waits for it.
    p.qml.load(QUrl(QString::fromLatin1(kMainQml)));
    delete p.compiledAhead;
    p.compiledAhead = nullptr;
    p.window = p.qml.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(p.qml.rootObjects().constFirst());
    if (!p.window) {
        qCCritical(lcEntry) << "The window could not be made";
        QCoreApplication::exit(1);
        co_return;
    }
    p.ui->motionPreferences()->watchRenderer(p.window);
    p.runner = new DesktopNativeRunner({}, QCoreApplication::instance());
    // Read once: the windows this one opens are told where it stands themselves.
    const auto opener = readOpenerPosition(qEnvironmentVariable(kOpenerPositionVariable));
    qunsetenv(kOpenerPositionVariable);
    p.windowService = new WindowService({.channel = p.runner, .preferences = preferences, .openerPosition = opener},
                                        QCoreApplication::instance());
    p.windowService->setWindow(p.window);
    try {
        co_await p.windowService->initialize(false, startHidden);
    } catch (const std::exception &e) {
        qCWarning(lcEntry).noquote() << "Failed to initialize desktop window:" << errorTextForm(e);
    }

    // Only a first argument names a pack; whether the file exists is the import's question.
    const QString packPath = !arguments.isEmpty() && arguments.constFirst().endsWith(QLatin1String(".quontapack"))
                                 ? arguments.constFirst()
                                 : QString();

    WindowService *windowService = p.windowService;
    const auto window = composition::composeWindow(
        {.scope = {.preferences = preferences, .windowService = windowService, .ui = p.ui, .icons = p.icons, .images = p.images},
         .router = router,
         .dialogs = dialogs,
         .shell = shell,
         .qml = &p.qml,
         .packPath = packPath},
        QCoreApplication::instance());
    p.scope = window.scope;
    p.firstLaunch = window.firstLaunch;
    p.root = window.root;
    p.libraryStart = window.libraryStart;

    const QString screenshot = qEnvironmentVariable(kScreenshotVariable);
    if (!screenshot.isEmpty())
        writeScreenshotWhenSettled(p, screenshot);
    if (qEnvironmentVariableIsSet(kFirstGridFrameVariable))
        reportFirstGridFrame(p.window);
    if (qEnvironmentVariableIsSet(kGridScrollVariable))
        startGridScrollProbe(p.window, qEnvironmentVariable(kGridScrollVariable));
    if (qEnvironmentVariableIsSet(kIdleFramesVariable))
        startIdleFramesProbe(p.window, qEnvironmentVariable(kIdleFramesVariable));
    if (qEnvironmentVariableIsSet(kSceneProbeVariable)) {
        startSceneProbe(p.window, qEnvironmentVariable(kSceneProbeVariable));
        if (qEnvironmentVariableIsSet(kLanAddressVariable))
            MobileAccessCardState::setLanFinderForTests([address = qEnvironmentVariable(kLanAddressVariable)] {
                return std::optional<QString>(address);
            });
    }

    // Mount the views, then present the window after their first frame.
    p.root->start();
    p.window->setProperty("mounted", true);
    afterNextFrame(p.window, windowService, [windowService] { windowService->presenter().presentAfterFirstFrame(); });
}

// Takes the window down while it still stands whole. Left to the engine, the window's destructor
// deletes its content item first and the views it holds (the QML objects the window owns) only
// after the window part is gone: an item of theirs that still refers to the window is then taken
// out of its scene and, hovered, asks that half-destroyed window where the pointer is.
void destroyWindow(Process &p)
{
    QPointer<QQuickWindow> window = p.window;
    p.window = nullptr;
    if (!window)
        return;
    QList<QPointer<QObject>> views;
    // The content item is the window's own, though QML reaches it too.
    for (QObject *child : window->children()) {
        if (child != window->contentItem() && qmlContext(child))
            views.append(child);
    }
    for (const QPointer<QObject> &view : std::as_const(views))
        delete view.data();
    delete window.data();
}

} // namespace

int main(int argc, char *argv[])
{
    // The browser engine's set-up must precede the application object; its views come later,
    // only when a web page or a 3D model is shown.
    prepareWebViews();
    QGuiApplication app(argc, argv);
    // Qt takes the user's locale for everything; libmpv refuses to start unless numbers are
    // read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Quonta"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quonta"));
    // The process ends through the window service, never because its window was hidden.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerThemeFonts();

    const QStringList arguments = app.arguments().mid(1);
    if (const auto libraryId = DesktopChildProcessLauncher::libraryIdFromArguments(arguments))
        qputenv(kOpenLibraryIdVariable, libraryId->toUtf8());

    Process process;
    // Decoded images: at most 300 MiB and 1000 pictures until the thumbnail policy lowers it.
    process.images = new DecodedImageCache({.limits = {300LL * 1024 * 1024, 1000}}, &app);
    process.animations = new WebpCache(&app);
    // Inside the event loop, so that a failure at any step can end it.
    QTimer::singleShot(0, &app, [&process, arguments] { startUp(process, arguments); });
    const int code = app.exec();
    // Views go before the objects they read, and before the engine that made them.
    destroyWindow(process);
    process.qml.clearComponentCache();
    return code;
}
