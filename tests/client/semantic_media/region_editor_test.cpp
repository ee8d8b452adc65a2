// The region editor without a view: the controller's operations and saves over scripted engine
// calls, the navigation guard on a real history with scripted answers, and what the canvas does
// with clicks, drags and keys.
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_canvas_state.h"
#include "features/semantic_media/spatial/region_draft_placement.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_navigation_guard.h"
#include "features/semantic_media/spatial/region_viewer_interactions.h"
#include "features/semantic_media/spatial/spatial_region_geometry.h"
#include "bridge/wait_for.h"

#include <QCoroSignal>
#include <QTest>

namespace {

// Tests the region editor's parts one by one. Engine holds selections, region assets and the links
// between them in memory and serves them as repository calls; Editor wires a
// RegionEditorController to it and records what the controller tells the rest of the client. Tests
// act on the controller or the canvas, wait for its coroutines with waitFor and then read the
// controller's state. Shapes are stored as fractions of the source, so with this size of 1000 ×
// 500 one pixel is 0.001 wide and 0.002 high, which decides the cases about shapes under a pixel.
const QSizeF kSource(1000, 500);

SpatialSelectionGeometry rect(double x, double y, double w, double h)
{
    return SpatialSelectionGeometry::rectangle(x, y, w, h);
}

// A scripted engine: one image with the regions the test puts in, counting each write.
struct Engine {
    // Kept in drawing order: the last selection is the top-most one for hovering and choosing.
    QList<SpatialSelection> selections;
    // Each entry ties a region asset to a selection. Several may name the same selection, which is
    // how a shared selection arises.
    QList<DerivedAssetBacking> backings;
    QHash<QString, Asset> assets;
    int creates = 0, updates = 0, deletes = 0;
    // Counts down by one with each failure, so a test can let the first attempt fail and the retry
    // succeed.
    int failUpdates = 0;    // the next n updates fail
    bool failDelete = false;
    QString sourceId = QStringLiteral("image");

    // The pointer goes into the list, so it must not be kept across a change to that list. It is
    // null for an unknown id.
    SpatialSelection *selection(const QString &id)
    {
        for (auto &s : selections)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    void addRegion(const QString &selectionId, const SpatialSelectionGeometry &shape, const QString &regionId, const QString &title)
    {
        // A known selection id is reused and the given shape is then ignored: calling this twice
        // with "s1" gives one selection with two regions.
        if (!selection(selectionId)) {
            SpatialSelection s;
            s.id = selectionId;
            s.assetId = sourceId;
            s.geometry = shape;
            selections.append(s);
        }
        DerivedAssetBacking b;
        b.id = regionId;
        b.sourceAssetId = sourceId;
        b.selection = DerivedSelectionReference::spatial(selectionId);
        backings.append(b);
        Asset a;
        a.id = regionId;
        a.title = title;
        // The file name follows from the title, so "Hat" is stored as "Hat.png"; the hover label
        // test counts on that once it removes the title.
        a.filename = title + QStringLiteral(".png");
        assets.insert(regionId, a);
    }

    // Every answer is a copy: QCoro's co_return moves from an lvalue it is given.
    SemanticMediaCalls calls()
    {
        // The lambdas hold this engine's address, so it must stay in place for as long as any
        // repository made from them is in use.
        SemanticMediaCalls c;
        c.listDerivedAssetBackingsForSource = [this](QString) -> QCoro::Task<QList<DerivedAssetBacking>> { co_return QList<DerivedAssetBacking>(backings); };
        c.getAssetById = [this](QString id) -> QCoro::Task<std::optional<Asset>> {
            if (!assets.contains(id))
                co_return std::nullopt;
            co_return assets.value(id);
        };
        c.getDerivedAssetBacking = [this](QString id) -> QCoro::Task<std::optional<DerivedAssetBacking>> {
            for (const auto &b : backings)
                if (b.id == id)
                    co_return DerivedAssetBacking(b);
            co_return std::nullopt;
        };
        c.getSpatialSelection = [this](QString id) -> QCoro::Task<std::optional<SpatialSelection>> {
            if (auto *s = selection(id))
                co_return SpatialSelection(*s);
            co_return std::nullopt;
        };
        c.createNamedRegion = [this](api::CreateNamedRegionArgs args) -> QCoro::Task<QString> {
            ++creates;
            // The running count makes the ids predictable: the first creation gives "region-1"
            // and, unless an existing selection is named, "sel-1".
            const QString n = QString::number(creates);
            addRegion(args.existingSelectionId.value_or(QStringLiteral("sel-") + n), args.selection.geometry,
                      QStringLiteral("region-") + n, args.title);
            co_return QStringLiteral("region-") + n;
        };
        c.updateNamedRegion = [this](api::UpdateNamedRegionArgs args) -> QCoro::Task<SpatialSelection> {
            // Counted before the scripted failure, so a failed attempt shows in updates as well.
            ++updates;
            if (failUpdates > 0) {
                --failUpdates;
                throw std::runtime_error("disk says no");
            }
            // An update names the region asset and not the selection, so the way leads through the
            // backing to the selection. The geometry is changed there, for every region sharing
            // it, while the title belongs to the one asset.
            for (const auto &b : backings)
                if (b.id == args.regionAssetId) {
                    SpatialSelection *s = selection(b.selection.as<DerivedSelectionReference_Spatial>()->selectionId);
                    s->geometry = args.geometry;
                    s->revision += 1;
                    assets[b.id].title = args.title;
                    co_return SpatialSelection(*s);
                }
            throw std::runtime_error("no such region");
        };
        c.deleteSpatialSelection = [this](QString id) -> QCoro::Task<bool> {
            ++deletes;
            // A scripted failure is tested first and leaves the list as it was; an unknown id also
            // answers false, since nothing was removed.
            co_return !failDelete && selections.removeIf([&](const SpatialSelection &s) { return s.id == id; }) > 0;
        };
        return c;
    }
};

// Bundles a controller with everything it depends on. The repository is built from the engine and
// the controller's callbacks point into this object, so the engine comes first and the controller,
// declared last, is destroyed first.
struct Editor {
    Engine engine;
    SemanticMediaRepository repository{engine.calls()};
    std::optional<ContextualSelection> contextual;
    int regionsChanged = 0;
    QStringList deletedAssets;
    bool failAssetDelete = false;
    // False plays the moment when the source image's record is not at hand; the region assets are
    // still found.
    bool sourceCached = true;
    std::unique_ptr<RegionEditorController> controller;

    Editor()
    {
        RegionEditorController::Dependencies deps;
        // Hands out the member by reference instead of a copy, so a test can assign another
        // repository halfway through and the same controller will work with it.
        deps.repository = [this]() -> const SemanticMediaRepository & { return repository; };
        deps.regionsChanged = [this](const QString &) { ++regionsChanged; };
        deps.assetChanged = [](const QString &) {};
        deps.cachedAsset = [this](const QString &id) -> std::optional<Asset> {
            // The source image is not among the engine's assets, so it is answered here, with an
            // empty record that is enough for the controller to select it.
            if (id == engine.sourceId)
                return sourceCached ? std::optional(Asset{}) : std::nullopt;
            return engine.assets.contains(id) ? std::optional(engine.assets.value(id)) : std::nullopt;
        };
        deps.setContextual = [this](std::optional<ContextualSelection> s) { contextual = s; };
        deps.contextual = [this] { return contextual; };
        // Deleting an asset goes through the client and not the repository. Ids are noted only
        // when the delete goes through; the engine's own lists are left alone.
        deps.deleteAsset = [this](QString id) -> QCoro::Task<void> {
            if (failAssetDelete)
                throw std::runtime_error("locked");
            deletedAssets << id;
            co_return;
        };
        controller = std::make_unique<RegionEditorController>(engine.sourceId, std::move(deps));
    }
    RegionEditorController &c() { return *controller; }
    const RegionEditorState &s() { return controller->state(); }
    // A drawn rectangle, finished and named.
    void draftRectangle(const QString &name = QStringLiteral("Hat"))
    {
        // The order is the one a drag produces: mode, start with a default name, growing shape,
        // finish. The name comes last, as starting the rectangle has set it to "Region 1".
        c().chooseMode(RegionEditorMode::Rectangle);
        c().beginRectangle({0.1, 0.1}, QStringLiteral("Region 1"));
        c().setGeometry(rect(0.1, 0.1, 0.4, 0.3));
        c().finishRectangle();
        c().setName(name);
    }
    // Runs the event loop until the save coroutine is done and gives its result, so tests can read
    // as plain steps.
    bool save() { return quonta::waitFor(c().save(kSource)); }
};

// The dialog's answers, given by the test while the question waits.
class Answers : public QObject {
    Q_OBJECT
signals:
    // The scripted question suspends on this signal, so it has to be emitted while the question is
    // waiting; an answer given earlier is lost.
    void given(QString answer);
};

} // namespace

class RegionEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Each refused row fails for its own reason: no area, too small, or too few vertices.
    void polygonsCloseOnlyWhenTheyMayBeSaved_data()
    {
        QTest::addColumn<QList<QPointF>>("vertices");
        QTest::addColumn<bool>("closes");
        QTest::newRow("triangle") << QList<QPointF>{{0.1, 0.1}, {0.5, 0.1}, {0.3, 0.5}} << true;
        QTest::newRow("collinear") << QList<QPointF>{{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}} << false;
        // The legs are 0.0005 long, which is half a pixel across and a quarter of a pixel down in
        // the 1000 × 500 source.
        QTest::newRow("under a pixel") << QList<QPointF>{{0.1, 0.1}, {0.1005, 0.1}, {0.1, 0.1005}} << false;
        QTest::newRow("two vertices") << QList<QPointF>{{0.1, 0.1}, {0.5, 0.1}} << false;
    }
    // A successful close turns the vertices into a shape that is open for editing. A refused one
    // keeps the vertices, so the user can go on placing them instead of starting again.
    void polygonsCloseOnlyWhenTheyMayBeSaved()
    {
        QFETCH(QList<QPointF>, vertices);
        QFETCH(bool, closes);
        Editor e;
        e.c().chooseMode(RegionEditorMode::Polygon);
        for (const QPointF &v : vertices)
            e.c().addVertex(v, QStringLiteral("Region 1"));
        QCOMPARE(e.c().closePolygon(kSource), closes);
        QCOMPARE(e.s().vertices.isEmpty(), closes);
        QCOMPARE(e.s().editing, closes);
        QCOMPARE(e.s().name, QStringLiteral("Region 1"));
    }

    void undoAndRedoStepThroughVerticesAndShapes()
    {
        Editor e;
        e.c().chooseMode(RegionEditorMode::Polygon);
        for (const QPointF &v : {QPointF(0.1, 0.1), QPointF(0.5, 0.1), QPointF(0.3, 0.5)})
            e.c().addVertex(v, QStringLiteral("Region 1"));
        // Three vertices take three undos. With the last one gone there is no draft any more, yet
        // the steps can still be redone.
        for (int i = 0; i < 3; ++i)
            e.c().undo();
        QVERIFY(e.s().vertices.isEmpty());
        QVERIFY(!e.c().hasDraft());
        // Passing true turns undo into redo.
        for (int i = 0; i < 3; ++i)
            e.c().undo(true);
        QCOMPARE(e.s().vertices.size(), 3);
        QVERIFY(e.c().closePolygon(kSource));
        e.c().undo(); // the vertex history went with the close
        QVERIFY(e.s().geometry);

        // A shape's steps, each one checkpoint; the history holds at most 200 of them.
        Editor r;
        r.draftRectangle();
        // A copy, since the geometry in the state changes with every step below, and each shape is
        // worked out from this starting one.
        const auto first = *r.s().geometry;
        for (int i = 1; i <= 250; ++i) {
            // The checkpoint stores the shape as it is before the change, so it has to come first;
            // afterwards it would record the new shape and an undo would seem to do nothing.
            r.c().checkpoint();
            r.c().setGeometry(moveRegionGeometry(first, {0.001 * i, 0}));
        }
        // Of 250 checkpoints 200 remain, so undoing leads from step 250 back to step 50, and the
        // other 100 calls change nothing. That is the offset 0.001 × 50 below, and one redo leads
        // to step 51. The largest offset, 0.25, keeps the shape inside the image, so the edge
        // never interferes with the numbers.
        for (int i = 0; i < 300; ++i)
            r.c().undo();
        QCOMPARE(*r.s().geometry, moveRegionGeometry(first, {0.001 * 50, 0}));
        r.c().undo(true);
        QCOMPARE(*r.s().geometry, moveRegionGeometry(first, {0.001 * 51, 0}));
    }

    // An open draft blocks both ways of losing it by accident: a change of mode is refused and a
    // select is ignored. Once it is cancelled, the same two calls go through.
    void aDraftHoldsModeAndSelection()
    {
        Editor e;
        e.engine.addRegion(QStringLiteral("s1"), rect(0.5, 0.5, 0.2, 0.2), QStringLiteral("r1"), QStringLiteral("Sun"));
        e.draftRectangle();
        QVERIFY(!e.c().chooseMode(RegionEditorMode::Polygon));
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        QVERIFY(!e.s().selection);
        QCOMPARE(e.s().name, QStringLiteral("Hat"));
        e.c().cancel();
        QVERIFY(!e.c().hasDraft());
        QVERIFY(e.c().chooseMode(RegionEditorMode::Polygon));
        e.c().chooseMode(RegionEditorMode::Select);
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        QCOMPARE(e.s().name, QStringLiteral("Sun"));
        // Selecting a region also tells the rest of the client, which then shows that region's
        // details.
        QVERIFY(e.contextual && std::holds_alternative<SpatialSelectionContextualSelection>(*e.contextual));
    }

    // Starts from a rectangle still being drawn, finishes it, and then breaks one condition at a
    // time, so each refusal has a single cause.
    void canSaveNeedsANameAFinishedShapeAndNoSaveRunning()
    {
        Editor e;
        e.c().chooseMode(RegionEditorMode::Rectangle);
        e.c().beginRectangle({0.1, 0.1}, QStringLiteral("Region 1"));
        e.c().setGeometry(rect(0.1, 0.1, 0.4, 0.3));
        QVERIFY2(!e.c().canSave(kSource), "still drawing");
        e.c().finishRectangle();
        QVERIFY(e.c().canSave(kSource));
        e.c().setName(QStringLiteral("   "));
        QVERIFY2(!e.c().canSave(kSource), "a blank name");
        e.c().setName(QStringLiteral("Hat"));
        // 0.0001 of 1000 pixels is a tenth of a pixel wide; the height alone would be enough.
        e.c().setGeometry(rect(0.1, 0.1, 0.0001, 0.3));
        QVERIFY2(!e.c().canSave(kSource), "under a pixel");
    }

    // The typed name has spaces around it and is stored trimmed. The controller compares what the
    // engine stored with the draft, finds no difference and sends no update after the creation.
    void aRetriedSaveCreatesOnceAndAnUnchangedShapeSendsNoUpdate()
    {
        Editor e;
        e.draftRectangle(QStringLiteral("  Hat "));
        QVERIFY(e.save());
        QCOMPARE(e.engine.creates, 1);
        QCOMPARE(e.engine.updates, 0); // stored as drafted: nothing more to send
        // The state takes the trimmed name and the created region, and the draft is over, so a
        // further save would have a region to update.
        QCOMPARE(e.s().name, QStringLiteral("Hat"));
        QVERIFY(e.s().region);
        QVERIFY(!e.c().hasDraft());

    }

    void aFailedFollowUpIsRetriedWithoutASecondCreation()
    {
        Editor e;
        e.draftRectangle(QStringLiteral("Hat"));
        // The engine stores another title than the one sent, so an update must follow, and fails once.
        auto calls = e.engine.calls();
        // Copied out and captured by value, because the line below replaces the member; calling
        // through calls again would make the new function call itself.
        auto create = calls.createNamedRegion;
        calls.createNamedRegion = [&e, create](api::CreateNamedRegionArgs args) -> QCoro::Task<QString> {
            // The arguments arrive by value, so the title can be changed on the way to the real
            // creation, and the stored title then differs from the draft's "Hat".
            args.title = QStringLiteral("Other");
            auto made = create(args);
            co_return co_await made;
        };
        e.repository = SemanticMediaRepository(calls);
        // The first save creates the region and then fails on the update. The second must remember
        // the creation and send just the update, which makes one creation and two updates in all.
        e.engine.failUpdates = 1;
        QVERIFY(!e.save());
        QVERIFY(e.c().failed());
        // The draft stays after the failure, as there would be nothing left to retry without it.
        QVERIFY(e.c().hasDraft());
        QVERIFY2(e.save(), qPrintable(e.s().error.value_or(QString())));
        QCOMPARE(e.engine.creates, 1);
        QCOMPARE(e.engine.updates, 2);
        QCOMPARE(e.s().name, QStringLiteral("Hat"));
        QVERIFY(!e.c().failed());
    }

    // Two region assets lie on one selection, so neither a delete nor an edit can tell which is
    // meant while no region is given. Both must stop before anything is written.
    void aSharedSelectionIsNeitherSavedNorDeletedWithoutItsRegion()
    {
        Editor e;
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.2, 0.2), QStringLiteral("r1"), QStringLiteral("One"));
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.2, 0.2), QStringLiteral("r2"), QStringLiteral("Two"));
        const SpatialSelection shared = e.engine.selections.first();
        QVERIFY(!quonta::waitFor(e.c().deleteSelection(shared, std::nullopt)));
        // The refused delete must not leave the controller marked as busy, or the rest of the test
        // could not go on.
        QVERIFY(!e.c().saving());
        QVERIFY(e.deletedAssets.isEmpty());

        e.c().select(shared, std::nullopt);
        e.c().edit();
        e.c().setName(QStringLiteral("Both"));
        QVERIFY(!e.save());
        // The refusal is kept as an error in the state, where the user gets to see it, and the two
        // counters prove that the engine was not asked.
        QCOMPARE(*e.s().error, QStringLiteral("Choose a region asset before editing a shared selection"));
        QCOMPARE(e.engine.updates + e.engine.creates, 0);
    }

    void aFailedDeleteRestoresTheState()
    {
        Editor e;
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.2, 0.2), QStringLiteral("r1"), QStringLiteral("One"));
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        // A copy on purpose: s() returns a reference to the live state, and comparing that with
        // itself would prove nothing.
        const RegionEditorState before = e.s();
        e.failAssetDelete = true;
        QVERIFY(!quonta::waitFor(e.c().deleteSelection(*e.s().selection, e.s().region)));
        // Compares the whole state, so a selection, name or busy mark altered on the way into the
        // delete must all have been put back.
        QCOMPARE(e.s(), before);
        e.failAssetDelete = false;
        QVERIFY(quonta::waitFor(e.c().deleteSelection(*e.s().selection, e.s().region)));
        QCOMPARE(e.deletedAssets, QStringList{QStringLiteral("r1")});
        QVERIFY(!e.s().selection);
        // After the delete the details move from the region to the image it was drawn on.
        QVERIFY(e.contextual && std::holds_alternative<AssetContextualSelection>(*e.contextual));
    }

    // The image's record being read again when the region goes: the details show nothing
    // rather than the region just deleted.
    void aDeletedRegionLeavesTheDetailsWhileTheImageIsRead()
    {
        Editor e;
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.2, 0.2), QStringLiteral("r1"), QStringLiteral("One"));
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        QVERIFY(e.contextual && std::holds_alternative<SpatialSelectionContextualSelection>(*e.contextual));
        // With no record of the source there is no image to move to, so the contextual selection
        // has to be emptied instead.
        e.sourceCached = false;
        QVERIFY(quonta::waitFor(e.c().deleteSelection(*e.s().selection, e.s().region)));
        QVERIFY(!e.contextual);
    }

    // A title changed elsewhere replaces the name as long as nobody is typing. During an edit the
    // typed name stays, while the region record beneath it still takes the new title.
    void metadataSyncKeepsATypedName()
    {
        Editor e;
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.2, 0.2), QStringLiteral("r1"), QStringLiteral("One"));
        // A changed copy; the engine's record keeps "One", so the new title can reach the editor
        // through the sync alone.
        Asset renamed = e.engine.assets.value(QStringLiteral("r1"));
        renamed.title = QStringLiteral("Renamed");
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        e.c().syncRegionMetadata(renamed);
        QCOMPARE(e.s().name, QStringLiteral("Renamed"));
        QCOMPARE(e.regionsChanged, 1);

        e.c().edit();
        e.c().setName(QStringLiteral("Typed"));
        renamed.title = QStringLiteral("Elsewhere");
        e.c().syncRegionMetadata(renamed);
        QCOMPARE(e.s().name, QStringLiteral("Typed"));
        QCOMPARE(e.s().region->title, QStringLiteral("Elsewhere"));
    }

    // The guard on a real history, with the dialog's answers scripted.
    void backClosesTheToolFirstAndAsksOnceAboutADraft()
    {
        AppScope scope;
        FilterHistory *history = NavigationScope::of(scope).filterHistoryProvider();
        auto &session = MediaToolSessionController::of(scope);
        // The editor and the answers are declared before the guard, whose callbacks refer to them,
        // so they are still there when the guard goes away.
        Editor e;
        Answers answers;
        int asked = 0;
        // The guard is given the history, the tool session and the editor, and puts its question
        // through ask. canSave tells the question whether saving may be offered, and an empty
        // answer means it was dismissed.
        RegionNavigationGuard guard({.history = history,
                                     .session = &session,
                                     .editor = [&](const QString &) { return e.controller.get(); },
                                     .sourceSize = [](const QString &) { return std::optional(kSource); },
                                     .ask = [&](bool canSave) -> QCoro::Task<std::optional<QString>> {
                                         ++asked;
                                         const QString answer = co_await qCoro(&answers, &Answers::given);
                                         // A disabled "Save changes" cannot be pressed: the dialog stays and is dismissed.
                                         if (answer == QLatin1String("save") && !canSave)
                                             co_return std::nullopt;
                                         co_return answer;
                                     }});
        // Leads to the image's detail view and starts the region tool on it, so that Back has both
        // a tool to close and a view to leave.
        const auto open = [&] {
            history->pushDetailView(e.engine.sourceId);
            session.activate(e.engine.sourceId, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        };
        // Gives Back an entry to return to below the detail view.
        history->pushFilter(AssetFilter(AssetFilter_All{}));
        open();
        const int detail = history->currentIndex();

        // No draft: Back closes the tool and stays; a second Back navigates.
        history->goBack();
        QVERIFY(!session.active());
        QCOMPARE(history->currentIndex(), detail);
        history->goBack();
        QCOMPARE(history->currentIndex(), detail - 1);

        // A draft: two Backs, one question; keep editing keeps tool and draft.
        open();
        e.draftRectangle();
        // The first Back raises the question. The second arrives while it waits and must neither
        // ask again nor navigate.
        history->goBack();
        history->goBack();
        // No event loop has run since goBack, so this works because the guard reaches its question
        // within that call. Resuming it may take a turn of the loop, hence the polling afterwards.
        emit answers.given(QStringLiteral("keep"));
        QTRY_VERIFY(!guard.resolving());
        QCOMPARE(asked, 1);
        QVERIFY(session.active());
        QVERIFY(e.c().hasDraft());

        // Discard drops the draft and closes the tool.
        history->goBack();
        emit answers.given(QStringLiteral("discard"));
        QTRY_VERIFY(!session.active());
        QVERIFY(!e.c().hasDraft());
        // Discarding in answer to Back closes the tool but does not leave the view as well: the
        // history is still at its last entry.
        QCOMPARE(history->currentIndex(), history->count() - 1);

        // A navigation away during a draft whose save fails stays put; one that saves goes on.
        session.activate(e.engine.sourceId, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        e.draftRectangle();
        const int at = history->currentIndex();
        e.engine.failUpdates = 0;
        auto calls = e.engine.calls();
        // Fails in the creation, so nothing is stored and the later save begins afresh.
        calls.createNamedRegion = [](api::CreateNamedRegionArgs) -> QCoro::Task<QString> { throw std::runtime_error("full disk"); };
        e.repository = SemanticMediaRepository(calls);
        // This navigation is not a Back but a new filter. It is held until the draft is settled,
        // and when the save fails the position must be the one noted before.
        history->pushFilter(AssetFilter(AssetFilter_Images{}));
        emit answers.given(QStringLiteral("save"));
        QTRY_VERIFY(!guard.resolving());
        QCOMPARE(history->currentIndex(), at);
        QVERIFY(e.c().failed());
        // The draft has survived the failure, so with a working engine the same navigation and the
        // same answer now save it, close the tool and move on by one entry.
        e.repository = SemanticMediaRepository(e.engine.calls());
        history->pushFilter(AssetFilter(AssetFilter_Images{}));
        emit answers.given(QStringLiteral("save"));
        QTRY_COMPARE(history->currentIndex(), at + 1);
        QVERIFY(!e.c().hasDraft());
        QVERIFY(!session.active());

        // A blank name: "Save changes" is off.
        history->pushDetailView(e.engine.sourceId);
        session.activate(e.engine.sourceId, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        // The name is a single space, so canSave is false and the scripted question comes back
        // empty. That must count as staying: neither the tool nor the draft is given up.
        e.draftRectangle(QStringLiteral(" "));
        history->goBack();
        emit answers.given(QStringLiteral("save"));
        QTRY_VERIFY(!guard.resolving());
        QVERIFY(session.active());
        QVERIFY(e.c().hasDraft());
    }

    void theDraftBarSitsBesideTheRegion_data()
    {
        QTest::addColumn<QRectF>("region"); // in view pixels, the image filling an 800 × 600 view
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QRectF>("bar");
        // The bar is 320 × 48 and centred on the region: its middle is at 400, so it starts at 400
        // - 160 = 240, and its top is 12 below the region's bottom at 200.
        QTest::newRow("below") << QRectF(300, 100, 200, 100) << QSizeF(800, 600) << QRectF(240, 212, 320, 48);
        // Below would begin at 612, outside the view, so the bar goes above: 500 - 12 - 48 = 440.
        QTest::newRow("at the bottom: above") << QRectF(300, 500, 200, 100) << QSizeF(800, 600) << QRectF(240, 440, 320, 48);
        // There is no room below or above, so the bar lies over the region, 8 from the top of the
        // view.
        QTest::newRow("the whole view") << QRectF(0, 0, 800, 600) << QSizeF(800, 600) << QRectF(240, 8, 320, 48);
        // The width gives way first: 200 less a margin of 8 on each side leaves 184, starting at
        // 8.
        QTest::newRow("a narrow view") << QRectF(0, 100, 200, 100) << QSizeF(200, 600) << QRectF(8, 212, 184, 48);
        // With 10 across, the two margins alone need 16; the width stops at 0 instead of turning
        // negative.
        QTest::newRow("under 16 wide") << QRectF(0, 100, 10, 100) << QSizeF(10, 600) << QRectF(8, 212, 0, 48);
    }
    void theDraftBarSitsBesideTheRegion()
    {
        QFETCH(QRectF, region);
        QFETCH(QSizeF, view);
        QFETCH(QRectF, bar);
        // The layout box is the view; the source has the view's shape, so it fills it.
        const auto shape = rect(region.x() / view.width(), region.y() / view.height(), region.width() / view.width(),
                                region.height() / view.height());
        QCOMPARE(regionDraftBarRect(shape, view, view, QMatrix4x4(), view), bar);
        // Zoomed to 2 about the origin, the bar follows the region and keeps its size.
        QMatrix4x4 zoom;
        zoom.scale(2);
        // Half the layout box at twice the scale covers the view again, so the region is as large
        // on screen as before. A bar that was scaled with the picture would come out twice its
        // size.
        const QRectF zoomed = regionDraftBarRect(shape, view, view / 2, zoom, view);
        QCOMPARE(zoomed.size(), bar.size());
    }

    // The viewer's layout box is 800 × 600; the 1000 × 500 picture fills its width, 100 of
    // letterbox above and below it.
    void theViewerFindsThePictureUnderItsTransform_data()
    {
        QTest::addColumn<QMatrix4x4>("transform");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<std::optional<QPointF>>("point");
        // Turns or mirrors about the box's centre at (400, 300). Each matrix call works on what
        // comes after it, so a point is first moved by the last translate, then turned, then
        // mirrored and finally moved back.
        const auto about = [](double degrees, bool flipX) {
            QMatrix4x4 m;
            m.translate(400, 300);
            if (flipX)
                m.scale(-1, 1);
            m.rotate(degrees, 0, 0, 1);
            m.translate(-400, -300);
            return m;
        };
        QMatrix4x4 zoomed; // 2× with the box's origin at (-100, -50)
        zoomed.translate(-100, -50);
        zoomed.scale(2);
        // Without a transform the picture covers y 100 to 500, so the box's centre is the
        // picture's centre and y 50 is letterbox.
        QTest::newRow("plain") << QMatrix4x4() << QPointF(400, 300) << std::optional(QPointF(0.5, 0.5));
        QTest::newRow("plain, letterbox") << QMatrix4x4() << QPointF(400, 50) << std::optional<QPointF>();
        // Undoing the transform gives ((300 + 100) / 2, (350 + 50) / 2) = (200, 200) in the box.
        // That is 200 / 800 across the picture and (200 - 100) / 400 down it, so 0.25 both ways.
        QTest::newRow("zoomed") << zoomed << QPointF(300, 350) << std::optional(QPointF(0.25, 0.25));
        QTest::newRow("zoomed, letterbox") << zoomed << QPointF(300, 100) << std::optional<QPointF>();
        // Mirrored about x 400, position 200 shows what lies at 600 in the box, and 600 / 800 is
        // 0.75; the height is not touched.
        QTest::newRow("flipped") << about(0, true) << QPointF(200, 300) << std::optional(QPointF(0.75, 0.5));
        // Turned a quarter, the picture stands upright: its letterbox lies left and right.
        QTest::newRow("turned") << about(90, false) << QPointF(500, 150) << std::optional(QPointF(0.3125, 0.25));
        QTest::newRow("turned, letterbox") << about(90, false) << QPointF(100, 300) << std::optional<QPointF>();
        // The same position with the mirroring undone first: now it is 150 left and 100 below the
        // centre, or (250, 400), so the second value becomes 300 / 400 = 0.75.
        QTest::newRow("turned and flipped") << about(90, true) << QPointF(500, 150) << std::optional(QPointF(0.3125, 0.75));
        // This matrix squeezes x and y to nothing and has no inverse, so no point can be found,
        // even at the box's centre.
        QTest::newRow("collapsed") << QMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) << QPointF(400, 300)
                                   << std::optional<QPointF>();
    }
    void theViewerFindsThePictureUnderItsTransform()
    {
        QFETCH(QMatrix4x4, transform);
        QFETCH(QPointF, position);
        QFETCH(std::optional<QPointF>, point);
        const auto found = regionViewerImagePoint(transform, kSource, QSizeF(800, 600), position);
        // Checked first, so that found is not read below when it is empty.
        QCOMPARE(found.has_value(), point.has_value());
        if (point) {
            // Compared within a small distance, as undoing a rotation leaves rounding errors.
            QVERIFY2(qAbs(found->x() - point->x()) < 1e-9 && qAbs(found->y() - point->y()) < 1e-9,
                     qPrintable(QStringLiteral("%1, %2").arg(found->x()).arg(found->y())));
        }
    }

    // Three overlapping selections with repeated names, one shared by two regions, and a bare one
    // without any region asset cover how the label is gathered, ordered and freed of repeats.
    void theHoverLabelNamesTheRegionsUnderThePointer()
    {
        Engine engine;
        engine.addRegion(QStringLiteral("below"), rect(0.1, 0.1, 0.5, 0.5), QStringLiteral("a"), QStringLiteral("Hat"));
        engine.addRegion(QStringLiteral("above"), rect(0.3, 0.3, 0.5, 0.5), QStringLiteral("b"), QStringLiteral("Brim"));
        // Same selection id as the line before, so this adds a second region to "above" rather
        // than a new shape.
        engine.addRegion(QStringLiteral("above"), rect(0.3, 0.3, 0.5, 0.5), QStringLiteral("c"), QStringLiteral("Hat"));
        engine.addRegion(QStringLiteral("twin"), rect(0.3, 0.3, 0.2, 0.2), QStringLiteral("d"), QStringLiteral("Brim"));
        engine.assets[QStringLiteral("a")].title.reset(); // named by its file
        SpatialSelection bare;
        bare.id = QStringLiteral("bare");
        bare.geometry = rect(0.8, 0.8, 0.2, 0.2);
        engine.selections.append(bare);
        RegionAssetsBySelection map;
        // Gathers the assets by selection as the repository would; "bare" gets no entry at all, so
        // the label has to cope with a selection missing from the map.
        for (const QString &id : {QStringLiteral("below"), QStringLiteral("above"), QStringLiteral("twin")}) {
            QList<Asset> assets;
            for (const auto &b : engine.backings)
                if (b.selection.as<DerivedSelectionReference_Spatial>()->selectionId == id)
                    assets << engine.assets.value(b.id);
            map.emplace_back(id, assets);
        }
        // Top-most (last) first, each name once, a region asset without a title by its file.
        QCOMPARE(regionHoverLabel({0.4, 0.4}, engine.selections, map), QStringLiteral("Brim · Hat · Hat.png"));
        // Only "below", which begins at 0.1, reaches this point; the other two begin at 0.3.
        QCOMPARE(regionHoverLabel({0.2, 0.2}, engine.selections, map), QStringLiteral("Hat.png"));
        QCOMPARE(regionHoverLabel({0.9, 0.9}, engine.selections, map), QString()); // no region asset
        QCOMPARE(regionHoverLabel({0.05, 0.9}, engine.selections, map), QString());
    }

    void theHoverLabelStaysInsideTheBox_data()
    {
        QTest::addColumn<QPointF>("hover");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QPointF>("at");
        // The label is placed 16 to the right of the pointer and 20 below it.
        QTest::newRow("beside the pointer") << QPointF(100, 100) << QSizeF(800, 600) << QPointF(116, 120);
        // Unlimited, it would be at (806, 610). It is held at 800 - 208 = 592 and 600 - 40 = 560.
        QTest::newRow("near the right and bottom") << QPointF(790, 590) << QSizeF(800, 600) << QPointF(592, 560);
        // The offsets lead to (-14, -20), and the lower limit of 8 takes over in both directions.
        QTest::newRow("near the top left") << QPointF(-30, -40) << QSizeF(800, 600) << QPointF(8, 8);
        // The upper limits, 210 - 208 = 2 and 30 - 40 = -10, fall below the lower one. The lower
        // limit wins, so the label keeps its top left corner in the box even if its far end does
        // not fit.
        QTest::newRow("narrower than 216") << QPointF(100, 100) << QSizeF(210, 30) << QPointF(8, 8);
    }
    void theHoverLabelStaysInsideTheBox()
    {
        QFETCH(QPointF, hover);
        QFETCH(QSizeF, box);
        QFETCH(QPointF, at);
        QCOMPARE(regionHoverLabelPosition(hover, box), at);
    }

    // Taps and drags come in box coordinates and must end up as fractions of the picture. Each
    // part cancels its draft before the next, because an open draft would refuse the change of
    // mode.
    void canvasTapsAndDrags()
    {
        Editor e;
        int chooserOpened = 0;
        QList<RegionCandidate> offered;
        RegionCanvasState canvas(e.controller.get(), {.openChooser = [&](const QList<RegionCandidate> &c, QPointF) {
                                                          ++chooserOpened;
                                                          offered = c;
                                                      }});
        // A 1000 × 500 image in an 800 × 600 box: 800 × 400 at y 100.
        canvas.setLayout(kSource, {800, 600}, 1);
        canvas.setRegions({}, RegionAssetsBySelection{});

        e.c().chooseMode(RegionEditorMode::Polygon);
        // Outside the picture, so no vertex is placed, rather than one moved to the nearest edge.
        canvas.tap({400, 50}); // in the letterbox
        QVERIFY(e.s().vertices.isEmpty());
        canvas.tap({100, 200});
        canvas.tap({300, 200});
        canvas.tap({102, 202}); // beside the first with two placed: a third vertex
        QCOMPARE(e.s().vertices.size(), 3);
        canvas.tap({200, 400});
        // The distance to the first vertex is about 4.2, near enough to close at zoom 1. The tap
        // is used up by closing and does not add a vertex of its own.
        canvas.tap({103, 203}); // with four: closes
        QVERIFY(e.s().geometry);
        QVERIFY(e.s().vertices.isEmpty());
        e.c().cancel();

        // At zoom 4 the tolerance is 2 canvas units.
        canvas.setLayout(kSource, {800, 600}, 4);
        // The tolerance shrinks as the zoom grows, so it stays the same size on the screen. The
        // tap that closed the polygon before is now too far from the first vertex.
        QCOMPARE(canvas.tolerance(), 2.0);
        e.c().chooseMode(RegionEditorMode::Polygon);
        for (const QPointF p : {QPointF(100, 200), QPointF(300, 200), QPointF(200, 400)})
            canvas.tap(p);
        canvas.tap({103, 203}); // 3 units away at zoom 4: one more vertex
        QCOMPARE(e.s().vertices.size(), 4);
        e.c().cancel();
        canvas.setLayout(kSource, {800, 600}, 1);

        // A rectangle dragged past the edge ends on it; one started in the margin draws nothing.
        e.c().chooseMode(RegionEditorMode::Rectangle);
        // The press decides where a drag belongs: this one begins in the letterbox, so moving on
        // into the picture at (500, 300) still draws nothing.
        canvas.press({400, 50});
        canvas.dragStart({410, 60});
        canvas.dragUpdate({500, 300});
        canvas.dragEnd();
        QVERIFY(!e.s().geometry);
        canvas.press({400, 300});
        canvas.dragStart({405, 305});
        // The corner is the pressed point (400, 300), which is (0.5, 0.5), and not (405, 305),
        // where the drag was noticed. The far corner lies beyond the picture and is held at (1,
        // 1), which leaves a size of 0.5 each way.
        canvas.dragUpdate({900, 700});
        canvas.dragEnd();
        QCOMPARE(*e.s().geometry, rect(0.5, 0.5, 0.5, 0.5));
        // Finishing the shape leads back to select mode by itself, so the next drag does not start
        // another rectangle.
        QCOMPARE(e.s().mode, int(RegionEditorMode::Select));
        QCOMPARE(e.s().name, QStringLiteral("Region 1"));
        e.c().cancel();

        // Two saved regions overlap: the chooser, top-most first; choosing selects.
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.5, 0.5), QStringLiteral("r1"), QStringLiteral("Under"));
        e.engine.addRegion(QStringLiteral("s2"), rect(0.2, 0.2, 0.5, 0.5), QStringLiteral("r2"), QStringLiteral("Over"));
        // Reads the assets through the repository, as the canvas needs them for the names it
        // offers.
        canvas.setRegions(e.engine.selections, quonta::waitFor(e.repository.regionAssetsBySelection(e.engine.sourceId)));
        e.c().chooseMode(RegionEditorMode::Select);
        canvas.tap({400, 300}); // (0.5, 0.5) lies in both
        QCOMPARE(chooserOpened, 1);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.first().label, QStringLiteral("Over"));
        QVERIFY(canvas.choosing());
        // The index counts in the offered list, top-most first, and not in the order the regions
        // were added, so 0 means "Over" on selection "s2".
        canvas.choose(0);
        QCOMPARE(e.s().selection->id, QStringLiteral("s2"));

        // Shift+arrow: 10 source pixels.
        QVERIFY(canvas.key(Qt::Key_Right, Qt::ShiftModifier, false));
        QVERIFY(e.s().editing);
        const auto moved = *spatialRectangleRect(*e.s().geometry);
        QCOMPARE(moved.left, 0.2 + 10.0 / 1000);
    }

    // The return value tells whether the canvas took the key; a key it leaves alone can go on to
    // other handlers.
    void canvasKeys()
    {
        Editor e;
        int closed = 0;
        QList<int> modes;
        // No chooser is given, as nothing here opens one: there is never more than one region
        // under the pointer.
        RegionCanvasState canvas(e.controller.get(), {.requestMode = [&](int m) { modes << m; }, .closeTool = [&] { ++closed; }});
        canvas.setLayout(kSource, {800, 600}, 1);
        canvas.setRegions({}, RegionAssetsBySelection{});

        // Escape: in rectangle mode back to select, in select mode the tool closes, with a draft it cancels.
        e.c().chooseMode(RegionEditorMode::Rectangle);
        // Each Escape takes back one thing: the drawing mode, then the tool. Later, with a draft
        // open, it drops the draft and the tool stays, so closed remains 1.
        QVERIFY(canvas.key(Qt::Key_Escape, {}, false));
        QCOMPARE(e.s().mode, int(RegionEditorMode::Select));
        QCOMPARE(closed, 0);
        QVERIFY(canvas.key(Qt::Key_Escape, {}, false));
        QCOMPARE(closed, 1);
        e.draftRectangle();
        QVERIFY(canvas.key(Qt::Key_Escape, {}, false));
        QVERIFY(!e.c().hasDraft());
        QCOMPARE(closed, 1);

        // Backspace drops a vertex instead of going back; arrows with nothing selected change nothing.
        e.c().chooseMode(RegionEditorMode::Polygon);
        canvas.tap({100, 200});
        canvas.tap({300, 200});
        QVERIFY(canvas.key(Qt::Key_Backspace, {}, false));
        QCOMPARE(e.s().vertices.size(), 1);
        e.c().cancel();
        // Copied to prove that the arrow key, though taken, leaves the state exactly as it was.
        const RegionEditorState idle = e.s();
        QVERIFY(canvas.key(Qt::Key_Left, {}, false));
        QCOMPARE(e.s(), idle);

        // Mode keys ask first (the canvas's host runs the draft question).
        QVERIFY(canvas.key(Qt::Key_R, {}, false));
        QVERIFY(!canvas.key(Qt::Key_R, Qt::ControlModifier, false));
        QCOMPARE(modes, QList<int>{RegionEditorMode::Rectangle});

        // Space pans; Delete declines while a text field has focus or a dialog is open.
        QVERIFY(canvas.key(Qt::Key_Space, {}, false));
        QCOMPARE(canvas.cursor(), Qt::ClosedHandCursor);
        QVERIFY(canvas.key(Qt::Key_Space, {}, true));
        e.engine.addRegion(QStringLiteral("s1"), rect(0.1, 0.1, 0.5, 0.5), QStringLiteral("r1"), QStringLiteral("One"));
        e.c().select(e.engine.selections.first(), e.engine.assets.value(QStringLiteral("r1")));
        // The same selected region is tried with neither obstacle and then with each alone, so
        // either one is seen to be enough to refuse.
        QVERIFY(canvas.canDelete(false, false));
        QVERIFY(!canvas.canDelete(true, false));
        QVERIFY(!canvas.canDelete(false, true));
    }
};

// No window is opened here, so a core application is enough; its event loop is what waitFor and
// the polling checks need.
QTEST_GUILESS_MAIN(RegionEditorTest)
#include "region_editor_test.moc"
