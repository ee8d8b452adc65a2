// Start-up decisions of the shell: whether onboarding is due, how a failed library start is
// classified and where it leads, how onboarding finishes, and library display names.
#include "app/shell/app_initialization_controller.h"
#include "app/shell/first_launch.h"
#include "app/shell/library_start.h"
#include "core/library/library_utils.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/app_settings/settings_repository.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/utils/app_exception.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "widgets/quonta_snack_bar.h"
#include "core/runtime/runtime_scope.h"

#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs deferred work on the next turn of the event loop, as a frame would.
FrameScheduler nextTurn()
{
    // The guard is watched through a QPointer because it may be destroyed before the timer fires;
    // the work is then dropped. A null guard drops it as well.
    return [](QObject *guard, std::function<void()> work) {
        QPointer<QObject> alive(guard);
        QTimer::singleShot(0, [alive, work] {
            if (alive)
                work();
        });
    };
}

// Taken by value so that the coroutine frame owns the list and no caller has to keep it alive.
QCoro::Task<QStringList> knownLibraries(QStringList paths)
{
    co_return paths;
}

QCoro::Task<DesktopReleaseFeatureVisibility> flags(DesktopReleaseFeatureVisibility value)
{
    co_return value;
}

// A grid whose first result arrives when the test says so.
class HeldGrid : public AssetGridNotifier {
public:
    using AssetGridNotifier::AssetGridNotifier;
    // Starts from the current state and changes the one flag, so the rest of what the grid holds
    // is published unchanged.
    void setLoading(bool loading)
    {
        AssetGridState next = state();
        next.isLoading = loading;
        publish(std::move(next));
    }
};

} // namespace

class ShellStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Each call names a file not used before in this run (prefs-1.json, prefs-2.json and so on),
    // so nothing stored by one test or data row can show up in another. The files go away with
    // m_dir.
    std::shared_ptr<PreferencesStore> freshPreferences()
    {
        // Static, so the numbering goes on across tests and data rows instead of starting over and
        // reopening an earlier file.
        static int n = 0;
        return std::make_shared<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++n)));
    }

private slots:
    void firstLaunch_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("libraries"); // -1: the engine cannot answer
        QTest::addColumn<bool>("onboarding");
        // Without the record onboarding is due, even though two libraries are known.
        QTest::newRow("never completed, libraries known") << false << 2 << true;
        QTest::newRow("never completed, engine down") << false << -1 << true;
        // An answer of zero libraries sends a user back to onboarding although it was completed
        // once.
        QTest::newRow("completed, no library") << true << 0 << true;
        QTest::newRow("completed, a library") << true << 1 << false;
        // A failed question is not an answer of zero: whoever completed onboarding is not sent
        // through it again because the engine is down.
        QTest::newRow("completed, engine down") << true << -1 << false;
    }

    void firstLaunch()
    {
        QFETCH(bool, recorded);
        QFETCH(int, libraries);
        QFETCH(bool, onboarding);
        auto prefs = freshPreferences();
        if (recorded)
            prefs->setBool(QString::fromLatin1(PreferenceKeys::appInitialized), false); // presence is what counts
        // Throws for -1, otherwise returns that many equal entries: 2 gives two copies of the path
        // and 0 an empty list. The number of entries is what the rows vary.
        FirstLaunch::KnownLibraries known = [libraries]() -> QCoro::Task<QStringList> {
            if (libraries < 0)
                throw AppException(QStringLiteral("NoLibraryConfigured"));
            co_return QStringList(libraries, QStringLiteral("/libs/a.quonta"));
        };
        QCOMPARE(quonta::waitFor(FirstLaunch::isFirstLaunch(prefs, known)), onboarding);
    }

    void startErrorsAreClassified_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        const int notFound = int(EngineErrorCode::libraryNotFound), none = int(EngineErrorCode::unspecified);
        // The blanks around the path are in the text on purpose; the expected path has none.
        QTest::newRow("missing with path") << notFound << "LibraryNotFound:  /home/me/Photos.quonta  "
                                           << int(StartFailure::Kind::libraryMissing) << "/home/me/Photos.quonta";
        // The path ends where a second marker begins, so the repeated text does not become part of
        // it.
        QTest::newRow("marker twice") << notFound << "LibraryNotFound: /a.quonta LibraryNotFound: /b.quonta"
                                      << int(StartFailure::Kind::libraryMissing) << "/a.quonta";
        // The code alone makes it a missing library. Without a marker in the text there is no path
        // to take, and the placeholder stands in.
        QTest::newRow("missing, no path") << notFound << "gone" << int(StartFailure::Kind::libraryMissing) << "Unknown Path";
        // A second code that leads to the same kind. The text does name /gone, but not behind the
        // LibraryNotFound marker, so the placeholder is used here too.
        QTest::newRow("folder does not exist") << int(EngineErrorCode::libraryFolderMissing) << "Library path does not exist: /gone"
                                               << int(StartFailure::Kind::libraryMissing) << "Unknown Path";
        QTest::newRow("no library") << int(EngineErrorCode::noLibraryConfigured) << "EngineException(NoLibraryConfigured)"
                                    << int(StartFailure::Kind::noLibraryConfigured) << "";
        QTest::newRow("other") << none << "database disk image is malformed" << int(StartFailure::Kind::error)
                               << "Initialization failed: database disk image is malformed";
        // The code decides, never the text.
        QTest::newRow("engine words without a code") << none << "LibraryNotFound: /x" << int(StartFailure::Kind::error)
                                                     << "Initialization failed: LibraryNotFound: /x";
        // The reverse of the row above: the error does carry a code, but one without a page of its
        // own, so it stays a general error whatever the text says.
        QTest::newRow("another code") << int(EngineErrorCode::libraryNotReady) << "NoLibraryConfigured" << int(StartFailure::Kind::error)
                                      << "Initialization failed: NoLibraryConfigured";
    }

    void startErrorsAreClassified()
    {
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        const StartFailure f = classifyStartError(EngineErrorCode(code), error);
        QCOMPARE(int(f.kind), kind);
        // The detail column is read according to the kind: the message for a general error, the
        // library path for the others. The row without a library thus checks that the path is
        // empty.
        QCOMPARE(f.kind == StartFailure::Kind::error ? f.message : f.libraryPath, detail);
    }

    void failedStartLeadsWhereItsErrorSays_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("errorPage");
        // A missing library and an unconfigured one each lead to a page of their own and set no
        // error; other failures stay at "/" and show the error page.
        QTest::newRow("missing") << int(EngineErrorCode::libraryNotFound) << "LibraryNotFound: /x/Trips.quonta" << "/library-missing" << false;
        QTest::newRow("none configured") << int(EngineErrorCode::noLibraryConfigured) << "NoLibraryConfigured" << "/welcome" << false;
        QTest::newRow("other") << int(EngineErrorCode::unspecified) << "disk I/O error" << "/" << true;
    }

    // Drives a LibraryStart whose engine fails in every attempt, first through a frame, then
    // through a second frame or a retry, and counts the attempts to see which of them really
    // started again.
    void failedStartLeadsWhereItsErrorSays()
    {
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(QString, location);
        QFETCH(bool, errorPage);
        AppScope scope({.preferences = freshPreferences()});
        AppRouter router([] { return flags({}); });
        int attempts = 0;
        LibraryStart::Dependencies deps;
        deps.scope = &scope;
        deps.router = &router;
        deps.afterNextFrame = nextTurn();
        // The error and the code are copied into the lambda, while attempts is held by reference
        // so that the test can read it between the steps.
        deps.engine.initApp = [&attempts, error, code]() -> QCoro::Task<void> {
            ++attempts;
            throw EngineTextError(error, EngineErrorCode(code));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of travelling through the task.
            co_return;
        };
        LibraryStart start(deps);
        QObject frame;
        start.frameCreated(&frame);
        // The start is put off to a later turn of the event loop, so the location has to be waited
        // for.
        QTRY_COMPARE(router.location(), location);
        QCOMPARE(start.hasError(), errorPage);
        // Neither a redirect nor an error page counts as a completed start; otherwise later frames
        // would not try again.
        QVERIFY(!start.startCompleted());
        if (location == QLatin1String("/library-missing"))
            QCOMPARE(router.libraryMissingPath(), QStringLiteral("/x/Trips.quonta"));
        // A frame made after a redirect starts again; an error page waits for Retry.
        start.frameCreated(&frame);
        QTRY_COMPARE(attempts, errorPage ? 1 : 2);
        if (errorPage) {
            // The page shows the classified message, with the same prefix that the classification
            // rows expect.
            QCOMPARE(start.startError(), QStringLiteral("Initialization failed: ") + error);
            // Brings the count to 2, the same number that the redirected rows reach through their
            // second frame.
            start.retry(&frame);
            QTRY_COMPARE(attempts, 2);
        }
    }

    // Three frames are created, two of them before the start is done and one after it, and the
    // engine may be initialised once only.
    void successfulStartRunsOncePerProcess()
    {
        AppScope scope({.preferences = freshPreferences()});
        AppRouter router([] { return flags({}); });
        int attempts = 0;
        int searchIndex = 0;
        LibraryStart::Dependencies deps;
        deps.scope = &scope;
        deps.router = &router;
        deps.afterNextFrame = nextTurn();
        deps.engine.initApp = [&attempts]() -> QCoro::Task<void> {
            ++attempts;
            co_return;
        };
        deps.engine.currentLibraryId = [] { return QStringLiteral("lib-1"); };
        // Counts before it throws, so the test sees both that the step was tried and that its
        // failure did not hold up the start.
        deps.engine.ensureSearchIndex = [&searchIndex]() -> QCoro::Task<void> {
            ++searchIndex;
            throw AppException(QStringLiteral("index busy")); // logged, never stops the start
            co_return;
        };
        deps.engine.startApiServer = []() -> QCoro::Task<quint16> { co_return quint16(41777); };
        LibraryStart start(deps);
        QObject frame;
        start.frameCreated(&frame);
        // Arrives before the event loop has run, so the first start is still pending and this
        // frame has to join it.
        start.frameCreated(&frame); // made again while starting
        QTRY_VERIFY(start.startCompleted());
        QVERIFY(RuntimeScope::of(scope).bridgeInitializationProvider()->state());
        // Waited for separately, since the start may be complete before the server has reported
        // its port. The port from startApiServer, 41777, ends up in the address.
        QTRY_COMPARE(RuntimeScope::of(scope).localServerStateProvider()->baseUrlText(), QStringLiteral("http://127.0.0.1:41777"));
        QObject laterFrame;
        start.frameCreated(&laterFrame); // navigation between workspaces
        // Lets the event loop turn once, so that a start wrongly scheduled by the later frame
        // could run before the attempts are counted.
        QTest::qWait(0);
        QCOMPARE(attempts, 1);
        QCOMPARE(searchIndex, 1);
        QVERIFY(!start.hasError());
    }

    // The missing-file check, the sidebar's counts and its folder tree wait for the grid's first
    // result, or for a few seconds when it never comes.
    void workTheFirstFrameDoesNotShowWaitsForTheGrid_data()
    {
        QTest::addColumn<bool>("gridSettles");
        QTest::newRow("grid settles") << true;
        QTest::newRow("grid never settles") << false;
    }
    void workTheFirstFrameDoesNotShowWaitsForTheGrid()
    {
        QFETCH(bool, gridSettles);
        AppScope scope({.preferences = freshPreferences()});
        auto *grid = new HeldGrid(scope);
        // The grid is installed and set to loading before the start, so the start finds it
        // unsettled from the beginning.
        GridScope::of(scope).setAssetGrid(grid);
        grid->setLoading(true);
        AppRouter router([] { return flags({}); });
        LibraryStart::Dependencies deps;
        deps.scope = &scope;
        deps.router = &router;
        deps.afterNextFrame = nextTurn();
        deps.engine.initApp = []() -> QCoro::Task<void> { co_return; };
        deps.engine.currentLibraryId = [] { return QStringLiteral("lib-1"); };
        deps.engine.ensureSearchIndex = []() -> QCoro::Task<void> { co_return; };
        deps.engine.startApiServer = []() -> QCoro::Task<quint16> { co_return quint16(41778); };
        LibraryStart start(deps);
        QObject frame;
        start.frameCreated(&frame);
        QTRY_VERIFY(start.startCompleted());
        // Fetching the providers does not start them; the check that follows relies on this.
        const QList<AsyncProviderBase *> deferred = {AssetsScope::of(scope).missingAssetsProvider(),
                                                     FilterListsScope::of(scope).mainFiltersProvider(),
                                                     FoldersScope::of(scope).foldersWithCountsProvider()};
        // Handles whatever is already due. Work that did not wait for the grid would get its
        // chance here and fail the next check.
        QCoreApplication::processEvents();
        for (AsyncProviderBase *provider : deferred)
            QVERIFY(!provider->isStarted());
        // In the other row the grid stays in loading, and only the time limit can release the
        // work.
        if (gridSettles)
            grid->setLoading(false);
        // The limit of 10 seconds is longer than the 5 second default of the QTRY macros, to leave
        // room for the row that has to sit out the fallback delay.
        for (AsyncProviderBase *provider : deferred)
            QTRY_VERIFY_WITH_TIMEOUT(provider->isStarted(), 10000);
    }

    void onboardingFinishesTheSameWayOnEveryRoute()
    {
        AppScope scope({.preferences = freshPreferences()});
        // Separate from the preferences in the scope. FirstLaunch is given this one, so the
        // completion record is looked for here further down.
        auto prefs = freshPreferences();
        FirstLaunch firstLaunch(prefs, [] { return knownLibraries({}); });
        AppRouter router([] { return flags({}); });
        QQuickItem overlay;
        router.setRootOverlay(&overlay);
        QStringList reviewed;
        QStringList packs;

        AppInitializationController::Dependencies deps;
        // Both callbacks only write down the path they are given, so the lists show what was
        // opened, how often and when.
        deps.openManifestReview = [&](QQuickItem *, const QString &path) { reviewed.append(path); };
        deps.importQuontaPackFromPath = [&](QQuickItem *, const QString &path) { packs.append(path); };
        deps.scope = &scope;
        deps.firstLaunch = &firstLaunch;
        deps.router = &router;
        deps.afterNextFrame = nextTurn();
        Localization localization(nullptr);
        deps.localization = &localization;
        deps.packPath = QStringLiteral("/tmp/photos.quontapack");
        AppInitializationController root(deps);
        root.start();
        // Nothing is recorded and no library is known, so the first-launch question is answered
        // with yes.
        QTRY_COMPARE(root.gate(), AppInitializationController::Gate::Onboarding);

        // Onboarding shown at "/welcome" of the router: the migrate step left a manifest.
        router.go(AppRouter::kWelcome);
        // The manifest and the suggested name are what onboarding leaves behind for its
        // completion; both have to be used up by it.
        root.setPendingManifestPath(QStringLiteral("/tmp/migrated_1.qimport"));
        root.setSuggestedLibraryName(QStringLiteral("Migrated"));
        // Gives a pack import scheduled too early the chance to run before the list is checked.
        QTest::qWait(0);
        QVERIFY(packs.isEmpty()); // no pack while onboarding runs

        // The gate, the location, the record and the cleared fields are in place when this
        // returns. The review and the pack are put off to a later frame, which is why those two
        // are waited for.
        quonta::waitFor(root.completeOnboarding());
        QCOMPARE(root.gate(), AppInitializationController::Gate::Routed);
        QCOMPARE(router.location(), AppRouter::kHome);
        QVERIFY(prefs->contains(QString::fromLatin1(PreferenceKeys::appInitialized)));
        // Clearing the path is what keeps a second completion from reviewing the same manifest
        // again.
        QVERIFY(root.pendingManifestPath().isEmpty());
        QVERIFY(root.suggestedLibraryName().isEmpty());
        QTRY_COMPARE(reviewed, QStringList{QStringLiteral("/tmp/migrated_1.qimport")});
        QTRY_COMPARE(packs, QStringList{QStringLiteral("/tmp/photos.quontapack")});

        // Finishing again reviews nothing more and imports the pack no second time.
        quonta::waitFor(root.completeOnboarding());
        // Nothing is expected to happen, so there is no condition to wait for; a short pause lets
        // any deferred work show itself.
        QTest::qWait(10);
        QCOMPARE(reviewed.size(), 1);
        QCOMPARE(packs.size(), 1);
    }

    // A migration whose manifest nothing can import (no review step yet) says so, in the
    // user's language, instead of only a log line.
    void aManifestNothingCanImportIsReported()
    {
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            AppScope scope({.preferences = freshPreferences()});
            FirstLaunch firstLaunch(freshPreferences(), [] { return knownLibraries({}); });
            AppRouter router([] { return flags({}); });
            QQuickItem overlay;
            router.setRootOverlay(&overlay);
            // openManifestReview is left unset, and that is the case under test: completion finds
            // a manifest and has nothing to open it with.
            AppInitializationController::Dependencies deps;
            deps.scope = &scope;
            deps.firstLaunch = &firstLaunch;
            deps.router = &router;
            deps.afterNextFrame = nextTurn();
            // The window's language and toasts.
            Localization localization(nullptr);
            QuontaSnackBar snackBar({.overlay = [&overlay] { return &overlay; }});
            deps.localization = &localization;
            deps.snackBar = &snackBar;
            AppInitializationController root(deps);
            root.start();
            QTRY_COMPARE(root.gate(), AppInitializationController::Gate::Onboarding);
            // The user's language (the start applied the system's).
            localization.apply(language);
            root.setPendingManifestPath(QStringLiteral("/tmp/migrated_2.qimport"));
            QStringList toasts;
            // The slot writes to a list local to this pass, while its context object, the test,
            // lives on. The explicit disconnect ends the link before the list is gone.
            auto c = connect(&snackBar, &QuontaSnackBar::shown, this, [&](const QString &m) { toasts.append(m); });
            quonta::waitFor(root.completeOnboarding());
            QTRY_COMPARE(toasts.size(), 1);
            disconnect(c);
            QCOMPARE(toasts.first(), localization.current().migrateNothingImported());
            // Looks at the wording itself: comparing with the current translation alone would also
            // pass if both languages gave the same text.
            QCOMPARE(toasts.first().startsWith(QStringLiteral("La bibliothèque")), language == QLatin1String("fr"));
        }
    }

    void theLanguageFollowsTheLibrarySetting()
    {
        AppScope scope({.preferences = freshPreferences()});
        FirstLaunch firstLaunch(freshPreferences(), [] { return knownLibraries({QStringLiteral("/libs/a.quonta")}); });
        AppRouter router([] { return flags({}); });
        // The reader below holds this by reference, so assigning to it acts like a changed setting
        // that the next read will find.
        std::optional<QString> stored = QStringLiteral("fr");
        AppInitializationController::Dependencies deps;
        deps.scope = &scope;
        deps.firstLaunch = &firstLaunch;
        deps.router = &router;
        deps.afterNextFrame = nextTurn();
        // Answers for app.locale only; other keys come back as not set.
        deps.readSetting = [&stored](QString key) -> QCoro::Task<std::optional<QString>> {
            co_return key == QLatin1String("app.locale") ? stored : std::nullopt;
        };
        Localization windowLanguage(nullptr);
        Localization *localization = &windowLanguage;
        deps.localization = localization;
        AppInitializationController root(deps);
        root.start();
        // No library open yet: the system's language.
        const QString system = chooseLocaleName(std::nullopt, QLocale::system());
        QCOMPARE(localization->localeName(), system);

        // Marks the engine as ready, after which the stored setting can be read. The change
        // arrives asynchronously and is waited for.
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        QTRY_COMPARE(localization->localeName(), QStringLiteral("fr"));
        stored = QStringLiteral("en");
        // Assigning to stored notifies nobody, so the new value takes effect only through this
        // call.
        root.refreshLocale();
        QTRY_COMPARE(localization->localeName(), QStringLiteral("en"));
        // The optional holds a value here, but an empty one. It has to be treated like a setting
        // that was never made.
        stored = QString(); // empty: the system's language again
        root.refreshLocale();
        QTRY_COMPARE(localization->localeName(), system);
    }

    void redirectsNeedTheReleaseFlags_data()
    {
        QTest::addColumn<bool>("beta");
        QTest::addColumn<bool>("automations");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("automatonsLandsOn");
        QTest::addColumn<QString>("extensionsLandsOn");
        // Both single flags are on, yet both pages lead home: without beta they count for nothing.
        QTest::newRow("beta off") << false << true << true << "/" << "/";
        // With beta on, each page depends on its own flag. This row and the next are mirror
        // images, so mixing up the two flags would fail both.
        QTest::newRow("beta, automations") << true << true << false << "/automatons" << "/";
        QTest::newRow("beta, developer") << true << false << true << "/" << "/extensions";
    }

    void redirectsNeedTheReleaseFlags()
    {
        QFETCH(bool, beta);
        QFETCH(bool, automations);
        QFETCH(bool, developer);
        QFETCH(QString, automatonsLandsOn);
        QFETCH(QString, extensionsLandsOn);
        // The flags are filled in by position, in the order beta, automations, developer. They
        // come from a coroutine, so each navigation is awaited before the location is read.
        AppRouter router([=] { return flags({beta, automations, developer}); });
        quonta::waitFor(router.navigate(AppRouter::kAutomations));
        QCOMPARE(router.location(), automatonsLandsOn);
        quonta::waitFor(router.navigate(AppRouter::kExtensions));
        QCOMPARE(router.location(), extensionsLandsOn);
        // Runs in every row, including the one with beta off. Called without a path, the page gets
        // the placeholder, and it lies outside the shell.
        quonta::waitFor(router.navigate(AppRouter::kLibraryMissing));
        QCOMPARE(router.libraryMissingPath(), AppRouter::kUnknownPath);
        QVERIFY(!router.inShell());
    }

    void libraryDisplayNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/me/Photos.quonta" << "Photos";
        // Only the part after the last remaining dot is kept: my.archive becomes archive, then
        // Archive.
        QTest::newRow("dotted") << "/x/my.archive.quonta" << "Archive";
        // Both endings are removed first, leaving a.b, from which b is kept and written as B.
        QTest::newRow("double ending") << "/x/a.b.quonta.quonta" << "B";
        // The ending is matched by case, so .QUONTA is not removed and becomes the last part of
        // the name.
        QTest::newRow("ending in capitals") << "/x/Work.QUONTA" << "QUONTA";
        // Nothing is left once the ending is gone, so a general word is used. It differs from the
        // next row, where there is no path at all.
        QTest::newRow("only the ending") << "/x/.quonta" << "Library";
        QTest::newRow("empty") << "" << "No Library";
        QTest::newRow("lower-case") << "/x/travel.quonta" << "Travel";
    }

    void libraryDisplayNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(LibraryUtils::beautifyName(path), name);
        // The window title is the display name with a fixed suffix, so each row with a path checks
        // the title by the same rule.
        if (!path.isEmpty())
            QCOMPARE(AppInitializationController::windowTitleFor(path), name + QStringLiteral(" — Quonta"));
    }
};

// Unlike the guiless variant this creates a GUI application, which the QQuickItem overlays above
// need.
QTEST_MAIN(ShellStartTest)
#include "shell_start_test.moc"
