// When the lifecycle sync asks the native side to re-localise and to re-send the library list.
#include "app/shell/desktop_lifecycle_localization_sync.h"
#include "core/runtime/runtime_context.h"
#include "localization/localization.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

namespace {

// Known libraries whose next answer a case sets; each build takes it.
struct ScriptedLibraries {
    QStringList next;
    AsyncProvider<QStringList> provider{QStringLiteral("knownLibrariesProvider"),
                                        [this]() -> QCoro::Task<QStringList> {
                                            // Answers on a later turn of the event loop, as the engine does.
                                            QTimer timer;
                                            timer.setSingleShot(true);
                                            timer.start(0);
                                            co_await timer;
                                            co_return QStringList(next); // a copy: GCC 12 moves a named member here
                                        }};
};

struct Harness {
    ScriptedLibraries libraries;
    LocalServerState server;
    Localization localization{nullptr};
    int localizations = 0;
    QList<QStringList> sentLists;
    std::function<void()> firstFrame;
    std::unique_ptr<DesktopLifecycleLocalizationSync> sync;

    explicit Harness(const QString &language)
    {
        localization.apply(language);
        DesktopLifecycleLocalizationSync::Dependencies deps;
        deps.knownLibraries = &libraries.provider;
        deps.serverState = &server;
        deps.localization = &localization;
        deps.synchronizeTrayLocalization = [this] { ++localizations; };
        deps.synchronizeTrayLibraries = [this](const QStringList &list) { sentLists.append(list); };
        deps.afterNextFrame = [this](QObject *, std::function<void()> work) { firstFrame = std::move(work); };
        sync = std::make_unique<DesktopLifecycleLocalizationSync>(deps);
    }

    // Lets the provider's build settle.
    void settle() { QTRY_VERIFY(!libraries.provider.peek().isLoading()); }
};

} // namespace

class LifecycleSyncTest : public QObject {
    Q_OBJECT

private slots:
    void shouldSynchronizeTrayLibraries_data()
    {
        QTest::addColumn<bool>("serverReady");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("libraries");
        QTest::addColumn<bool>("expected");
        QTest::newRow("not loaded, no server") << false << false << QStringList() << false;
        QTest::newRow("not loaded, server") << true << false << QStringList() << false;
        QTest::newRow("none known, no server") << false << true << QStringList() << true;
        QTest::newRow("none known, server") << true << true << QStringList() << true;
        QTest::newRow("some known, no server") << false << true << QStringList{"/a.quonta"} << false;
        QTest::newRow("some known, server") << true << true << QStringList{"/a.quonta", "/b.quonta"} << true;
    }

    void shouldSynchronizeTrayLibraries()
    {
        QFETCH(bool, serverReady);
        QFETCH(bool, loaded);
        QFETCH(QStringList, libraries);
        QFETCH(bool, expected);
        const std::optional<QStringList> list = loaded ? std::optional(libraries) : std::nullopt;
        QCOMPARE(DesktopLifecycleLocalizationSync::shouldSynchronizeTrayLibraries(serverReady, list), expected);
    }

    void languageSwitchReLocalisesOnce()
    {
        Harness h(QStringLiteral("en"));
        h.sync->start();
        h.settle();
        QCOMPARE(h.localizations, 1); // the first language seen

        h.localization.apply(QStringLiteral("fr"));
        QCOMPARE(h.localizations, 2);

        // Rebuilds in the same language: the same language applied again, a library list
        // reloaded, the server starting, and a change signal without a change.
        h.localization.apply(QStringLiteral("fr"));
        h.libraries.provider.invalidate();
        h.settle();
        h.server.setPort(41596);
        emit h.localization.changed();
        QCOMPARE(h.localizations, 2);

        h.localization.apply(QStringLiteral("en"));
        QCOMPARE(h.localizations, 3);
    }

    void libraryListFollowsTheListAndTheServer()
    {
        // No library known yet: the empty list goes out before the server runs.
        Harness h(QStringLiteral("en"));
        h.sync->start();
        h.settle();
        QCOMPARE(h.sentLists, QList<QStringList>{QStringList()});

        // Libraries known but no server: nothing goes out until the server has an address.
        h.sentLists.clear();
        h.libraries.next = QStringList{"/a.quonta", "/b.quonta"};
        h.libraries.provider.invalidate();
        h.settle();
        QVERIFY(h.sentLists.isEmpty());
        h.server.setPort(41596);
        QCOMPARE(h.sentLists, QList<QStringList>{h.libraries.next});

        // The same address again is no change; a new one is.
        h.server.setPort(41596);
        QCOMPARE(h.sentLists.size(), 1);
        h.server.setPort(41597);
        QCOMPARE(h.sentLists.size(), 2);

        // With the server up, every new list goes out.
        h.libraries.next = QStringList{"/b.quonta"};
        h.libraries.provider.invalidate();
        h.settle();
        QCOMPARE(h.sentLists.last(), QStringList{"/b.quonta"});

        // The check after the first frame was scheduled once, and sends the settled state.
        QVERIFY(h.firstFrame);
        h.sentLists.clear();
        h.firstFrame();
        QCOMPARE(h.sentLists, QList<QStringList>{QStringList{"/b.quonta"}});
    }

    void theFirstFrameCatchesUpWithValuesSettledBefore()
    {
        // List and server settled before the element existed: no change will announce them.
        Harness h(QStringLiteral("en"));
        h.libraries.next = QStringList{"/a.quonta"};
        h.server.setPort(41596);
        h.libraries.provider.read();
        h.settle();
        h.sync->start();
        QVERIFY(h.sentLists.isEmpty());
        QVERIFY(h.firstFrame);
        h.firstFrame();
        QCOMPARE(h.sentLists, QList<QStringList>{QStringList{"/a.quonta"}});
    }
};

QTEST_MAIN(LifecycleSyncTest)
#include "lifecycle_sync_test.moc"
