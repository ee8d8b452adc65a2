// The release switches of a library: what stored texts show, the automations key derived and
// stored once, setters that run before the value has loaded, and the guarded routes.
#include "memory_store.h"

#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "routing/app_router.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Keys = QHash<QString, QString>;
const QString kBeta = QString::fromLatin1(ReleaseFeatureKeys::betaFeatures);
const QString kAutomations = QString::fromLatin1(ReleaseFeatureKeys::automations);
const QString kDeveloper = QString::fromLatin1(ReleaseFeatureKeys::developerMode);

// "create, automations, extensions" as shown, e.g. "create extensions"; "" for none.
QString shown(const DesktopReleaseFeatureVisibility &v)
{
    QStringList items;
    if (v.showsCreate())
        items << QStringLiteral("create");
    if (v.showsAutomations())
        items << QStringLiteral("automations");
    if (v.showsExtensions())
        items << QStringLiteral("extensions");
    return items.join(QLatin1Char(' '));
}

} // namespace

// Runs the visibility notifier on a MemoryStore, first alone and then inside an AppScope with a
// router. Tests seed the store before the first read, wait for the notifier's future, and compare
// the shown switches as text together with the writes that reached the store. The writes matter as
// much as the value, because loading may itself store the automations key.
class ReleaseVisibilityTest : public QObject {
    Q_OBJECT

private slots:
    void storedKeys_data()
    {
        QTest::addColumn<Keys>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("writes");
        // An empty list means that loading must not write at all, which holds whenever the
        // automations key is present.
        const QStringList none;
        // With beta "true" and no key, automations becomes true and is stored; extensions stay
        // hidden as no developer key is set.
        QTest::newRow("beta on, no automations key: derived on") << Keys{{kBeta, "true"}} << "create automations"
                                                                   << QStringList{kAutomations + "=true"};
        // The developer switch is on here, yet extensions stay hidden because beta is off.
        QTest::newRow("beta off, no automations key: derived off") << Keys{{kBeta, "false"}, {kDeveloper, "true"}} << ""
                                                                    << QStringList{kAutomations + "=false"};
        QTest::newRow("nothing stored") << Keys{} << "" << QStringList{kAutomations + "=false"};
        QTest::newRow("beta on, automations off, developer on")
            << Keys{{kBeta, "true"}, {kAutomations, "false"}, {kDeveloper, "true"}} << "create extensions" << none;
        QTest::newRow("beta off hides everything") << Keys{{kBeta, "false"}, {kAutomations, "true"}, {kDeveloper, "true"}} << ""
                                                    << none;
        // Only the exact text "true" switches something on; case is not folded.
        QTest::newRow("TRUE is not true") << Keys{{kBeta, "TRUE"}, {kAutomations, "true"}, {kDeveloper, "true"}} << "" << none;
        QTest::newRow("1 is not true") << Keys{{kBeta, "1"}, {kAutomations, "true"}} << "" << none;
        QTest::newRow("beta TRUE, no automations key: derived off") << Keys{{kBeta, "TRUE"}} << ""
                                                                     << QStringList{kAutomations + "=false"};
        // The odd text reads as off but still counts as a stored key, so nothing is derived or
        // written over it.
        QTest::newRow("automations \" true\" is not true") << Keys{{kBeta, "true"}, {kAutomations, " true"}} << "create" << none;
    }
    void storedKeys()
    {
        QFETCH(Keys, stored);
        // This local hides the function of the same name, hence the ::shown calls below.
        QFETCH(QString, shown);
        QFETCH(QStringList, writes);
        auto store = std::make_shared<MemoryStore>();
        store->values = stored;
        DesktopReleaseFeatureVisibilityNotifier notifier(store);
        const DesktopReleaseFeatureVisibility value = quonta::waitFor(notifier.future());
        QCOMPARE(::shown(value), shown);
        QCOMPARE(store->writes, writes);
        // Derived once: a second build with beta turned on meanwhile leaves automations alone.
        store->values.insert(kBeta, QStringLiteral("true"));
        // Makes the next future() read the store again instead of handing back the value already
        // loaded.
        notifier.invalidate();
        quonta::waitFor(notifier.future());
        // In the "nothing stored" row the first build wrote automations=false. The second finds
        // that key, so turning beta on adds no automations=true.
        QCOMPARE(store->writes, writes);
    }

    // A setter that runs before anything was read waits for the load and changes its one field
    // of the loaded value: the other stored switches stay on.
    void setterBeforeLoadKeepsTheStoredSwitches_data()
    {
        QTest::addColumn<int>("setter"); // 0 beta, 1 automations, 2 developer
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("developer off") << 2 << false << "create automations" << kDeveloper + "=false";
        QTest::newRow("automations off") << 1 << false << "create extensions" << kAutomations + "=false";
        // The value equals the stored one, and the setter is still expected to write it.
        QTest::newRow("beta on again") << 0 << true << "create automations extensions" << kBeta + "=true";
    }
    void setterBeforeLoadKeepsTheStoredSwitches()
    {
        QFETCH(int, setter);
        QFETCH(bool, value);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        auto store = std::make_shared<MemoryStore>();
        // All three switches start on, so a setter working from an unloaded, all-off value would
        // visibly lose the other two.
        store->values = {{kBeta, "true"}, {kAutomations, "true"}, {kDeveloper, "true"}};
        DesktopReleaseFeatureVisibilityNotifier notifier(store);
        QList<QString> published;
        // Connected before the setter runs, to catch the values published on the way as well as
        // the last one. States without a value, such as loading, are skipped.
        connect(&notifier, &AsyncProviderBase::stateChanged, this, [&] {
            if (notifier.peek().hasValue())
                published << ::shown(notifier.peek().value());
        });
        // Constructing the notifier reads nothing, so the setter below really is its first use.
        QVERIFY(!notifier.isStarted());
        auto set = setter == 0 ? notifier.setBetaFeaturesEnabled(value)
                   : setter == 1 ? notifier.setAutomationsEnabled(value)
                                 : notifier.setDeveloperModeEnabled(value);
        // The task can only be moved, not copied, so it is handed over to the wait.
        quonta::waitFor(std::move(set));
        // Exactly one entry: a setter stores its own key and doesn't write the other switches
        // back.
        QCOMPARE(store->writes, QStringList{written});
        QCOMPARE(::shown(notifier.current()), shown);
        // Never a value with the other switches off on the way.
        for (const QString &s : std::as_const(published))
            QVERIFY2(s.startsWith(QStringLiteral("create")), qPrintable(s));
    }

    void failures()
    {
        // A load that fails: the setter fails and stores nothing; nothing is shown.
        auto store = std::make_shared<MemoryStore>();
        store->values = {{kBeta, "true"}, {kAutomations, "true"}};
        store->failReads = true;
        DesktopReleaseFeatureVisibilityNotifier notifier(store);
        // The setter's failure travels in its task and is thrown again here, where the task is
        // waited for.
        QVERIFY_THROWS_EXCEPTION(std::exception, quonta::waitFor(notifier.setDeveloperModeEnabled(true)));
        QVERIFY(store->writes.isEmpty());
        QVERIFY(notifier.peek().hasError());
        // With an error and no value, current() falls back to everything hidden.
        QCOMPARE(::shown(notifier.current()), QString());

        // A write that fails leaves the published value as it was and fails the setter.
        store->failReads = false;
        // The seeded values are still in the store, so with reads working again a fresh load
        // brings both switches back.
        notifier.invalidate();
        quonta::waitFor(notifier.future());
        QCOMPARE(::shown(notifier.current()), QStringLiteral("create automations"));
        // Reads keep working, so the setter gets past the load and fails at the write itself.
        store->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, quonta::waitFor(notifier.setAutomationsEnabled(false)));
        // Had the new value been published before the write, this would now read just "create".
        QCOMPARE(::shown(notifier.current()), QStringLiteral("create automations"));
    }

    // The automations and extensions routes need their switches; otherwise they land on "/".
    void guardedRoutes_data()
    {
        QTest::addColumn<Keys>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("landed");
        const Keys all{{kBeta, "true"}, {kAutomations, "true"}, {kDeveloper, "true"}};
        const Keys betaOff{{kBeta, "false"}, {kAutomations, "true"}, {kDeveloper, "true"}};
        QTest::newRow("automations allowed") << all << "/automatons" << "/automatons";
        QTest::newRow("extensions allowed") << all << "/extensions" << "/extensions";
        QTest::newRow("automations with beta off") << betaOff << "/automatons" << "/";
        QTest::newRow("extensions with beta off") << betaOff << "/extensions" << "/";
        QTest::newRow("extensions without developer mode") << Keys{{kBeta, "true"}, {kAutomations, "true"}} << "/extensions" << "/";
        // With no automations key stored, the guard has to act on the value derived from beta,
        // which is off.
        QTest::newRow("automations key derived off") << Keys{{kBeta, "false"}} << "/automatons" << "/";
        // Nothing is stored, so the create switch is off as well, and the route opens all the
        // same.
        QTest::newRow("create is not guarded") << Keys{} << "/create" << "/create";
    }
    void guardedRoutes()
    {
        QFETCH(Keys, stored);
        QFETCH(QString, path);
        QFETCH(QString, landed);
        auto store = std::make_shared<MemoryStore>();
        store->values = stored;
        // Puts the seeded store in place of the scope's own settings, so the guards read what the
        // row stored.
        AppScope scope({.settings = store});
        auto *settings = &SettingsScope::of(scope);
        // The router gets a callback rather than a value. Waiting on the future lets a guard
        // decide on the loaded switches, not on the all-off state before loading.
        AppRouter router([settings]() -> QCoro::Task<DesktopReleaseFeatureVisibility> {
            co_return co_await settings->desktopReleaseFeatureVisibilityProvider()->future();
        });
        // Starting away from "/" makes a landing there the result of a redirect. The create route
        // suits every row because it has no guard.
        router.go(QStringLiteral("/create")); // somewhere else first
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/create"), 5000);
        // Waits until the navigation, including its guard, has finished, so the location can be
        // compared straight away.
        quonta::waitFor(router.navigate(path));
        QCOMPARE(router.location(), landed);
    }

    // The window's switches follow the library: a switch reads the next library's.
    void libraryScopeRebuildsOnSwitch()
    {
        auto store = std::make_shared<MemoryStore>();
        store->values = {{kBeta, "true"}, {kAutomations, "true"}};
        AppScope scope({.settings = store});
        // The same pointer is used after the switch, so the reset must keep this notifier object
        // and renew only its value.
        auto *notifier = SettingsScope::of(scope).desktopReleaseFeatureVisibilityProvider();
        QCOMPARE(::shown(quonta::waitFor(notifier->future())), QStringLiteral("create automations"));
        // Replaces the contents behind the notifier's back, standing in for the next library's
        // settings; this alone signals nothing.
        store->values = {{kBeta, "false"}};
        QSignalSpy changed(notifier, &AsyncProviderBase::stateChanged);
        // The test doesn't call invalidate() itself; the reset has to bring about the new read.
        scope.resetForLibrarySwitch();
        QTRY_VERIFY_WITH_TIMEOUT(notifier->peek().hasValue(), 5000);
        // The new contents have beta off and no automations key, so automations is derived as off
        // and the text is empty.
        QCOMPARE(::shown(notifier->current()), QString());
    }
};

// No windows are opened here, so a core application with its event loop is enough for the
// coroutines and timed waits.
QTEST_GUILESS_MAIN(ReleaseVisibilityTest)
#include "release_visibility_test.moc"
