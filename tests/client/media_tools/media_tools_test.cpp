// The media tool catalogue, the window's tool session as the history moves, and the library's
// pinned tools.
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "workspace_bars/memory_store.h"

#include "bridge/wait_for.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the catalogue's order, so the comparisons below check the sequence of tools as well as
// their presence.
QStringList idsOf(const QList<MediaToolDescriptor> &tools)
{
    QStringList out;
    for (const auto &t : tools)
        out << t.id;
    return out;
}

// The static list holds a copy of the descriptor, so the returned reference outlives the call. A
// later call appends and may move the elements, so use one result before asking for the next. The
// id must be one the catalogue has, because the lookup result is dereferenced directly.
const MediaToolDescriptor &toolNamed(const char *id)
{
    static QList<MediaToolDescriptor> kept;
    kept.append(*MediaToolCatalog::byId(QString::fromLatin1(id)));
    return kept.last();
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data fills the table for its namesake,
// which then runs once per row. Q_OBJECT in a .cpp file is why the generated moc file is included
// at the end.
class MediaToolsTest : public QObject {
    Q_OBJECT

private slots:
    void catalogueByKindAndBetaSetting()
    {
        using K = MediaAssetKind;
        // With the flag off a single tool is exposed, and it is an image tool, so a video gets
        // none.
        QCOMPARE(idsOf(MediaToolCatalog::exposedCoreTools(false)), QStringList{"core.regions"});
        QVERIFY(MediaToolCatalog::forAsset(false, K::video).isEmpty());
        // The eight are the union of the lists below: two for video, one more for audio
        // (core.video_trim is shared) and five for images.
        QCOMPARE(idsOf(MediaToolCatalog::exposedCoreTools(true)).size(), 8);
        // The extra parentheses stop the preprocessor from splitting the braced list at its comma
        // into further macro arguments.
        QCOMPARE(idsOf(MediaToolCatalog::forAsset(true, K::video)), (QStringList{"core.video_trim", "core.capture_frame"}));
        QCOMPARE(idsOf(MediaToolCatalog::forAsset(true, K::audio)), (QStringList{"core.video_trim", "core.audio_markers"}));
        QCOMPARE(idsOf(MediaToolCatalog::forAsset(true, K::image)),
                 (QStringList{"core.crop", "core.rotate", "core.markup", "core.regions", "core.inspect_colors"}));
        // These kinds have no tools even with the flag on.
        for (K kind : {K::web, K::document, K::other})
            QVERIFY(MediaToolCatalog::forAsset(true, kind).isEmpty());

        const auto regions = *MediaToolCatalog::byId(QStringLiteral("core.regions"));
        QCOMPARE(regions.command.id.value, QStringLiteral("media.regions"));
        QCOMPARE(regions.command.description, QStringLiteral("Author persistent semantic scopes on still images."));
        QCOMPARE(regions.origin + QStringLiteral(" · ") + regions.publisher, QStringLiteral("Built-in · Quonta"));
        const auto crop = *MediaToolCatalog::byId(QStringLiteral("core.crop"));
        QCOMPARE(crop.hudActions.size(), 2);
        // An action that cannot run is still listed, disabled and with a reason to show.
        QVERIFY(!crop.hudActions.first().enabled);
        QCOMPARE(crop.hudActions.first().disabledReason, QStringLiteral("Crop execution is not connected yet."));
        // Ids match exactly: core.video_trim exists, this shorter form does not, and an unknown id
        // gives an empty result.
        QVERIFY(!MediaToolCatalog::byId(QStringLiteral("core.trim")));
    }

    void mimeKinds_data()
    {
        QTest::addColumn<QString>("mime");
        // A separate column, because a null QString put in an optional would still count as a
        // present value.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<int>("kind");
        QTest::newRow("upper-case image") << QStringLiteral("IMAGE/PNG") << false << int(MediaAssetKind::image);
        QTest::newRow("video") << QStringLiteral("video/mp4") << false << int(MediaAssetKind::video);
        QTest::newRow("audio") << QStringLiteral("audio/flac") << false << int(MediaAssetKind::audio);
        // Shares the text/ prefix with plain text below but gives another kind, so the prefix
        // alone cannot decide.
        QTest::newRow("html") << QStringLiteral("text/html") << false << int(MediaAssetKind::web);
        QTest::newRow("link") << QStringLiteral("application/x-url") << false << int(MediaAssetKind::web);
        QTest::newRow("plain text") << QStringLiteral("text/plain") << false << int(MediaAssetKind::document);
        QTest::newRow("pdf") << QStringLiteral("application/pdf") << false << int(MediaAssetKind::document);
        QTest::newRow("vendor") << QStringLiteral("application/vnd.ms-excel") << false << int(MediaAssetKind::document);
        // An application/ type is no document by default; the pdf and vendor rows above are
        // recognised more specifically.
        QTest::newRow("zip") << QStringLiteral("application/zip") << false << int(MediaAssetKind::other);
        QTest::newRow("missing") << QString() << true << int(MediaAssetKind::other);
    }
    void mimeKinds()
    {
        QFETCH(QString, mime);
        QFETCH(bool, absent);
        QFETCH(int, kind);
        QCOMPARE(int(mediaAssetKindFromMimeType(absent ? std::nullopt : std::optional<QString>(mime))), kind);
    }

    void sessionFollowsTheHistory()
    {
        AppScope scope;
        auto &session = MediaToolSessionController::of(scope);
        QCOMPARE(&MediaToolSessionController::of(scope), &session);
        FilterHistory *history = NavigationScope::of(scope).filterHistoryProvider();
        // Created before the first activation, so that the selection made by activating is counted
        // too.
        QSignalSpy sections(&session, &MediaToolSessionController::selectedSectionIdChanged);
        QVERIFY(!session.active());

        history->pushDetailView(QStringLiteral("A"));
        session.activate(QStringLiteral("A"), toolNamed("core.regions"));
        QCOMPARE(session.selectedSectionId(), QStringLiteral("select"));
        session.selectSection(QStringLiteral("polygon"));
        QCOMPARE(session.selectedSectionId(), QStringLiteral("polygon"));
        session.selectSection(QStringLiteral("frame")); // a section of another tool
        QCOMPARE(session.selectedSectionId(), QStringLiteral("polygon"));
        // One change from activating (select) and one from choosing polygon; the refused frame
        // emits nothing.
        QCOMPARE(sections.count(), 2);

        // Another tool on the same asset: its first section, or none.
        session.activate(QStringLiteral("A"), toolNamed("core.rotate"));
        QVERIFY(session.active());
        // core.rotate has no sections, so the session is active with none selected, and polygon is
        // not carried over from the previous tool.
        QVERIFY(!session.session()->selectedSectionId);
        session.activate(QStringLiteral("A"), toolNamed("core.crop"));
        session.selectSection(QStringLiteral("polygon"));
        // polygon belongs to core.regions, so crop stays on its own first section.
        QCOMPARE(session.selectedSectionId(), QStringLiteral("frame"));

        // The same asset's detail view again keeps it; another asset ends it.
        history->updateDetailViewAsset(QStringLiteral("A"));
        QVERIFY(session.active());
        history->pushDetailView(QStringLiteral("B"));
        QVERIFY(!session.active());

        session.activate(QStringLiteral("B"), toolNamed("core.regions"));
        // Moving to a page that is no detail view ends the session as well.
        history->pushPage();
        QVERIFY(!session.active());
        session.activate(QStringLiteral("B"), toolNamed("core.regions"));
        session.close();
        QVERIFY(!session.active());
        QCOMPARE(session.toolId(), QString());
    }

    void storedPins_data()
    {
        QTest::addColumn<QString>("stored"); // "<absent>" for no setting
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("absent") << QStringLiteral("<absent>") << QStringList{"core.regions"};
        QTest::newRow("empty text") << QString() << QStringList{"core.regions"};
        // Entries that are not strings are dropped and the rest keep their order: the 7 goes, both
        // ids stay.
        QTest::newRow("mixed list") << QStringLiteral(R"(["core.crop",7,"core.regions"])")
                                    << QStringList{"core.crop", "core.regions"};
        // Valid JSON of the wrong shape falls back to the default pin, as does text that does not
        // parse.
        QTest::newRow("object") << QStringLiteral(R"({"a":1})") << QStringList{"core.regions"};
        QTest::newRow("broken") << QStringLiteral("[\"core.crop\"") << QStringList{"core.regions"};
        // An empty list is a real choice of no pins and must not be replaced by the default.
        QTest::newRow("empty list") << QStringLiteral("[]") << QStringList();
    }
    void storedPins()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        auto store = std::make_shared<MemoryStore>();
        // The value has to be in the store before the notifier below loads it.
        if (stored != QLatin1String("<absent>"))
            store->values.insert(PinnedMediaToolIdsNotifier::kSettingKey, stored);
        AppScope scope({.settings = store});
        auto &pins = PinnedMediaToolIdsNotifier::of(scope);
        QCOMPARE(quonta::waitFor(pins.future()), ids);
    }

    void pinAndUnpinWriteTheWholeList()
    {
        auto store = std::make_shared<MemoryStore>();
        AppScope scope({.settings = store});
        auto &pins = PinnedMediaToolIdsNotifier::of(scope);
        quonta::waitFor(pins.future());
        quonta::waitFor(pins.pin(QStringLiteral("core.crop")));
        quonta::waitFor(pins.pin(QStringLiteral("core.crop")));
        // The second pin of the same id wrote nothing. The single write holds the default
        // core.regions too, although it was never stored, with the new id at the end.
        QCOMPARE(store->writes, QStringList{R"(desktop.media_view.pinned_tools=["core.regions","core.crop"])"});
        QCOMPARE(pins.currentIds(), (QStringList{"core.regions", "core.crop"}));
        quonta::waitFor(pins.unpin(QStringLiteral("core.markup")));
        QCOMPARE(store->writes.size(), 2); // written although nothing was removed
        quonta::waitFor(pins.unpin(QStringLiteral("core.regions")));
        QCOMPARE(pins.currentIds(), QStringList{"core.crop"});

        // A failed write leaves the published list as it was.
        store->failWrites = true;
        // The store's failure reaches the caller through the awaited result.
        QVERIFY_THROWS_EXCEPTION(std::exception, quonta::waitFor(pins.pin(QStringLiteral("core.rotate"))));
        QCOMPARE(pins.currentIds(), QStringList{"core.crop"});
    }

    void aPinAfterASwitchWritesTheNewLibraryOnly()
    {
        auto store = std::make_shared<MemoryStore>();
        AppScope scope({.settings = store});
        // A QPointer turns null when its object is destroyed, so the check after the switch proves
        // that the old notifier is still alive.
        QPointer<PinnedMediaToolIdsNotifier> first(&PinnedMediaToolIdsNotifier::of(scope));
        quonta::waitFor(first->future());
        scope.resetForLibrarySwitch();
        // The first library's list, asked to change after the switch, writes nothing.
        QVERIFY(first);
        quonta::waitFor(first->pin(QStringLiteral("core.crop")));
        // Both notifiers share this store, so a write by the old one would show here.
        QVERIFY(store->writes.isEmpty());
        auto &second = PinnedMediaToolIdsNotifier::of(scope);
        QVERIFY(&second != first.data());
        quonta::waitFor(second.future());
        quonta::waitFor(second.pin(QStringLiteral("core.markup")));
        // core.crop is missing: the new notifier started from the stored state and took nothing
        // from the old one.
        QCOMPARE(store->writes, QStringList{R"(desktop.media_view.pinned_tools=["core.regions","core.markup"])"});
    }
};

// No window is needed, only the core application object.
QTEST_GUILESS_MAIN(MediaToolsTest)
#include "media_tools_test.moc"
