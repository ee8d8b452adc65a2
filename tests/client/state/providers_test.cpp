// The provider pattern itself: lazy builds, invalidation, stale results, families, derived
// values, and the close-policy controller built on it.
#include "core/providers/provider.h"
#include "core/app_settings/settings_providers.h"
#include "core/services/desktop_lifecycle_authority.h"
#include "bridge/wait_for.h"

#include <QCoroSignal>
#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QTest>

// Releases waiting builds one by one, in the order the test chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<int> wait(int ticket)
    {
        QPointer<Gate> self(this);
        while (self && !m_open.contains(ticket))
            co_await qCoro(self.data(), &Gate::released);
        co_return ticket;
    }
    void release(int ticket)
    {
        m_open.insert(ticket);
        emit released();
    }
signals:
    void released();

private:
    QSet<int> m_open;
};

class ProvidersTest : public QObject {
    Q_OBJECT
    QHash<int, QString> m_recordNames;
    QStringList *m_heard = nullptr;

public slots:
    void record()
    {
        if (m_heard)
            m_heard->append(m_recordNames.value(senderSignalIndex()));
    }

private slots:
    void buildsLazilyAndDropsStaleResults()
    {
        Gate gate;
        int builds = 0;
        AsyncProvider<int> provider(QStringLiteral("p"), [&]() { return gate.wait(++builds); });
        QCOMPARE(builds, 0);
        QVERIFY(!provider.isStarted());
        provider.invalidate(); // unread: nothing to rebuild
        QCOMPARE(builds, 0);

        QVERIFY(provider.state().isLoading());
        QCOMPARE(builds, 1);
        provider.invalidate(); // supersedes build 1
        QCOMPARE(builds, 2);
        gate.release(2);
        QTRY_VERIFY(provider.peek().hasValue());
        QCOMPARE(provider.peek().value(), 2);
        gate.release(1); // the overtaken build finishes late and is dropped
        QCoreApplication::processEvents();
        QCOMPARE(provider.peek().value(), 2);
        QCOMPARE(quonta::waitFor(provider.future()), 2);
    }

    void errorsAreStatesAndRethrownByFuture()
    {
        bool fail = true;
        AsyncProvider<QString> provider(QStringLiteral("p"), [&]() -> QCoro::Task<QString> {
            if (fail)
                throw AppException(QStringLiteral("no library"));
            co_return QStringLiteral("ok");
        });
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(provider.future()));
        QVERIFY(provider.peek().hasError());
        QCOMPARE(provider.errorMessage(), QStringLiteral("no library"));
        fail = false;
        provider.invalidate();
        QCOMPARE(quonta::waitFor(provider.future()), QStringLiteral("ok"));
    }

    // Publishes in quick succession (a notifier that goes loading → data → loading → data in one
    // call, or a waiter whose continuation starts the next build) resume each waiter once, with
    // the value that is current when it runs, and never after the provider is gone.
    void futureSurvivesPublishesInARow()
    {
        struct Pushed : AsyncProvider<int> {
            // Its own build is done with at once; the test publishes everything else.
            Pushed() : AsyncProvider<int>(QStringLiteral("pushed"), []() -> QCoro::Task<int> { co_return -1; }) { read(); }
            void push(AsyncValue<int> v) { setState(std::move(v)); }
        };
        Pushed provider;
        provider.push(AsyncValue<int>::loading());
        int resumed = 0;
        int seen = 0;
        auto waiter = [&]() -> QCoro::Task<void> {
            seen = co_await provider.future();
            ++resumed;
        };
        auto task = waiter();
        auto second = waiter();
        provider.push(AsyncValue<int>::data(1));
        provider.push(AsyncValue<int>::loading());
        provider.push(AsyncValue<int>::data(2));
        provider.push(AsyncValue<int>::data(3));
        QTRY_COMPARE_WITH_TIMEOUT(resumed, 2, 5000);
        QCOMPARE(seen, 3);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(resumed, 2);

        // A continuation that publishes again while the other waiter's resume is still posted.
        provider.push(AsyncValue<int>::loading());
        auto republish = [&]() -> QCoro::Task<void> {
            co_await provider.future();
            provider.push(AsyncValue<int>::loading());
            provider.push(AsyncValue<int>::data(5));
            ++resumed;
        };
        auto third = republish();
        auto fourth = waiter();
        provider.push(AsyncValue<int>::data(4));
        QTRY_COMPARE_WITH_TIMEOUT(resumed, 4, 5000);

        // A waiter on a provider destroyed while loading is left alone: nothing resumes it into a
        // torn-down owner, and the destruction itself is safe.
        auto doomed = std::make_unique<Pushed>();
        doomed->push(AsyncValue<int>::loading());
        bool ran = false;
        auto orphan = [&]() -> QCoro::Task<void> {
            co_await doomed->future();
            ran = true;
        };
        auto fifth = orphan();
        doomed.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    // Each property a view binds to announces its own changes, and only its own.
    void propertiesNotifyOneByOne()
    {
        bool fail = true;
        AsyncProvider<QString> provider(QStringLiteral("p"), [&]() -> QCoro::Task<QString> {
            if (fail)
                throw AppException(QStringLiteral("no library"));
            co_return QStringLiteral("ok");
        });
        QStringList heard;
        for (const char *name : {"status", "loading", "hasError", "errorMessage", "value"}) {
            const QMetaProperty property = provider.metaObject()->property(provider.metaObject()->indexOfProperty(name));
            QVERIFY2(property.hasNotifySignal() && QByteArray(property.notifySignal().name()) != "stateChanged", name);
            connect(&provider, property.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("record()")));
            m_recordNames.insert(property.notifySignalIndex(), QString::fromLatin1(name));
        }
        m_heard = &heard;
        provider.read();                           // loading: nothing changed yet but the value
        QTRY_VERIFY_WITH_TIMEOUT(provider.hasError(), 5000);
        QCOMPARE(heard, (QStringList{"value", "status", "loading", "hasError", "errorMessage", "value"}));
        heard.clear();
        fail = false;
        provider.invalidate();                     // error -> loading -> data
        QTRY_VERIFY_WITH_TIMEOUT(provider.status() == AsyncProviderBase::Status::Data, 5000);
        QCOMPARE(heard, (QStringList{"status", "loading", "hasError", "errorMessage", "value",
                                     "status", "loading", "value"}));
        m_heard = nullptr;
    }

    void watchersRebuildAndDerivedValuesPublishChangesOnly()
    {
        int sourceValue = 1;
        AsyncProvider<int> source(QStringLiteral("source"), [&]() -> QCoro::Task<int> { co_return sourceValue; });
        DerivedProvider<bool> isOdd(QStringLiteral("odd"), [&]() {
            const auto &s = source.state();
            return s.hasValue() && s.value() % 2 == 1;
        });
        isOdd.watch(&source, &AsyncProviderBase::stateChanged);
        int published = 0;
        connect(&isOdd, &DerivedProviderBase::stateChanged, this, [&] { ++published; });

        quonta::waitFor(source.future());
        QVERIFY(isOdd.state());
        sourceValue = 3;
        source.invalidate();
        quonta::waitFor(source.future());
        QVERIFY(isOdd.state());
        // loading (false) and back to odd (true): two changes, the equal values are not told
        QCOMPARE(published, 2);
        sourceValue = 4;
        source.invalidate();
        quonta::waitFor(source.future());
        QVERIFY(!isOdd.state());
    }

    void familiesKeepOrDisposeEntries()
    {
        int built = 0;
        auto factory = [&](const QString &key) {
            ++built;
            return new AsyncProvider<QString>(key, [key]() -> QCoro::Task<QString> { co_return key.toUpper(); });
        };
        ProviderFamily<QString, AsyncProvider<QString>> kept(QStringLiteral("kept"), factory, FamilyLifetime::Kept);
        ProviderFamily<QString, AsyncProvider<QString>> transient(QStringLiteral("transient"), factory, FamilyLifetime::AutoDispose);

        QCOMPARE(quonta::waitFor(kept.get(QStringLiteral("a"))->future()), QStringLiteral("A"));
        QCOMPARE(kept.get(QStringLiteral("a")).get(), kept.get(QStringLiteral("a")).get());
        QCOMPARE(kept.size(), 1);
        {
            auto held = transient.get(QStringLiteral("b"));
            QCOMPARE(transient.get(QStringLiteral("b")).get(), held.get());
            QCOMPARE(transient.size(), 1);
        }
        QCOMPARE(transient.size(), 0); // nobody holds it any more
        QCOMPARE(built, 2);

        auto held = kept.get(QStringLiteral("c"));
        quonta::waitFor(held->future());
        const int revision = held->revision();
        kept.invalidateAll(); // drops "a", rebuilds the held "c" in place
        QCOMPARE(kept.size(), 1);
        QVERIFY(held->revision() > revision);
        QCOMPARE(quonta::waitFor(held->future()), QStringLiteral("C"));
    }

    // Only a stored policy is published; a failed write reaches the caller and leaves the
    // previous policy in place everywhere.
    void closePolicyPublishesOnlyWhatWasStored()
    {
        QTemporaryDir dir;
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        QList<DesktopClosePolicy> synced;
        DesktopClosePolicyController controller(GlobalSettingsRepository(store), [&]() -> ClosePolicySynchronizer {
            return [&](DesktopClosePolicy p) -> QCoro::Task<void> {
                synced.append(p);
                co_return;
            };
        });
        QCOMPARE(toString(quonta::waitFor(controller.future())), toString(DesktopClosePolicy::keepRunningInBackground));

        quonta::waitFor(controller.setPolicy(DesktopClosePolicy::quitWhenFinalWindowCloses));
        QCOMPARE(toString(controller.peek().value()), toString(DesktopClosePolicy::quitWhenFinalWindowCloses));
        QCOMPARE(toString(DesktopLifecycleAuthority::instance().closePolicy()), toString(DesktopClosePolicy::quitWhenFinalWindowCloses));
        QCOMPARE(store->getString(PreferenceKeys::closePolicy), std::optional<QString>(QStringLiteral("quit_when_final_window_closes")));

        // Make the store unwritable: its folder becomes a plain file.
        QTemporaryDir other;
        const QString blocker = other.filePath(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        DesktopClosePolicyController broken(GlobalSettingsRepository(std::make_shared<PreferencesStore>(blocker + QStringLiteral("/p.json"))),
                                            [&]() -> ClosePolicySynchronizer { return {}; });
        QCOMPARE(toString(quonta::waitFor(broken.future())), toString(DesktopClosePolicy::keepRunningInBackground));
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(broken.setPolicy(DesktopClosePolicy::quitWhenFinalWindowCloses)));
        QCOMPARE(toString(broken.peek().value()), toString(DesktopClosePolicy::keepRunningInBackground));
        QCOMPARE(toString(DesktopLifecycleAuthority::instance().closePolicy()), toString(DesktopClosePolicy::keepRunningInBackground));
    }
};

QTEST_MAIN(ProvidersTest)
#include "providers_test.moc"
