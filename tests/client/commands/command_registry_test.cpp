// The window's commands: which exist for which release switches and selection (the settings
// window and the media tools are not listed), how a query ranks them, that the navigation steps
// wait until the palette's frame is drawn, and that a failing command is reported, not fatal.
#include "core/commands/quonta_command.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "core/workspace/desktop_workspace.h"
#include "features/command_palette/registry/command_registry.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/command_palette/registry/command_search.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "bridge/wait_for.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/toast_messages.h"

#include <QCoroSignal>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Tests the registry that builds the window's commands, the search that ranks them and the execute
// step that runs them. Fixture joins a scope, a router and a registry; reader() decides how the
// release switches settle, and SwitchStore passes that on as stored settings. Tests call settled()
// first, so the switches have been read before lists are compared, and only then attach a spy for
// changed. The descriptors go on to searchQuontaCommands, _score or execute. Navigation steps are
// put off to a drawn frame, so those tests need a real window and must make it draw.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)

namespace {

using Flags = DesktopReleaseFeatureVisibility;

// Release switches that settle with `flags`, or fail, or never settle.
enum class Reading { settled, failed, pending };

// Flags and reading are captured by value, but captures live in the lambda object and not in the
// coroutine's frame. Whoever calls the reader must keep it alive until the task ends, as
// SwitchStore does with its member.
AppRouter::VisibilityReader reader(Reading reading, Flags flags = {})
{
    return [reading, flags]() -> QCoro::Task<Flags> {
        // Thrown inside the coroutine, so the error reaches whoever awaits the task and not the
        // caller of the reader.
        if (reading == Reading::failed)
            throw AppException(QStringLiteral("settings unreadable"));
        if (reading == Reading::pending) {
            QTimer never;
            co_await qCoro(&never, &QTimer::timeout); // never started: stays loading
        }
        co_return flags;
    };
}

// The library's settings as the release switches read them: every read goes through `read`, so
// the switches settle, fail or stay loading as it does.
class SwitchStore : public SettingsStore {
public:
    // The reader is kept as a member so that it stays alive while a read through it is suspended.
    explicit SwitchStore(AppRouter::VisibilityReader read) : m_read(std::move(read)) {}
    // Awaiting the reader first is what passes its failure or its endless wait on to the settings.
    // Then the key picks one flag: any key other than the beta and automations ones gets the
    // developer flag.
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        const Flags flags = co_await m_read();
        const bool on = key == QLatin1String(ReleaseFeatureKeys::betaFeatures) ? flags.betaFeaturesEnabled
                        : key == QLatin1String(ReleaseFeatureKeys::automations) ? flags.automationsEnabled
                                                                                 : flags.developerModeEnabled;
        co_return StoredValue::fromBool(on);
    }
    // Writes and deletes are dropped, so what is read depends on the reader alone.
    QCoro::Task<void> setSetting(QString, QString) override { co_return; }
    QCoro::Task<void> deleteSetting(QString) override { co_return; }
    QCoro::Task<void> clearAllSettings() override { co_return; }

private:
    AppRouter::VisibilityReader m_read;
};

// Keeps the order of the list, so comparing the result checks order as well as contents.
QStringList idsOf(const QList<QuontaCommandDescriptor> &commands)
{
    QStringList ids;
    for (const auto &c : commands)
        ids << c.id.value;
    return ids;
}

QStringList titlesOf(const QList<QuontaCommandDescriptor> &commands)
{
    QStringList titles;
    for (const auto &c : commands)
        titles << c.title;
    return titles;
}

// Sets no action, so the descriptor cannot run until a test gives it one; that is enough for
// search and scoring.
QuontaCommandDescriptor plain(const QString &id, const QString &title, const QString &category = QStringLiteral("Tests"),
                              std::optional<QString> description = std::nullopt, QList<QString> keywords = {})
{
    QuontaCommandDescriptor d;
    d.id = {id};
    d.title = title;
    d.category = category;
    d.description = std::move(description);
    d.keywords = std::move(keywords);
    return d;
}

QCoro::Task<void> finished()
{
    co_return;
}

// The message is taken by value because the coroutine still needs it after the wait, when a
// caller's temporary would be gone.
QCoro::Task<void> failLater(QString message)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(&timer, &QTimer::timeout);
    // Reached only after the timer has fired, so the failure comes from a task that was already
    // suspended.
    throw AppException(message);
}

} // namespace

// The data functions name the cases and the slots of the same name run them, one call per row.
// Each test builds its own Fixture, so neither a selection nor a route carries over; only
// m_searchField is shared.
class CommandRegistryTest : public QObject {
    Q_OBJECT

    // A scope whose release switches read as given, a router, and the registry over them.
    struct Fixture {
        // The order of these members matters: the settings are looked up in the scope, and the
        // registry holds pointers to both scope and router. Those two must be built before it and
        // destroyed after it.
        AppScope scope;
        SettingsScope *settings;
        AppRouter router;
        QuontaCommandRegistry registry;
        // The same reader feeds the settings store and the router, so the two agree about the
        // switches. Without openSettings the registry lists no settings command.
        Fixture(AppRouter::VisibilityReader visibility, QQuickWindow *window, std::function<QQuickItem *()> searchField,
                std::function<void(QString)> openSettings = {})
            : scope({.settings = std::make_shared<SwitchStore>(visibility)}), settings(&SettingsScope::of(scope)), router(visibility),
              registry({&scope, &router, window, std::move(searchField), std::move(openSettings)})
        {
        }
        // The fixed commands once the switches have been read (or have failed); still loading:
        // at once. The media tools that follow them are `tools()`.
        QList<QuontaCommandDescriptor> settled(bool loading = false)
        {
            registry.build();
            if (!loading) {
                // The wait rethrows a failed read. That is one of the cases under test, so it is
                // swallowed here and the list is built regardless. A pending reader would never
                // let the wait end, which is why loading skips it.
                try {
                    quonta::waitFor(settings->desktopReleaseFeatureVisibilityProvider()->future());
                } catch (const std::exception &) {
                }
            }
            // Built again because the first list may date from before the switches were known.
            QList<QuontaCommandDescriptor> all = registry.build();
            all.removeIf([](const QuontaCommandDescriptor &c) { return c.category == QLatin1String("Tools"); });
            return all;
        }
        // The other half of the same build: settled() drops the Tools category and this keeps
        // nothing else. It does not wait for the switches, so call settled() first.
        QList<QuontaCommandDescriptor> tools()
        {
            QList<QuontaCommandDescriptor> all = registry.build();
            all.removeIf([](const QuontaCommandDescriptor &c) { return c.category != QLatin1String("Tools"); });
            return all;
        }
    };

    // Outlives every window a test creates, so a test that puts it into a window has to take it
    // out again.
    QQuickItem m_searchField;
    std::function<QQuickItem *()> searchField()
    {
        return [this] { return &m_searchField; };
    }

    // Every fixed command as the palette lists them once every target exists; the settings
    // command is the one the settings window will register, written out here.
    QList<QuontaCommandDescriptor> everyFixedCommand()
    {
        // All three switches are on, which gives library, create, automations, extensions and
        // search, in that order.
        Fixture f(reader(Reading::settled, {true, true, true}), nullptr, searchField());
        QList<QuontaCommandDescriptor> commands = f.settled();
        QuontaCommandDescriptor settings =
            plain(QStringLiteral("navigation.settings.open"), QStringLiteral("Open Settings"), QStringLiteral("Navigation"),
                  QStringLiteral("Open Quonta preferences."),
                  {QStringLiteral("preferences"), QStringLiteral("configuration"), QStringLiteral("settings")});
        // Inserted before the last entry: the five commands become six, with settings at index 4
        // and search still at the end, the order that search_data expects for an empty query.
        commands.insert(commands.size() - 1, settings);
        return commands;
    }

private slots:
    void contentsByReleaseSwitches_data()
    {
        QTest::addColumn<int>("reading");
        // The flags are written in the order beta, automations, developer, so {true, false, true}
        // is beta with developer mode.
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<bool>("withSearchField");
        QTest::addColumn<QStringList>("ids");
        const QString library = QStringLiteral("navigation.library.open");
        const QString create = QStringLiteral("navigation.create.open");
        const QString automations = QStringLiteral("navigation.automations.open");
        const QString extensions = QStringLiteral("navigation.extensions.open");
        const QString search = QStringLiteral("assets.search");
        QTest::newRow("all off") << int(Reading::settled) << Flags{} << true << QStringList{library, search};
        QTest::newRow("beta") << int(Reading::settled) << Flags{true, false, false} << true << QStringList{library, create, search};
        QTest::newRow("beta, automations") << int(Reading::settled) << Flags{true, true, false} << true
                                           << QStringList{library, create, automations, search};
        QTest::newRow("beta, developer") << int(Reading::settled) << Flags{true, false, true} << true
                                         << QStringList{library, create, extensions, search};
        QTest::newRow("all on") << int(Reading::settled) << Flags{true, true, true} << true
                                << QStringList{library, create, automations, extensions, search};
        // Without beta features the other two switches show nothing.
        QTest::newRow("automations, developer without beta")
            << int(Reading::settled) << Flags{false, true, true} << true << QStringList{library, search};
        // Switches that are loading or have failed give the same list as switches that are all
        // off.
        QTest::newRow("switches loading") << int(Reading::pending) << Flags{} << true << QStringList{library, search};
        QTest::newRow("switches failed") << int(Reading::failed) << Flags{} << true << QStringList{library, search};
        QTest::newRow("no search field") << int(Reading::settled) << Flags{true, true, true} << false
                                         << QStringList{library, create, automations, extensions};
    }

    void contentsByReleaseSwitches()
    {
        QFETCH(int, reading);
        QFETCH(Flags, flags);
        QFETCH(bool, withSearchField);
        QFETCH(QStringList, ids);
        Fixture f(reader(Reading(reading), flags), nullptr, withSearchField ? searchField() : nullptr);
        // Only the pending case is passed as loading; in the others settled() waits for the read
        // to finish or fail.
        const QList<QuontaCommandDescriptor> commands = f.settled(Reading(reading) == Reading::pending);
        QCOMPARE(idsOf(commands), ids);
        for (const auto &c : commands) {
            QVERIFY(c.enabled && c.canExecute() && !c.disabledReason);
            // Search is the only one of these with a shortcut. The settings command has one too,
            // but it is not listed as the fixture gets no opener.
            QCOMPARE(c.shortcut.has_value(), c.id.value == QStringLiteral("assets.search"));
        }
        if (withSearchField)
            QCOMPARE(commands.last().shortcut, std::optional<QString>(QStringLiteral("Ctrl+F")));
    }

    // The selection is watched: a change asks for a rebuild. The fixed commands are the same
    // with and without a selected asset, and never name settings or a tool.
    void contentsBySelection()
    {
        Fixture f(reader(Reading::settled, {true, true, true}), nullptr, searchField());
        const QStringList before = idsOf(f.settled());
        // Attached after settled(), so signals sent while the switches were being read are not
        // counted.
        QSignalSpy changed(&f.registry, &QuontaCommandRegistry::changed);
        Asset audio;
        audio.id = QStringLiteral("asset-1");
        audio.mimeType = QStringLiteral("audio/mpeg");
        SelectionScope::of(f.scope).selectedAssetProvider()->selectAsset(audio);
        // At least one, as selecting may signal more than once; clearing below must signal exactly
        // once.
        QVERIFY(changed.count() >= 1);
        const QStringList selected = idsOf(f.registry.build());
        QCOMPARE(selected, before);
        for (const QString &id : selected) {
            QVERIFY2(id != QStringLiteral("navigation.settings.open"), qPrintable(id));
            QVERIFY2(!id.startsWith(QStringLiteral("media.")), qPrintable(id));
        }
        // Drops the signals from the selection so that the next count covers the clearing alone.
        changed.clear();
        SelectionScope::of(f.scope).selectedAssetProvider()->clearSelection();
        QCOMPARE(changed.count(), 1);
    }

    // The regions tool follows the fixed commands, beta features or not: greyed with its reason
    // without a selected asset, absent for an asset it cannot work on, and for a picture it
    // starts the window's tool session on it.
    void theRegionsToolFollowsTheSelection()
    {
        for (const bool beta : {false, true}) {
            // A fresh fixture for each value of beta, so the picture selected in the first pass is
            // not still selected in the second.
            Fixture f(reader(Reading::settled, {beta, false, false}), nullptr, searchField());
            f.settled();
            QList<QuontaCommandDescriptor> tools = f.tools();
            QCOMPARE(tools.size(), 1);
            QCOMPARE(tools.first().id.value, QStringLiteral("media.regions"));
            QCOMPARE(tools.first().title, QStringLiteral("Regions"));
            // Without a selection the tool is listed but cannot run; with the audio asset below it
            // is left out altogether.
            QVERIFY(!tools.first().canExecute());
            QCOMPARE(tools.first().disabledReason, std::optional<QString>(QStringLiteral("Select a compatible media asset first.")));
            QVERIFY(tools.first().keywords.contains(QStringLiteral("annotate")));

            Asset audio;
            audio.id = QStringLiteral("song");
            audio.mimeType = QStringLiteral("audio/mpeg");
            SelectionScope::of(f.scope).selectedAssetProvider()->selectAsset(audio);
            QVERIFY(f.tools().isEmpty());

            // The two assets differ in their MIME type: audio/mpeg removes the tool and image/png
            // brings it back, ready to run.
            Asset picture;
            picture.id = QStringLiteral("picture");
            picture.mimeType = QStringLiteral("image/png");
            SelectionScope::of(f.scope).selectedAssetProvider()->selectAsset(picture);
            tools = f.tools();
            QCOMPARE(tools.size(), 1);
            QVERIFY(tools.first().canExecute());
            // Calls the action itself and not execute(), so an error would be thrown here instead
            // of turning into a toast.
            quonta::waitFor(tools.first().action());
            // The session is read from the scope, the same one the registry was given, so it shows
            // what the action started.
            const auto &session = MediaToolSessionController::of(f.scope);
            QCOMPARE(session.assetId(), QStringLiteral("picture"));
            QCOMPARE(session.toolId(), QStringLiteral("core.regions"));
        }
    }

    // With the settings window there, "Open Settings" comes before "Search Library", with its
    // shortcut, and opens the window on its General page once the palette's frame is drawn.
    void settingsCommandOpensGeneral()
    {
        QStringList opened;
        // Declared before the fixture, whose registry holds a pointer to it, so it is destroyed
        // later. It is not shown yet and so draws no frame.
        QQuickWindow window;
        window.resize(200, 200);
        Fixture f(reader(Reading::settled, {}), &window, searchField(), [&](QString category) { opened << category; });
        const QList<QuontaCommandDescriptor> commands = f.settled();
        // With every switch off there are just library, settings and search, which puts settings
        // at index 1.
        QCOMPARE(idsOf(commands), QStringList({"navigation.library.open", "navigation.settings.open", "assets.search"}));
        const QuontaCommandDescriptor &settings = commands.at(1);
        QCOMPARE(settings.title, QStringLiteral("Open Settings"));
        QCOMPARE(settings.shortcut, std::optional<QString>(QStringLiteral("Ctrl+,")));
        QCOMPARE(settings.icon, QStringLiteral("material:settings_outlined"));
        // The action's task ends here although the settings are not open yet: it leaves the step
        // to wait for a frame and does not wait itself.
        quonta::waitFor(settings.action());
        QVERIFY(opened.isEmpty()); // not before the palette's frame
        // Showing the window makes it draw, and that frame releases the waiting step.
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{QStringLiteral("General")}, 5000);
    }

    void releaseSwitchChangeAsksForRebuild()
    {
        Fixture f(reader(Reading::settled, {}), nullptr, searchField());
        f.settled();
        QSignalSpy changed(&f.registry, &QuontaCommandRegistry::changed);
        // Makes the switches be read again. The signal may only come once the event loop runs, so
        // the check below retries.
        f.settings->desktopReleaseFeatureVisibilityProvider()->invalidate();
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // A score of -1 means that it is not checked, as for a blank query or one that finds
        // nothing.
        QTest::addColumn<int>("firstScore");
        const QStringList all{QStringLiteral("Open Library"), QStringLiteral("Open Create"), QStringLiteral("Open Automations"),
                              QStringLiteral("Open Extensions"), QStringLiteral("Open Settings"), QStringLiteral("Search Library")};
        // An empty query keeps the registry's order; it neither sorts nor filters.
        QTest::newRow("empty") << QString() << all << -1;
        QTest::newRow("spaces only") << QStringLiteral("   ") << all << -1;
        QTest::newRow("title prefix") << QStringLiteral("search") << QStringList{QStringLiteral("Search Library")} << 10;
        // The title "Search Library" does not contain this text; it is found through a keyword
        // that equals it, hence 30.
        QTest::newRow("exact keyword") << QStringLiteral("asset search") << QStringList{QStringLiteral("Search Library")} << 30;
        // Five commands share the category and so the score 45, and they come out by title:
        // Automations before Create, although the registry lists Library first.
        QTest::newRow("category")
            << QStringLiteral("navigation")
            << QStringList{QStringLiteral("Open Automations"), QStringLiteral("Open Create"), QStringLiteral("Open Extensions"),
                           QStringLiteral("Open Library"), QStringLiteral("Open Settings")}
            << 45;
        // Case is ignored on both sides, and a hit in the description alone gives 70, the weakest
        // of the scores tested.
        QTest::newRow("description, capitals") << QStringLiteral("FOCUS") << QStringList{QStringLiteral("Search Library")} << 70;
        QTest::newRow("surrounding spaces") << QStringLiteral("  Search  ") << QStringList{QStringLiteral("Search Library")} << 10;
        QTest::newRow("no match") << QStringLiteral("zebra") << QStringList{} << -1;
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        QFETCH(int, firstScore);
        const QList<QuontaCommandDescriptor> commands = everyFixedCommand();
        const QList<QuontaCommandDescriptor> found = searchQuontaCommands(commands, query);
        QCOMPARE(titlesOf(found), titles);
        // _score is given the query already trimmed and lower-cased, so "  Search  " is passed as
        // "search". The first result exists, as the titles were compared above.
        if (firstScore >= 0)
            QCOMPARE(_score(found.first(), query.trimmed().toLower()), std::optional<int>(firstScore));
    }

    // Each of the ten rules, and the keyword passes: an exact keyword wins over an earlier prefix.
    void scoreTiers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score"); // -1: no match
        QTest::newRow("title equals") << QStringLiteral("alpha tool") << 0;
        QTest::newRow("title starts") << QStringLiteral("alp") << 10;
        // The match runs across the space: "pha t" lies inside "alpha tool".
        QTest::newRow("title contains") << QStringLiteral("pha t") << 20;
        // "Finder" comes first and starts with "find", which would give 35, but the later keyword
        // "find" is equal and gives 30. All keywords must be tried for equality before a prefix
        // counts.
        QTest::newRow("keyword equals, after a prefix") << QStringLiteral("find") << 30;
        QTest::newRow("keyword starts") << QStringLiteral("fin") << 35;
        // Found inside "finder" but at the start of neither keyword.
        QTest::newRow("keyword contains") << QStringLiteral("inde") << 40;
        QTest::newRow("category equals") << QStringLiteral("beta") << 45;
        QTest::newRow("category starts") << QStringLiteral("be") << 50;
        // "et" lies in the middle of "beta" and in neither the title nor the keywords, which would
        // have won with a lower score.
        QTest::newRow("category contains") << QStringLiteral("et") << 55;
        QTest::newRow("description contains") << QStringLiteral("gamma") << 70;
        QTest::newRow("nothing") << QStringLiteral("omega") << -1;
    }

    void scoreTiers()
    {
        QFETCH(QString, query);
        QFETCH(int, score);
        // The capitals in the title, the category, the description and one keyword check that
        // _score lowers the command's texts itself; the queries above are already lower-case.
        const QuontaCommandDescriptor command = plain(QStringLiteral("t.alpha"), QStringLiteral("Alpha Tool"), QStringLiteral("Beta"),
                                                      QStringLiteral("Runs GAMMA checks"), {QStringLiteral("Finder"), QStringLiteral("find")});
        const std::optional<int> got = _score(command, query);
        QCOMPARE(got.value_or(-1), score);
        // No description counts as empty text.
        QCOMPARE(_score(plain(QStringLiteral("t.x"), QStringLiteral("X")), QStringLiteral("gamma")), std::nullopt);
    }

    // Equal scores (here all through the category): lower-cased titles in code-unit order (an
    // accented letter after "z"), then ids; disabled commands are ranked like the others.
    void ties()
    {
        // Shares its lower-cased title with a.same, so only the id can decide between them; being
        // disabled must not push it down.
        QuontaCommandDescriptor disabled = plain(QStringLiteral("b.same"), QStringLiteral("same"));
        disabled.enabled = false;
        disabled.disabledReason = QStringLiteral("not now");
        const QList<QuontaCommandDescriptor> commands{plain(QStringLiteral("e.accent"), QStringLiteral("\u00c9clair")),
                                                      plain(QStringLiteral("c.zed"), QStringLiteral("Zed")), disabled,
                                                      plain(QStringLiteral("a.same"), QStringLiteral("Same")),
                                                      plain(QStringLiteral("d.upper"), QStringLiteral("ZED"))};
        QCOMPARE(idsOf(searchQuontaCommands(commands, QStringLiteral("tests"))),
                 (QStringList{QStringLiteral("a.same"), QStringLiteral("b.same"), QStringLiteral("c.zed"), QStringLiteral("d.upper"),
                              QStringLiteral("e.accent")}));
    }

    void canExecute()
    {
        QuontaCommandDescriptor c = plain(QStringLiteral("t.c"), QStringLiteral("C"));
        QVERIFY(!c.canExecute()); // no action
        int runs = 0;
        // An ordinary function and not a coroutine, so the count goes up the moment the action is
        // called.
        c.action = [&runs] {
            ++runs;
            return finished();
        };
        QVERIFY(c.canExecute());
        c.enabled = false;
        QVERIFY(!c.canExecute());
        // A command that cannot run gives false and its action is not called. No context is needed
        // here, nor for the successful run below, as neither has anything to report.
        QVERIFY(!quonta::waitFor(c.execute(nullptr)));
        QCOMPARE(runs, 0);
        c.enabled = true;
        QVERIFY(quonta::waitFor(c.execute(nullptr)));
        QCOMPARE(runs, 1);
    }

    // A failing action, at once or after a wait, is logged and shown; execute completes.
    void failingCommandIsReported_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("error");
        QTest::newRow("throws at once") << 0 << QStringLiteral("the disk is gone");
        QTest::newRow("fails after a wait") << 1 << QStringLiteral("the disk is gone");
        // An int is not a std::exception and carries no text, so a fixed text stands in for it.
        QTest::newRow("throws something else") << 2 << QStringLiteral("Unknown error");
    }

    void failingCommandIsReported()
    {
        QFETCH(int, how);
        QFETCH(QString, error);
        QQmlEngine engine;
        QuontaSnackBar snackBar({}, nullptr);
        Localization localization(nullptr);
        // French shows which part is translated: the toast's sentence is, while the logged line
        // and the error's own text stay in English.
        localization.apply(QStringLiteral("fr"));
        ToastMessages::provide(engine, &snackBar);
        quonta::provideToQml(engine, &localization);
        // Stands for the object a command is started from; its context leads to the engine that
        // holds the snack bar and the localization.
        QObject context;
        QQmlEngine::setContextForObject(&context, engine.rootContext());

        QuontaCommandDescriptor c = plain(QStringLiteral("test.fail"), QStringLiteral("Fail"));
        // Has no co_await or co_return, so it is an ordinary function: cases 0 and 2 throw at the
        // call itself, before a task exists. Case 1 returns a task that fails later. execute() has
        // to catch both the call and the wait.
        c.action = [how]() -> QCoro::Task<void> {
            if (how == 0)
                throw AppException(QStringLiteral("the disk is gone"));
            if (how == 2)
                throw 42;
            return failLater(QStringLiteral("the disk is gone"));
        };
        QSignalSpy shown(&snackBar, &QuontaSnackBar::shown);
        // Announced before the run, and with the same error text that the toast must show.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[Commands] test.fail failed: ") + error));
        // A failure gives false, just like a command that could not run; the toast and the log
        // tell the two apart.
        QVERIFY(!quonta::waitFor(c.execute(&context)));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("La commande a échoué : ") + error);
    }

    // The navigation and search steps wait for the frame drawn once the palette is gone.
    void stepsRunAfterTheNextFrame()
    {
        QQuickWindow window;
        window.resize(200, 200);
        // The field has to be in the window's item tree to be able to take active focus.
        m_searchField.setParentItem(window.contentItem());
        window.show();
        // Wait until the window is on screen, so that its first exposure is over before the steps
        // are tried.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Beta alone gives library, create and search, so first() is library and last() is search.
        Fixture f(reader(Reading::settled, {true, false, false}), &window, searchField());
        const QList<QuontaCommandDescriptor> commands = f.settled();

        const auto create = std::find_if(commands.begin(), commands.end(),
                                         [](const auto &c) { return c.id.value == QStringLiteral("navigation.create.open"); });
        QVERIFY(create != commands.end());
        quonta::waitFor(create->execute(&window));
        // The workspace switches at once; the route not before the frame.
        QCOMPARE(WorkspaceScope::of(f.scope).desktopWorkspaceProvider()->state(), DesktopWorkspace::create);
        // Checked before any frame is asked for; the route is still the starting one although the
        // workspace has changed.
        QCOMPARE(f.router.location(), AppRouter::kHome);
        // An idle window need not draw again by itself, so a frame is requested to release the
        // step.
        window.update();
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), AppRouter::kCreate, 5000);

        QVERIFY(!m_searchField.hasActiveFocus());
        quonta::waitFor(commands.last().execute(&window));
        // The command has finished, but the focus waits for a frame just as the route did.
        QVERIFY(!m_searchField.hasActiveFocus());
        window.update();
        QTRY_VERIFY_WITH_TIMEOUT(m_searchField.hasActiveFocus(), 5000);

        // Goes back from create, so both the workspace and the route have something to change.
        quonta::waitFor(commands.first().execute(&window));
        QCOMPARE(WorkspaceScope::of(f.scope).desktopWorkspaceProvider()->state(), DesktopWorkspace::library);
        window.update();
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), AppRouter::kHome, 5000);
        // The field is a member and lives on after this window, so it is taken out of the window's
        // tree before the window goes.
        m_searchField.setParentItem(nullptr);
    }
};

// Supplies main() and the application object; the windows, the timers and the retried checks above
// depend on its event loop.
QTEST_MAIN(CommandRegistryTest)
#include "command_registry_test.moc"
