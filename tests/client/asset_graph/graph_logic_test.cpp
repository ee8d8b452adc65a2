// The bounded walk on an in-memory library (each bound, failed reads, relation order), the
// controller's single edit, overtaken walks and disposal, and the canvas's slots, fit and strokes.
#include "bridge/wait_for.h"
#include "features/asset_graph/logic/graph_controller.h"
#include "features/asset_graph/logic/graph_geometry.h"
#include "features/asset_relationships/data/relationship_repository.h"

#include <QCoroTimer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

// Relations and assets held in memory; reads can fail, be counted and be held up.
class MemoryRepository : public RelationshipRepository {
public:
    // The assets that exist, keyed by id. An id absent here reads as no value, which is a
    // different outcome from a read that throws.
    QHash<QString, Asset> assets;
    // Kept in insertion order, and relationships() returns matches in that order, so a test can
    // hand the walk an unsorted list.
    QList<AssetRelation> links;
    // Ids whose asset() read throws even though the asset may be in the hash. This takes
    // precedence over the lookup, so a failed read and a missing asset can be set up separately.
    QSet<QString> failingAssetReads;
    QSet<QString> failingListReads;
    // One entry per call to asset(), written before the wait and before any failure, so failed and
    // repeated reads are counted too.
    QStringList assetReads;
    QStringList listReads;
    // One "source>target" entry per attach() call, written when the request starts. An entry shows
    // that the request was sent, not that the relation has been stored.
    QStringList attaches;
    // While set, every read waits for a turn of the event loop first.
    bool slow = false;
    // Ids made by attach() count up from 1000, clear of the short ids the tests pass to link().
    int nextId = 1000;

    // Inserting an id that is already present replaces its asset. The file name is the id plus
    // ".png".
    void add(const QString &id) { assets.insert(id, Asset{}.withId(id).withFilename(id + QStringLiteral(".png"))); }
    // Stores a relation directly, with no wait and no entry in attaches. Neither end has to exist
    // as an asset, and the type is not checked, which lets a test plant an unknown one.
    void link(const QString &id, const QString &source, const QString &target, const QString &type = QStringLiteral("child"))
    {
        AssetRelation r;
        r.id = id;
        r.sourceAssetId = source;
        r.targetAssetId = target;
        r.relationshipType = type;
        r.role = QStringLiteral("version");
        links.append(r);
    }

    // Matches the asset at either end, so a relation between two assets is returned when either of
    // them is read. A relation from an asset to itself passes the combined test once and is listed
    // once.
    QCoro::Task<QList<AssetRelation>> relationships(QString assetId) override
    {
        listReads.append(assetId);
        if (slow) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await turn;
        }
        // Checked after the optional wait, so with slow set the failure arrives in a later turn of
        // the event loop rather than during the call.
        if (failingListReads.contains(assetId))
            throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("boom"));
        QList<AssetRelation> out;
        for (const AssetRelation &r : std::as_const(links))
            if (r.sourceAssetId == assetId || r.targetAssetId == assetId)
                out.append(r);
        co_return out;
    }
    // Has three outcomes: it throws for an id in failingAssetReads, gives no value for an unknown
    // id, and otherwise returns the stored asset.
    QCoro::Task<std::optional<Asset>> asset(QString assetId) override
    {
        assetReads.append(assetId);
        if (slow) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await turn;
        }
        if (failingAssetReads.contains(assetId))
            throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("Asset read failed"));
        if (!assets.contains(assetId))
            co_return std::nullopt;
        co_return assets.value(assetId);
    }
    // The task runs up to its first wait as soon as it is called, so the entry in attaches is
    // there at once while the relation is added about 5 ms later. That gap is what lets a test try
    // a second edit or dispose the controller with the request still in flight.
    QCoro::Task<void> attach(QString source, QString target, QString type, QString role) override
    {
        attaches.append(source + QLatin1Char('>') + target);
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await turn;
        AssetRelation r;
        r.id = QString::number(nextId++);
        r.sourceAssetId = source;
        r.targetAssetId = target;
        r.relationshipType = type;
        r.role = role;
        links.append(r);
    }
    // Matches on the relation's id alone; an id that is not held removes nothing and is no error.
    QCoro::Task<void> detach(AssetRelation relation) override
    {
        links.removeIf([&](const AssetRelation &r) { return r.id == relation.id; });
        co_return;
    }
    QCoro::Task<void> editRole(AssetRelation, QString) override { co_return; }
    void close() override {}
};

// Keeps the order of the list, so comparisons against its result also check the order in which the
// walk holds its assets.
QStringList idsOf(const QList<Asset> &assets)
{
    QStringList ids;
    for (const Asset &a : assets)
        ids.append(a.id);
    return ids;
}

// Runs one walk to its end while the event loop turns. The predicate tells the loader whether the
// walk is still wanted; answering true throughout means that these walks are not cut short as
// overtaken.
AssetGraphProjection walk(const std::shared_ptr<MemoryRepository> &repo, const QString &root)
{
    return quonta::waitFor(AssetGraphProjectionLoader::load(repo, root, [] { return true; }));
}

} // namespace

// Holds no fields: each test builds its own repository or geometry, so none depends on what
// another left behind.
class GraphLogicTest : public QObject {
    Q_OBJECT

private slots:
    // The column names must match those fetched and compared in walksWithinItsBounds(), and each
    // shape must match a branch there, except "alone", which adds no relations.
    void walksWithinItsBounds_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("assets");
        QTest::addColumn<int>("relations");
        QTest::addColumn<QStringList>("unavailable");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("no relations") << "alone" << QStringList{"root"} << 0 << QStringList{} << false;
        // A root that cannot be read does not make the walk throw: it ends with no assets and the
        // root's id among the unavailable ones. A missing root, in the next row, ends the same
        // way.
        QTest::newRow("root read fails") << "failing root" << QStringList{} << 0 << QStringList{"root"} << false;
        QTest::newRow("root missing") << "missing root" << QStringList{} << 0 << QStringList{"root"} << false;
        // B lies two hops out: loaded, never expanded.
        QTest::newRow("chain") << "chain" << QStringList{"root", "a", "b"} << 2 << QStringList{} << true;
        // B is queued a second time at the last hop before it is expanded.
        QTest::newRow("triangle") << "triangle" << QStringList{"root", "a", "b"} << 3 << QStringList{} << true;
        // Of the three relations planted, only root to a survives. The self-link is dropped, and
        // so is the one of unknown type, which means that b is not loaded through it.
        QTest::newRow("self-link and unknown type") << "odd" << QStringList{"root", "a"} << 1 << QStringList{} << false;
        // Both a and c lead to x, whose read fails. Its id is listed once and its two relations
        // are left out, leaving root to a and root to c. A failed neighbour alone does not mark
        // the walk as truncated.
        QTest::newRow("failed neighbour reached twice") << "twice" << QStringList{"root", "a", "c"} << 2 << QStringList{"x"} << false;
    }
    void walksWithinItsBounds()
    {
        QFETCH(QString, shape);
        auto repo = std::make_shared<MemoryRepository>();
        // All five assets exist in every shape, so those that a shape leaves unlinked must stay
        // out of the result.
        for (const char *id : {"root", "a", "b", "c", "x"})
            repo->add(QLatin1String(id));
        if (shape == QLatin1String("failing root")) {
            repo->failingAssetReads.insert(QStringLiteral("root"));
        } else if (shape == QLatin1String("missing root")) {
            repo->assets.remove(QStringLiteral("root"));
        } else if (shape == QLatin1String("chain")) {
            repo->link("1", "root", "a");
            repo->link("2", "a", "b");
        } else if (shape == QLatin1String("triangle")) {
            repo->link("1", "root", "a");
            repo->link("2", "root", "b");
            repo->link("3", "a", "b", QStringLiteral("related"));
        } else if (shape == QLatin1String("odd")) {
            repo->link("1", "root", "root");
            repo->link("2", "root", "b", QStringLiteral("mystery"));
            repo->link("3", "root", "a", QStringLiteral("derivation"));
        } else if (shape == QLatin1String("twice")) {
            repo->link("1", "root", "a");
            repo->link("2", "root", "c");
            repo->link("3", "a", "x");
            repo->link("4", "c", "x");
            repo->failingAssetReads.insert(QStringLiteral("x"));
        }
        const AssetGraphProjection projection = walk(repo, QStringLiteral("root"));
        // Compares with the current row's column, order included: the root comes first, then its
        // neighbours.
        QTEST(idsOf(projection.assets), "assets");
        QTEST(int(projection.relations.size()), "relations");
        QTEST(projection.unavailableAssetIds, "unavailable");
        QTEST(projection.truncated, "truncated");
        // The failure is remembered: coming to x again through c must not read it a second time.
        if (shape == QLatin1String("twice"))
            QCOMPARE(repo->assetReads.count(QStringLiteral("x")), 1);
    }

    // 121 direct neighbours: the root and the first 119 in relation-id order are held, the last
    // two relations are skipped and the walk says it is bounded.
    void keepsAtMostOneHundredTwentyAssets()
    {
        auto repo = std::make_shared<MemoryRepository>();
        repo->add(QStringLiteral("root"));
        for (int i = 0; i < 121; ++i) {
            // Three digits with leading zeros make text order agree with number order. Without the
            // padding "r10" would sort before "r2", and the first 119 relations would not be n000
            // to n118.
            const QString id = QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'));
            repo->add(id);
            repo->link(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("root"), id, QStringLiteral("related"));
        }
        // Listed in reverse, so only the walk's own sort puts them in id order.
        std::reverse(repo->links.begin(), repo->links.end());
        const AssetGraphProjection projection = walk(repo, QStringLiteral("root"));
        QCOMPARE(projection.assets.size(), 120);
        // Index 0 is the root, so the neighbours begin at index 1 and n118 is the 120th asset.
        QCOMPARE(projection.assets.at(1).id, QStringLiteral("n000"));
        QCOMPARE(projection.assets.last().id, QStringLiteral("n118"));
        QCOMPARE(projection.relations.size(), 119);
        QCOMPARE(projection.relations.first().id, QStringLiteral("r000"));
        QVERIFY(projection.truncated);
    }

    void aSecondEditIsRefused()
    {
        auto repo = std::make_shared<MemoryRepository>();
        repo->add(QStringLiteral("root"));
        repo->add(QStringLiteral("a"));
        auto controller = AssetGraphController::make(repo);
        quonta::waitFor(controller->explore(QStringLiteral("root")));
        int succeeded = 0;
        // The task is kept rather than awaited, so the edit is still waiting in attach() when the
        // second one is tried.
        auto first = controller->mutate([repo] { return repo->attach(QStringLiteral("root"), QStringLiteral("a"), QStringLiteral("child"), QStringLiteral("version")); },
                                        [&succeeded] { ++succeeded; });
        QVERIFY(controller->mutating());
        // The refused edit answers false without running its action or its success callback, which
        // is why attaches holds a single entry and succeeded stops at 1 below.
        const bool second = quonta::waitFor(controller->mutate([repo] { return repo->attach(QStringLiteral("a"), QStringLiteral("root"), QStringLiteral("child"), QStringLiteral("version")); },
                                                               [&succeeded] { ++succeeded; }));
        QVERIFY(!second);
        QVERIFY(quonta::waitFor(std::move(first)));
        QCOMPARE(repo->attaches, QStringList{"root>a"});
        QCOMPARE(succeeded, 1);
        // The edit reloaded the graph before it let go.
        QVERIFY(!controller->mutating());
        QCOMPARE(controller->projection().relations.size(), 1);
    }

    // A walk overtaken by a newer one stops after its request in flight; its result never shows.
    void aNewerWalkWins()
    {
        auto repo = std::make_shared<MemoryRepository>();
        for (const char *id : {"root", "a", "b", "other"})
            repo->add(QLatin1String(id));
        repo->link("1", "root", "a");
        repo->link("2", "root", "b");
        // Must be set before the walks start. With no wait in the reads, the first walk could be
        // finished before the second one begins.
        repo->slow = true;
        auto controller = AssetGraphController::make(repo);
        QStringList shown;
        // Records the asset ids only when the controller is not loading, so the list holds
        // finished results and skips the announcements made on the way.
        controller->setListener([&] {
            if (!controller->loading())
                shown.append(idsOf(controller->projection().assets).join(u','));
        });
        auto first = controller->explore(QStringLiteral("root"));
        auto second = controller->explore(QStringLiteral("other"));
        quonta::waitFor(std::move(second));
        // The overtaken walk is awaited as well, so the checks below run after it has ended and
        // would catch a late result or a read of a.
        quonta::waitFor(std::move(first));
        QCOMPARE(shown, QStringList{"other"});
        QCOMPARE(repo->assetReads.count(QStringLiteral("a")), 0);
    }

    // Disposed during an attach: the request goes, nothing is published, no listener is called.
    void disposalDuringAnAttachPublishesNothing()
    {
        auto repo = std::make_shared<MemoryRepository>();
        repo->add(QStringLiteral("root"));
        repo->add(QStringLiteral("a"));
        auto controller = AssetGraphController::make(repo);
        quonta::waitFor(controller->explore(QStringLiteral("root")));
        int heard = 0, succeeded = 0;
        controller->setListener([&heard] { ++heard; });
        auto attaching = controller->mutate([repo] { return repo->attach(QStringLiteral("root"), QStringLiteral("a"), QStringLiteral("child"), QStringLiteral("version")); },
                                            [&succeeded] { ++succeeded; });
        // Starting the edit may already have called the listener, so the count restarts here and
        // covers only what happens from the disposal on.
        heard = 0;
        controller->dispose();
        QVERIFY(!quonta::waitFor(std::move(attaching)));
        QCOMPARE(repo->attaches, QStringList{"root>a"});
        QCOMPARE(heard, 0);
        QCOMPARE(succeeded, 0);
        // The projection is still the one from before the edit, with the root alone, since the
        // reload that would follow an attach is not shown.
        QCOMPARE(controller->projection().relations.size(), 0);
    }

    void aFailedOpenSetsTheError()
    {
        auto repo = std::make_shared<MemoryRepository>();
        repo->add(QStringLiteral("root"));
        auto controller = AssetGraphController::make(repo);
        quonta::waitFor(controller->explore(QStringLiteral("root")));
        bool opened = false;
        // No asset has the id "gone", so the read gives no value: the callback is not run and the
        // error is set instead.
        quonta::waitFor(controller->openMedia(QStringLiteral("gone"), [&opened](Asset) -> QCoro::Task<void> {
            opened = true;
            co_return;
        }));
        QVERIFY(!opened);
        QCOMPARE(controller->error(), std::optional<QString>(QStringLiteral("Asset is unavailable")));
        QVERIFY(!controller->loading());
        // The next walk clears it.
        quonta::waitFor(controller->explore(QStringLiteral("root")));
        QVERIFY(!controller->error());
    }

    // The expected points put columns 260 apart and rows 150 apart: id7 is at 90 + 7 * 260 = 1910,
    // and id8 starts the second row at 90 + 150 = 240.
    void placesBoxesInEightColumnsAndKeepsTheirSlots()
    {
        GraphGeometry::GraphSlots placed;
        QStringList ids;
        for (int i = 0; i < 9; ++i)
            ids.append(QStringLiteral("id%1").arg(i));
        placed.place(ids);
        QCOMPARE(*placed.position(QStringLiteral("id0")), QPointF(90, 90));
        QCOMPARE(*placed.position(QStringLiteral("id7")), QPointF(1910, 90));
        QCOMPARE(*placed.position(QStringLiteral("id8")), QPointF(90, 240));
        // A reload without id3 and with a new id: the others stay, the new one takes the next slot.
        ids.removeAt(3);
        ids.append(QStringLiteral("aaa"));
        placed.place(ids);
        QCOMPARE(*placed.position(QStringLiteral("id4")), GraphGeometry::slot(4));
        // Although "aaa" sorts before the other ids and slot 3 has been vacated, it gets slot 9,
        // the one after the nine already handed out. Reusing or re-sorting slots would move boxes
        // between reloads.
        QCOMPARE(*placed.position(QStringLiteral("aaa")), GraphGeometry::slot(9));
    }

    void fitsOneBox_data()
    {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<double>("scale");
        QTest::newRow("capped at 1.2") << QSizeF(600, 400) << 1.2;
        // The height is the same as in the row above, so it is the width of 150 alone that brings
        // the scale from 1.2 down to 0.5.
        QTest::newRow("narrow") << QSizeF(150, 400) << 0.5;
        QTest::newRow("floor") << QSizeF(10, 10) << 0.12;
    }
    void fitsOneBox()
    {
        QFETCH(QSizeF, viewport);
        QFETCH(double, scale);
        QCOMPARE(*GraphGeometry::fitScale(viewport, {GraphGeometry::slot(0)}), scale);
        // With no boxes, or a viewport without width, there is nothing to fit and the result is
        // empty, so callers must check it before using the scale.
        QVERIFY(!GraphGeometry::fitScale(viewport, {}));
        QVERIFY(!GraphGeometry::fitScale(QSizeF(0, 400), {GraphGeometry::slot(0)}));
    }

    void drawsLinesBetweenTheBoxes()
    {
        // Two boxes side by side: centres 260 apart, the line 58 in from each.
        const auto peer = *GraphGeometry::edgeStrokes(QPointF(90, 90), QPointF(350, 90), QStringLiteral("related"));
        // Positions are top left corners: a box at (90, 90) has its centre at (180, 126), so it is
        // 180 by 72. The line runs from x = 238 to x = 382, which makes it 144 long.
        QCOMPARE(peer.line, QLineF(QPointF(180 + 58, 126), QPointF(440 - 58, 126)));
        QCOMPARE(peer.strokes.size(), 1); // no arrowhead
        const auto child = *GraphGeometry::edgeStrokes(QPointF(90, 90), QPointF(350, 90), QStringLiteral("child"));
        // The line itself comes first, then the two strokes of the arrowhead.
        QCOMPARE(child.strokes.size(), 3);
        // The arrowhead's strokes leave the end backwards at ±0.5 rad.
        const QLineF head = child.strokes.at(1);
        QCOMPARE(head.p1(), child.line.p2());
        QVERIFY(std::abs(head.length() - 10) < 1e-9);
        QVERIFY(std::abs(head.p2().x() - (child.line.p2().x() - 10 * std::cos(0.5))) < 1e-9);
        // The outer absolute value accepts the stroke on either side of the line, so the order of
        // the two arrowhead strokes is left open.
        QVERIFY(std::abs(std::abs(head.p2().y() - 126) - 10 * std::sin(0.5)) < 1e-9);
        // A derivation is dashed: over a line 30 long, dashes at 0, 14 and 28, the last cut at the end.
        const QList<QLineF> dashes = GraphGeometry::dashedLine(QPointF(0, 0), QPointF(30, 0));
        // Each dash is 9 long with a gap of 5, so they start every 14. The third would reach 37
        // and is cut at 30.
        QCOMPARE(dashes, (QList<QLineF>{QLineF(0, 0, 9, 0), QLineF(14, 0, 23, 0), QLineF(28, 0, 30, 0)}));
        QVERIFY(GraphGeometry::dashedLine(QPointF(0, 0), QPointF(0.5, 0)).isEmpty());
        // Boxes half a unit apart give no direction to draw in, so there is no edge at all rather
        // than one of zero length.
        QVERIFY(!GraphGeometry::edgeStrokes(QPointF(90, 90), QPointF(90.5, 90), QStringLiteral("child")));
        const auto derived = *GraphGeometry::edgeStrokes(QPointF(90, 90), QPointF(350, 90), QStringLiteral("derivation"));
        QCOMPARE(derived.style, GraphGeometry::EdgeStyle::derivation);
        QCOMPARE(derived.strokes.size(), int(GraphGeometry::dashedLine(derived.line.p1(), derived.line.p2()).size()) + 2);
    }
};

// Runs without a window system, but still with an application object, whose event loop the timers
// and waitFor() depend on.
QTEST_GUILESS_MAIN(GraphLogicTest)
#include "graph_logic_test.moc"
