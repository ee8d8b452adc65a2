// The in-place library switch and the engine event dispatch against the real engine.
#include "api/api_server.h"
#include "api/folders.h"
#include "api/init.h"
#include "api/settings.h"
#include "api/tags/write.h"
#include "core/library/library_scope.h"
#include "core/library/engine_events.h"
#include "core/library/library_controller.h"
#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/providers/app_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/folders/folder_unlock_state.h"
#include "core/tags/tag_providers.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/test_window.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/tags/tags_scope.h"

#include <QJsonDocument>
#include <QPointer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using quonta_test::failureOf;
using Window = quonta_test::TestWindow;

namespace {

// Drives library switches on the real engine and sends engine events through the stream and
// dispatcher, checking what the window, scope and controller show afterwards. The setup puts a tag
// and a folder with this name into the first of two libraries, so a lookup by name tells which
// library is being read. The engine's open library carries over from one test method to the next,
// so tests switch explicitly or ask the engine what is open. Requests reach the controller either
// directly or as an event that the dispatcher passes on.
const QString kFirstOnly = QStringLiteral("Only in the first library");

template<class T>
bool mentions(const QList<T> &items, const QString &name)
{
    return std::any_of(items.begin(), items.end(), [&](const T &item) { return item.name == name; });
}

// Every provider of the open library, read and settled: the table is the library scope's own
// children, so a provider added to the scope is walked without changing this test.
QList<QPointer<AsyncProviderBase>> settleEveryProvider(AppScope &scope)
{
    // Guarded pointers, because a provider may be destroyed while the event loop runs during the
    // wait, or later by a switch.
    QList<QPointer<AsyncProviderBase>> providers;
    // findChildren() searches the whole tree below the scope, so providers nested under other
    // objects are included. All of them are read before the wait starts, so they can load side by
    // side.
    for (AsyncProviderBase *p : scope.library()->findChildren<AsyncProviderBase *>()) {
        p->read();
        providers.append(p);
    }
    // A provider that is already gone counts as settled, and so does one that ended in an error.
    // Callers that care about errors have to check hasError() themselves.
    const auto settled = [&] {
        return std::none_of(providers.begin(), providers.end(), [](const auto &p) { return p && p->isLoading(); });
    };
    // A timeout gives an empty list, the same answer as a scope without providers, so callers must
    // not take an empty list as success.
    return QTest::qWaitFor(settled, 20000) ? providers : QList<QPointer<AsyncProviderBase>>();
}

} // namespace

class LibrarySwitchTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Holds the library files for the whole run. It is removed with the test object, after the
    // last test method.
    QTemporaryDir m_libraries;
    // Paths, not ids, filled in by initTestCase(). Compare them with getCurrentLibrary(); the
    // window holds a normalized id instead.
    QString m_first;
    QString m_second;

    // Ties a controller to the given test window, which must outlive it because only a raw service
    // pointer is captured. With a list in loads, the real load is wrapped so that its start and
    // end are recorded; without one, the controller's default load stays in place.
    LibraryController::Dependencies deps(Window &w, QStringList *loads = nullptr)
    {
        LibraryController::Dependencies d;
        WindowService *service = w.service.get();
        d.windowService = [service] { return service; };
        d.searchIndexDelayMs = 0;
        if (loads)
            d.load = [loads](QString path) -> QCoro::Task<void> {
                // The captured pointer is read again after the co_await, so both this function
                // object and the list must live until the load has finished. A load that throws
                // leaves a start without an end.
                loads->append(QStringLiteral("start ") + QFileInfo(path).fileName());
                co_await api::loadLibrary(path);
                loads->append(QStringLiteral("end ") + QFileInfo(path).fileName());
            };
        return d;
    }

private slots:
    // Runs once before the other tests. The first library has to be loaded before the tag and
    // folder are created, since neither call names a library and both write to the open one.
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_first = quonta::waitFor(api::createLibrary({.name = QStringLiteral("First"), .parentDir = m_libraries.path()}));
        m_second = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Second"), .parentDir = m_libraries.path()}));
        quonta::waitFor(api::loadLibrary(m_first));
        // Data only the first library has.
        Tag tag;
        tag.name = kFirstOnly;
        quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = tag}));
        quonta::waitFor(api::createFolder({.name = kFirstOnly, .parentId = std::nullopt}));
    }

    void switchInPlaceResetsTheWindowsState()
    {
        Window w;
        AppScope scope;
        LibraryController controller(scope, deps(w));
        NavigationScope::of(scope).filterHistoryProvider()->pushFilter(AssetFilter::favorites());
        NavigationScope::of(scope).filterHistoryProvider()->pushFilter(AssetFilter::trash());
        int featureResets = 0;
        scope.onLibrarySwitch(this, [&] { ++featureResets; });
        // Picks the library that is not open, so the switch is a real change whichever test ran
        // before.
        const QString target = m_second == quonta::waitFor(api::getCurrentLibrary()) ? m_first : m_second;

        quonta::waitFor(controller.switchLibrary(target));

        QCOMPARE(quonta::waitFor(controller.currentLibraryProvider()->future()), target);
        // Two filters were pushed, yet one entry is left: a fresh history already counts 1. That
        // is also why a single push further down brings it to 2.
        QCOMPARE(NavigationScope::of(scope).filterHistoryProvider()->count(), 1);
        QCOMPARE(featureResets, 1);
        QCOMPARE(controller.status(), LibraryController::Status::Idle);
        QVERIFY(!controller.hasPendingSwitch());
        QCOMPARE(w.library(), DesktopLifecycleContract::normalizeLibraryId(api::getCurrentLibraryId()));
        // Without this, the comparison above would also pass if both sides were empty.
        QVERIFY(w.library().has_value());

        // A failed load keeps the open library and its state, and reports the engine's error.
        NavigationScope::of(scope).filterHistoryProvider()->pushFilter(AssetFilter::favorites());
        // No library was created under this path, so the load fails. The count of 2 and the
        // unchanged single reset below show that the reset does not happen for a load that failed.
        const QString error = failureOf(controller.switchLibrary(m_libraries.filePath(QStringLiteral("Gone.quonta"))));
        QVERIFY(!error.isEmpty());
        QCOMPARE(controller.status(), LibraryController::Status::Error);
        QCOMPARE(controller.errorMessage(), error);
        QVERIFY(!controller.hasPendingSwitch());
        QCOMPARE(NavigationScope::of(scope).filterHistoryProvider()->count(), 2);
        QCOMPARE(featureResets, 1);
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), target);
    }

    // A -> B -> A: after each switch every accessor answers the open library, the previous
    // library's providers, families and folder passwords are gone, and A's data comes back with A.
    void nothingOfTheFirstLibrarySurvivesASwitch()
    {
        Window w;
        AppScope scope;
        LibraryController controller(scope, deps(w));
        quonta::waitFor(controller.switchLibrary(m_first));

        const auto firstProviders = settleEveryProvider(scope);
        QVERIFY(!firstProviders.isEmpty());
        // The list a view binds to stays one object across switches and shows the open library.
        FilterListModel *tagList = scope.tagFilters();
        // The list fills asynchronously, so the test waits until it has stopped loading and holds
        // the name, rather than reading it once.
        QTRY_VERIFY_WITH_TIMEOUT(!tagList->loading() && mentions(tagList->items(), kFirstOnly), 20000);
        QVERIFY(mentions(quonta::waitFor(TagsScope::of(scope).tagsProvider()->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(TagsScope::of(scope).tagSearchProvider().get(kFirstOnly)->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(FoldersScope::of(scope).foldersProvider()->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(TagsScope::of(scope).allTagsProvider()->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(FoldersScope::of(scope).foldersWithCountsProvider()->future()), kFirstOnly));
        // The results are not used. These calls come before the snapshot below, so that any object
        // they create is part of it.
        TagsScope::of(scope).recentTagsProvider();
        TagsScope::of(scope).tagExpansionProvider();
        QPointer<LibraryScope> first = scope.library();
        QList<QPointer<QObject>> firstObjects;
        // Remembers every object under the first scope. Guarded pointers turn null on destruction,
        // so a new provider that happens to reuse a freed address is not mistaken for an old one.
        for (QObject *o : first->findChildren<QObject *>())
            firstObjects.append(o);
        const QList<ProviderFamilyBase *> firstFamilies = first->families();
        // At least one family must hold an entry now, or finding them all empty after the switch
        // would prove nothing.
        QVERIFY(std::any_of(firstFamilies.begin(), firstFamilies.end(), [](auto *f) { return f->size() > 0; }));

        quonta::waitFor(controller.switchLibrary(m_second));

        QVERIFY(scope.library() != first);
        // The view's list object stays and only its source moves, to the provider that belongs to
        // the new scope.
        QCOMPARE(scope.tagFilters(), tagList);
        QCOMPARE(tagList->source(), FilterListsScope::of(scope).tagFiltersProvider());
        const auto secondProviders = settleEveryProvider(scope);
        QTRY_VERIFY_WITH_TIMEOUT(!tagList->loading() && !mentions(tagList->items(), kFirstOnly), 20000);
        QCOMPARE(secondProviders.size(), firstProviders.size());
        for (const auto &p : secondProviders) {
            QVERIFY2(p && !firstObjects.contains(QPointer<QObject>(p.data())), qPrintable(p ? p->name() : QString()));
            QVERIFY2(!p->hasError(), qPrintable(p->name() + QLatin1String(": ") + p->errorMessage()));
        }
        // Has to run before the tagSearchProvider().get() call below, which asks a family for an
        // entry.
        for (ProviderFamilyBase *family : scope.library()->families())
            QVERIFY2(family->size() == 0, qPrintable(family->name()));
        QVERIFY(!mentions(quonta::waitFor(TagsScope::of(scope).tagsProvider()->future()), kFirstOnly));
        QVERIFY(!mentions(quonta::waitFor(TagsScope::of(scope).tagSearchProvider().get(kFirstOnly)->future()), kFirstOnly));
        QVERIFY(!mentions(quonta::waitFor(FoldersScope::of(scope).foldersProvider()->future()), kFirstOnly));
        QVERIFY(!mentions(quonta::waitFor(TagsScope::of(scope).allTagsProvider()->future()), kFirstOnly));
        QVERIFY(!mentions(quonta::waitFor(FoldersScope::of(scope).foldersWithCountsProvider()->future()), kFirstOnly));
        QVERIFY(!mentions(quonta::waitFor(TagsScope::of(scope).tagsNotifierProvider()->future()), kFirstOnly));
        QVERIFY(FoldersScope::of(scope).folderUnlockStateProvider()->unlockedFolderIds().isEmpty());
        // The first library's scope is destroyed, not kept aside.
        QTRY_VERIFY_WITH_TIMEOUT(!first, 5000);
        // No second wait is needed: QObject children are destroyed together with their parent, and
        // the scope is already gone here.
        QVERIFY(std::all_of(firstObjects.begin(), firstObjects.end(), [](const auto &o) { return o.isNull(); }));

        // Going back shows that the data was only out of view: the same lookups that just failed
        // to find the name must find it again.
        quonta::waitFor(controller.switchLibrary(m_first));
        QVERIFY(mentions(quonta::waitFor(TagsScope::of(scope).tagsProvider()->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(TagsScope::of(scope).tagSearchProvider().get(kFirstOnly)->future()), kFirstOnly));
        QVERIFY(mentions(quonta::waitFor(FoldersScope::of(scope).foldersProvider()->future()), kFirstOnly));
    }

    // Starts two switches without waiting in between and checks that they do not overlap. If they
    // did, the log could read start, start, end, end instead of start, end, start, end.
    void quickRequestsRunOneAfterAnother()
    {
        Window w;
        AppScope scope;
        QStringList loads;
        LibraryController controller(scope, deps(w, &loads));
        int resets = 0;
        scope.onLibrarySwitch(this, [&] { ++resets; });

        auto first = controller.switchLibrary(m_first);
        auto second = controller.switchLibrary(m_second);
        // The second request is already made, but the first is still the pending one, so the later
        // call waits its turn instead of replacing it.
        QCOMPARE(controller.pendingSwitchPath(), m_first);
        quonta::waitFor(std::move(first));
        quonta::waitFor(std::move(second));

        const QString a = QFileInfo(m_first).fileName(), b = QFileInfo(m_second).fileName();
        QCOMPARE(loads, (QStringList{"start " + a, "end " + a, "start " + b, "end " + b}));
        QCOMPARE(resets, 2);
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), m_second);
        QCOMPARE(w.library(), DesktopLifecycleContract::normalizeLibraryId(api::getCurrentLibraryId()));
        QCOMPARE(controller.status(), LibraryController::Status::Idle);
        QVERIFY(!controller.hasPendingSwitch());
    }

    // Each row pairs an event with the text its handler should record. An empty text means that no
    // handler may be called.
    void dispatchTable_data()
    {
        QTest::addColumn<EngineEvent>("event");
        QTest::addColumn<QString>("handled");
        // The open library's id comes from the engine; "other-library" is another one.
        const QString id = api::getCurrentLibraryId();
        const QString other = QStringLiteral("other-library");
        const QList<DuplicateCandidate> candidates{{QStringLiteral("c"), 100, {QStringLiteral("exact_sha256")}}};
        QTest::newRow("imported") << EngineEvent::AssetImported(id, "a1", "/a1.png") << "imported a1";
        // Upper case and surrounding blanks do not make it another library: ids are compared in
        // normalized form.
        QTest::newRow("imported, id in other case and blanks")
            << EngineEvent::AssetImported("  " + id.toUpper() + " ", "a1", "/a1.png") << "imported a1";
        QTest::newRow("imported, other library") << EngineEvent::AssetImported(other, "a1", "/a1.png") << "";
        QTest::newRow("imported, no library") << EngineEvent::AssetImported("", "a1", "/a1.png") << "";
        QTest::newRow("progress") << EngineEvent::ImportProgress(id, "running", 0.5, "m") << "progress running m 0.5";
        QTest::newRow("progress without state") << EngineEvent::ImportProgress(id, "", 0, "") << "";
        QTest::newRow("progress, other library") << EngineEvent::ImportProgress(other, "running", 0.5, "m") << "";
        // Read in order, the text is the existing asset e, the new file /n.png, the hash h, 1 for
        // the single candidate, folder f1 and tag t.
        QTest::newRow("duplicate")
            << EngineEvent::DuplicateDetected(id, "Desktop", "e", "/n.png", "h", candidates, {"f1"}, {"t"})
            << "duplicate e /n.png h 1 f1 t";
        QTest::newRow("duplicate from the browser extension")
            << EngineEvent::DuplicateDetected(id, "BrowserExtension", "e", "/n", "h", {}, {}, {}) << "";
        QTest::newRow("duplicate without a file") << EngineEvent::DuplicateDetected(id, "", "e", "", "h", {}, {}, {}) << "";
        QTest::newRow("duplicate, other library") << EngineEvent::DuplicateDetected(other, "", "e", "/n", "h", {}, {}, {}) << "";
        QTest::newRow("setting") << EngineEvent::SETTING_CHANGED(id, "recent_tags_list") << "setting recent_tags_list";
        // This event carries a path and no library id, so it is not held against the open library
        // as the others are.
        QTest::newRow("switch") << EngineEvent::SWITCH_LIBRARY("/lib.quonta") << "switch /lib.quonta";
        QTest::newRow("switch without path") << EngineEvent::SWITCH_LIBRARY("") << "";
        QTest::newRow("restored") << EngineEvent::LIBRARY_RESTORED(id) << "restored";
        QTest::newRow("restored, other library") << EngineEvent::LIBRARY_RESTORED(other) << "";
        // Window messages are the window roles' alone.
        QTest::newRow("window message") << EngineEvent::LIBRARY_ACTIVATED(id) << "";
        QTest::newRow("quit") << EngineEvent::GLOBAL_QUIT("explicitQuit") << "";
    }

    // Runs once per row. The recorded calls are joined with a bar, so a handler called twice, or a
    // second handler called as well, changes the text and fails the row.
    void dispatchTable()
    {
        QFETCH(EngineEvent, event);
        QFETCH(QString, handled);
        QStringList calls;
        EngineEventDispatcher::Handlers h;
        h.assetImported = [&](const QString &id) { calls << "imported " + id; };
        h.settingChanged = [&](const QString &key) { calls << "setting " + key; };
        h.switchLibrary = [&](const QString &path) { calls << "switch " + path; };
        h.libraryRestored = [&] { calls << "restored"; };
        // Takes state, message and progress, while the event lists the progress before the
        // message; "running", 0.5, "m" is therefore recorded as "progress running m 0.5".
        h.importProgress = [&](const QString &s, const QString &m, double p) {
            calls << QStringLiteral("progress %1 %2 %3").arg(s, m).arg(p);
        };
        h.duplicateDetected = [&](const DuplicateEvent &d) {
            calls << QStringLiteral("duplicate %1 %2 %3 %4 %5 %6")
                         .arg(d.existingAssetId, d.newFilePath, d.fileHash)
                         .arg(d.candidates.size())
                         .arg(d.requestedFolderIds.join(','), d.requestedTagNames.join(','));
        };
        EngineEventDispatcher dispatcher(h); // the open library's id comes from the engine
        const QString id = api::getCurrentLibraryId();
        QVERIFY(!id.isEmpty());
        // The stream has no window service and is never started, so the delivered event is the
        // only one the handlers can see. The result is compared without waiting, so they must run
        // within deliver().
        EngineEventStream stream([] { return nullptr; });
        dispatcher.subscribe(stream);
        stream.deliver(event);
        QCOMPARE(calls.join('|'), handled);
    }

    void lifecycleEventsReachTheWindowBeforeSubscribers()
    {
        Window w;
        WindowService *service = w.service.get();
        EngineEventStream stream([service] { return service; });
        QList<EngineEvent> seen;
        connect(&stream, &EngineEventStream::eventReceived, this, [&](const EngineEvent &event) {
            seen << event;
            // Checked inside the slot, because only there does it show the order: the window must
            // already have the library when a subscriber hears of the event.
            QCOMPARE(w.library(), std::optional<QString>(QStringLiteral("lib-7")));
        });
        stream.deliver(EngineEvent::LIBRARY_ACTIVATED("lib-7"));
        QTRY_COMPARE(seen.size(), 1);
        // A blank id changes nothing, and the event is still handed on.
        stream.deliver(EngineEvent::LIBRARY_ACTIVATED("  "));
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(w.library(), std::optional<QString>(QStringLiteral("lib-7")));
        QCOMPARE(seen.last(), EngineEvent::LIBRARY_ACTIVATED("  "));
    }

    void theEnginesEventsArriveTyped()
    {
        // The real feed: a setting the engine stores comes back as its typed event, with the
        // open library's id.
        EngineEventStream stream([] { return nullptr; });
        QList<EngineEvent> seen;
        connect(&stream, &EngineEventStream::eventReceived, this, [&](const EngineEvent &event) { seen << event; });
        stream.start();
        quonta::waitFor(api::setSetting({.key = QStringLiteral("event_feed_probe"), .value = QStringLiteral("1")}));
        const EngineEvent expected = EngineEvent::SETTING_CHANGED(api::getCurrentLibraryId(), QStringLiteral("event_feed_probe"));
        // Looks for the event among all those received, since the engine may send others as well.
        QTRY_VERIFY(seen.contains(expected));
        // An item that is no event (a text, a cut-off event, an unknown member) is dropped.
        const qsizetype before = seen.size();
        // The lengths are given because the data contains zero bytes, at which a plain C string
        // would end.
        QByteArray truncated = QByteArray::fromRawData("\x03\0\0\0\x05\0\0\0", 8);
        QByteArray unknownMember("\x7f\0\0\0", 4);
        for (const QByteArray &bad : {QByteArray("{\"type\":\"SETTING_CHANGED\"}"), truncated, unknownMember, QByteArray()})
            stream.deliverEncoded(bad);
        QCOMPARE(seen.size(), before);
    }

    // Follows a switch request from the stream through the application's own handlers to the
    // controller. The recorded load and the reset filter history show that it ends in the same
    // steps as a direct switchLibrary() call.
    void engineSwitchRequestTakesTheControllersPath()
    {
        Window w;
        AppScope scope;
        QStringList loads;
        LibraryController controller(scope, deps(w, &loads));
        EngineEventDispatcher dispatcher(EngineEventDispatcher::applicationHandlers(scope, controller, this));
        EngineEventStream stream([] { return nullptr; });
        dispatcher.subscribe(stream);
        const QString target = quonta::waitFor(api::getCurrentLibrary()) == m_first ? m_second : m_first;
        NavigationScope::of(scope).filterHistoryProvider()->pushFilter(AssetFilter::favorites());

        stream.deliver(EngineEvent::SWITCH_LIBRARY(target));
        // Two entries are the start and end of one load. The end is logged before the controller
        // has finished the switch, so the pending flag is waited for separately before the state
        // is compared.
        QTRY_COMPARE(loads.size(), 2);
        QTRY_VERIFY(!controller.hasPendingSwitch());
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), target);
        QCOMPARE(NavigationScope::of(scope).filterHistoryProvider()->count(), 1);
        QCOMPARE(w.library(), DesktopLifecycleContract::normalizeLibraryId(api::getCurrentLibraryId()));
    }
};

QTEST_MAIN(LibrarySwitchTest)
#include "library_switch_test.moc"
