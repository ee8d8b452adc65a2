// The explorer's kinds, views and ranking, its labels and summaries, the window's sizes and
// layouts, the directional focus, and the controller's paging, history and staleness on an
// in-memory repository.
#include "bridge/wait_for.h"
#include "core/services/loopback_transfer.h"
#include "features/asset_explorer/logic/explorer_controller.h"
#include "localization/app_localizations.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {

// Tests the explorer's logic without an engine or a window. The pure functions are fed
// relationships built by rel(), mostly seen from an asset "a", and their answers are compared with
// fixed values. The controller is driven through MemoryRepository, whose public sets and flags
// decide which reads succeed, come back empty, throw or take time; hub() fills one with an anchor
// and its children. Controller calls are coroutines, so a test waits for each with waitFor before
// looking at the state, except where it overlaps them on purpose.
ExplorerRelationship rel(const QString &id, const QString &source, const QString &target, const QString &type, bool primary = false,
                         std::optional<QString> role = std::nullopt)
{
    ExplorerRelationship r;
    r.id = id;
    r.sourceAssetId = source;
    r.targetAssetId = target;
    r.relationshipType = type;
    r.isPrimary = primary;
    r.role = std::move(role);
    return r;
}

QStringList idsOf(const QList<ExplorerNeighbor> &neighbors)
{
    QStringList ids;
    for (const ExplorerNeighbor &n : neighbors)
        ids.append(n.assetId);
    return ids;
}

class MemoryRepository : public ExplorerRepository {
public:
    QHash<QString, Asset> assets;
    QList<ExplorerRelationship> links;
    // Ids whose asset() read throws, as a refused request would; relationships() takes no notice
    // of this set.
    QSet<QString> failing;
    QSet<QString> trashed;
    QStringList reads;
    // Makes both reads suspend for 2 ms. Without it they finish without giving way, and two
    // selections could not overlap.
    bool slow = false;

    void add(const QString &id) { assets.insert(id, Asset{}.withId(id).withFilename(id + QStringLiteral(".png"))); }

    // The id is taken by value because the coroutine may suspend and still need it after the
    // caller's string is gone.
    QCoro::Task<std::optional<Asset>> asset(QString assetId) override
    {
        reads.append(assetId);
        if (slow) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await turn;
        }
        // Checked before the lookup, so an id in failing throws even when it is also absent or
        // trashed: an error wins over a missing asset.
        if (failing.contains(assetId))
            throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("Explorer read failed (500)"));
        if (!assets.contains(assetId) || trashed.contains(assetId))
            co_return std::nullopt;
        co_return assets.value(assetId);
    }
    // Returns the links in the order they were added, incoming and outgoing mixed. A link from an
    // asset to itself comes once, and an unknown id gives an empty list, not a failure.
    QCoro::Task<QList<ExplorerRelationship>> relationships(QString assetId) override
    {
        if (slow) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await turn;
        }
        QList<ExplorerRelationship> out;
        for (const ExplorerRelationship &r : std::as_const(links))
            if (r.sourceAssetId == assetId || r.targetAssetId == assetId)
                out.append(r);
        co_return out;
    }
    void close() override {}
};

// An anchor "a" with `n` children "c000"….
std::shared_ptr<MemoryRepository> hub(int n)
{
    auto repo = std::make_shared<MemoryRepository>();
    repo->add(QStringLiteral("a"));
    for (int i = 0; i < n; ++i) {
        // Padded to three digits, so 7 becomes "c007" and the ids sort in the order they were
        // added.
        const QString id = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
        repo->add(id);
        repo->links.append(rel(QStringLiteral("r") + id, QStringLiteral("a"), id, QStringLiteral("child")));
    }
    return repo;
}

} // namespace

// The slots share no state: each builds its own data and can be run alone.
class ExplorerLogicTest : public QObject {
    Q_OBJECT

private slots:
    void kindsFromTheAnchor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<QString>("kind");
        QTest::newRow("child") << "child" << true << false << "ExplorerRelationKind.child";
        QTest::newRow("parent") << "child" << false << false << "ExplorerRelationKind.parent";
        QTest::newRow("primary parent") << "child" << false << true << "ExplorerRelationKind.primaryParent";
        QTest::newRow("derived output") << "derivation" << true << false << "ExplorerRelationKind.derivationOutput";
        QTest::newRow("derivation source") << "derivation" << false << false << "ExplorerRelationKind.derivationSource";
        QTest::newRow("peer either way") << "related" << false << false << "ExplorerRelationKind.related";
        // The empty text stands for no kind at all.
        QTest::newRow("unknown type") << "mystery" << true << false << "";
    }
    void kindsFromTheAnchor()
    {
        QFETCH(QString, type);
        QFETCH(bool, fromSource);
        QFETCH(bool, primary);
        QFETCH(QString, kind);
        // The anchor is "a" in both cases; the flag only decides which end of the link it takes.
        const ExplorerRelationship r = fromSource ? rel("1", "a", "b", type, primary) : rel("1", "b", "a", type, primary);
        const auto got = r.kindFor(QStringLiteral("a"));
        QCOMPARE(got ? textForm(*got) : QString(), kind);
        // A link from the anchor to itself has no kind, whatever its type, and neither has a link
        // seen from an asset at neither end.
        QVERIFY(!rel("2", "a", "a", type).kindFor(QStringLiteral("a")));
        QVERIFY(!r.kindFor(QStringLiteral("z")));
    }

    void viewsRankTheirNeighbours()
    {
        const QList<ExplorerRelationship> all{
            rel("1", "a", "child1", "child"),
            rel("2", "peer", "a", "related"),
            rel("3", "both", "a", "child"),     // a parent of the anchor …
            rel("4", "a", "both", "child"),     // … and a child of it
            rel("5", "main", "a", "child", true),
            rel("6", "a", "out", "derivation"),
            rel("7", "src", "a", "derivation"),
            rel("8", "a", "a", "related"),
            rel("9", "a", "odd", "mystery"),
        };
        // Links 1, 4 and 6 leave the anchor as child or derivation. Link 3 makes "both" a parent
        // as well, which does not keep it out of this view. The self link 8 and the unknown type 9
        // appear in no view.
        QCOMPARE(idsOf(explorerNeighbors("a", ExplorerView::children, all)), (QStringList{"child1", "both", "out"}));
        QCOMPARE(idsOf(explorerNeighbors("a", ExplorerView::related, all)), QStringList{"peer"});
        // Primary parent first, then the other parent (also a child), the derivation source, the
        // children and outputs in the order met.
        const QList<ExplorerNeighbor> family = explorerNeighbors("a", ExplorerView::family, all);
        QCOMPARE(idsOf(family), (QStringList{"main", "both", "src", "child1", "out"}));
        // "both" is listed once and carries links 3 and 4. Its place comes from the better ranked
        // of the two, the parent, which is why it stands before "src".
        QCOMPARE(family.at(1).relationships.size(), 2);
    }

    void readsRelationshipsStrictly()
    {
        const auto object = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
        // The is_primary value here is the text "true", not a JSON boolean, and must not count as
        // true. A null role reads as no role.
        const ExplorerRelationship r = ExplorerRelationship::fromJson(
            object("{\"id\":\"1\",\"source_asset_id\":\"a\",\"target_asset_id\":\"b\",\"relationship_type\":\"child\",\"is_primary\":\"true\",\"role\":null}"));
        QVERIFY(!r.isPrimary);
        QVERIFY(!r.role);
        try {
            // An empty id is refused just like an absent one, and the message names the JSON key.
            ExplorerRelationship::fromJson(object("{\"id\":\"1\",\"source_asset_id\":\"\",\"target_asset_id\":\"b\",\"relationship_type\":\"child\"}"));
            QFAIL("an empty source was read");
        } catch (const LoopbackFailure &e) {
            QCOMPARE(e.message(), QStringLiteral("Missing relationship source_asset_id"));
        }
    }

    void labelsAndSummaries()
    {
        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        // The role's label comes first, then the kind seen from the anchor, "a" being the source.
        QCOMPARE(explorerRelationLabel(rel("1", "a", "b", "child", false, QStringLiteral("version")), "a", en), QStringLiteral("Version · Child"));
        QCOMPARE(explorerRelationLabel(rel("1", "b", "a", "child", true), "a", fr), QStringLiteral("Parent principal"));
        // The role "mine" leaves no trace in the label, while an unknown relationship type, below,
        // is shown as it stands.
        QCOMPARE(explorerRelationLabel(rel("1", "a", "b", "related", false, QStringLiteral("mine")), "a", en), QStringLiteral("Explicit link"));
        QCOMPARE(explorerRelationLabel(rel("1", "a", "b", "mystery"), "a", en), QStringLiteral("mystery"));
        Asset video = Asset{}.withMimeType(QStringLiteral("video/mp4")).withWidth(1920).withHeight(1080).withDuration(12.6);
        // The duration is rounded: 12.6 s shows as 13 s.
        QCOMPARE(explorerMediaSummary(video), QStringLiteral("video/mp4 · 1920×1080 · 13 s"));
        // With the height gone the width is dropped too, since half a size says nothing; the
        // absent duration adds no part.
        QCOMPARE(explorerMediaSummary(video.withHeight(std::nullopt).withDuration(std::nullopt)), QStringLiteral("video/mp4"));
        // The first entry's url has no host, so the search moves on to the second, whose url wins
        // over its download_url.
        QCOMPARE(explorerSourceSummary(QStringLiteral("[{\"url\":\"nowhere\"},{\"url\":\"https://example.org/a\",\"download_url\":\"x\"}]")),
                 std::optional<QString>(QStringLiteral("example.org")));
        // Within one entry, download_url is used when url does not serve.
        QCOMPARE(explorerSourceSummary(QStringLiteral("[{\"url\":\"no scheme\",\"download_url\":\"https://cdn.example.net/f\"}]")),
                 std::optional<QString>(QStringLiteral("cdn.example.net")));
        // An address with a scheme but no host is shown whole, with the spaces around it trimmed.
        QCOMPARE(explorerSourceSummary(QStringLiteral("[{\"url\":\" mailto:me \"}]")), std::optional<QString>(QStringLiteral("mailto:me")));
        QVERIFY(!explorerSourceSummary(QStringLiteral("not json")));
        // Valid JSON that is not a list gives no summary either.
        QVERIFY(!explorerSourceSummary(QStringLiteral("{}")));
        // A title of spaces only counts as no title, so the file name is used.
        QCOMPARE(explorerAnchorName(Asset{}.withFilename(QStringLiteral("f.png")).withTitle(QStringLiteral("  "))), QStringLiteral("f.png"));
    }

    void windowSizesAndLayouts()
    {
        // A large window is capped at 1180 × 820. At 800 × 600 the surface is 768 × 540, leaving
        // 32 and 60 free, and with the flag set it takes the whole window.
        QCOMPARE(explorerSurfaceSize(QSizeF(1920, 1080), false), QSizeF(1180, 820));
        QCOMPARE(explorerSurfaceSize(QSizeF(800, 600), false), QSizeF(768, 540));
        QCOMPARE(explorerSurfaceSize(QSizeF(800, 600), true), QSizeF(800, 600));
        using K = ExplorerBodyLayout::Kind;
        // The sizes sit on either side of each limit. Width 760 is the first to give a row; in a
        // column the anchor gets 240 from height 560 on and 190 below it.
        QCOMPARE(int(explorerBodyLayout(QSizeF(759, 600)).kind), int(K::column));
        QCOMPARE(explorerBodyLayout(QSizeF(759, 600)).anchorExtent, 240.0);
        QCOMPARE(explorerBodyLayout(QSizeF(759, 559)).anchorExtent, 190.0);
        QCOMPARE(explorerBodyLayout(QSizeF(759, 560)).anchorExtent, 240.0);
        QCOMPARE(int(explorerBodyLayout(QSizeF(760, 600)).kind), int(K::row));
        QCOMPARE(explorerBodyLayout(QSizeF(760, 600)).anchorExtent, 310.0);
        QVERIFY(!explorerBodyLayout(QSizeF(760, 600)).compact);
        // Below a height of 320 the body scrolls, even at a width that would otherwise give a row.
        QCOMPARE(int(explorerBodyLayout(QSizeF(760, 319)).kind), int(K::scrolling));
        QCOMPARE(int(explorerBodyLayout(QSizeF(760, 320)).kind), int(K::row));
        QVERIFY(explorerBodyLayout(QSizeF(759, 319)).compact);
        QCOMPARE(explorerGridColumns(1100, 10), 4);
        QCOMPARE(explorerGridColumns(600, 10), 2);
        QCOMPARE(explorerGridColumns(200, 10), 1);
        // There are never more columns than neighbours: 1100 has room for four, but two items take
        // two.
        QCOMPARE(explorerGridColumns(1100, 2), 2);
    }

    // A grid of 3 × 3 rectangles: each arrow finds the neighbour on its side, none past an edge.
    void directionalFocusOverAGrid()
    {
        QList<QRectF> cells;
        // Filled row by row, so a cell's index is row × 3 + column and the middle one is 4. Its
        // neighbours are 3 and 5 on the sides, 1 above and 7 below.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                cells.append(QRectF(column * 110, row * 60, 100, 50));
        const QRectF middle = cells.at(4);
        QCOMPARE(nearestInDirection(middle, cells, FocusDirection::left), 3);
        QCOMPARE(nearestInDirection(middle, cells, FocusDirection::right), 5);
        QCOMPARE(nearestInDirection(middle, cells, FocusDirection::up), 1);
        QCOMPARE(nearestInDirection(middle, cells, FocusDirection::down), 7);
        // The starting cell is itself in the list and must not be found; with nothing further on
        // that side the answer is -1.
        QCOMPARE(nearestInDirection(cells.at(0), cells, FocusDirection::left), -1);
        QCOMPARE(nearestInDirection(cells.at(8), cells, FocusDirection::down), -1);
    }

    void pagesInTwentyFours()
    {
        auto repo = hub(30);
        auto controller = ExplorerController::make(repo);
        // Selecting reads the anchor, its neighbours and the first page, so 24 of the 30 are there
        // before loadMore() fetches the last six.
        quonta::waitFor(controller->select(QStringLiteral("a")));
        QCOMPARE(controller->results().size(), 24);
        QCOMPARE(controller->loadedCount(), 24);
        quonta::waitFor(controller->loadMore());
        QCOMPARE(controller->results().size(), 30);
        // Another anchor of 24: no second page.
        auto exact = ExplorerController::make(hub(24));
        quonta::waitFor(exact->select(QStringLiteral("a")));
        // Both are 24: the loaded count has reached the neighbours, which is how the end of the
        // list shows.
        QCOMPARE(exact->loadedCount(), int(exact->neighbors().size()));
        // 121 neighbours: 120 kept.
        auto many = ExplorerController::make(hub(121));
        quonta::waitFor(many->select(QStringLiteral("a")));
        QVERIFY(many->isTruncated());
        // The limit of 120 is five full pages of 24; the 121st neighbour is dropped and
        // isTruncated() tells of it.
        QCOMPARE(many->neighbors().size(), 120);
    }

    void skipsMissingAndFailsAWholePage()
    {
        auto repo = hub(30);
        // Only the asset goes; its link stays, so c003 is still a neighbour and takes a place in
        // the page.
        repo->assets.remove(QStringLiteral("c003"));
        repo->trashed.insert(QStringLiteral("c004"));
        auto controller = ExplorerController::make(repo);
        quonta::waitFor(controller->select(QStringLiteral("a")));
        QCOMPARE(controller->results().size(), 22);
        // The count follows the neighbours tried, not the results shown: 24 tried less two missing
        // gives 22 results. The next page starts from this count, so missing assets are not asked
        // for again.
        QCOMPARE(controller->loadedCount(), 24);
        // One failing read in the next page adds nothing from it, even from batches that read.
        repo->failing.insert(QStringLiteral("c029"));
        quonta::waitFor(controller->loadMore());
        // The second page is c024 to c029. The last one fails, so the five good reads are thrown
        // away and the count stays at 24, which lets the same page be tried again.
        QCOMPARE(controller->results().size(), 22);
        QCOMPARE(controller->loadedCount(), 24);
        QCOMPARE(controller->pageError(), std::optional<QString>(QStringLiteral("Explorer read failed (500)")));
        repo->failing.clear();
        quonta::waitFor(controller->loadMore());
        // The retry adds all six, 22 + 6 = 28, and clears the error.
        QCOMPARE(controller->results().size(), 28);
        QVERIFY(!controller->pageError());
    }

    void followsAndGoesBack()
    {
        auto repo = std::make_shared<MemoryRepository>();
        for (const char *id : {"A", "B", "C"})
            repo->add(QLatin1String(id));
        auto controller = ExplorerController::make(repo);
        quonta::waitFor(controller->select(QStringLiteral("A")));
        // Following the asset that is already the anchor is no step and leaves nothing to go back
        // to.
        quonta::waitFor(controller->follow(QStringLiteral("A")));
        QVERIFY(!controller->canGoBack());
        quonta::waitFor(controller->follow(QStringLiteral("B")));
        quonta::waitFor(controller->follow(QStringLiteral("C")));
        // Changing the view is not a step in the history: the two calls of goBack() below lead to
        // B and then A.
        quonta::waitFor(controller->changeView(ExplorerView::family));
        QVERIFY(controller->canGoBack());
        quonta::waitFor(controller->goBack());
        QCOMPARE(controller->anchorId(), std::optional<QString>(QStringLiteral("B")));
        quonta::waitFor(controller->goBack());
        QCOMPARE(controller->anchorId(), std::optional<QString>(QStringLiteral("A")));
        QVERIFY(!controller->canGoBack());
        // Going back restores the anchor but not the view, which stays as last chosen.
        QCOMPARE(controller->selectedView(), ExplorerView::family);
        // Opening on another asset empties the history.
        quonta::waitFor(controller->follow(QStringLiteral("B")));
        quonta::waitFor(controller->select(QStringLiteral("C")));
        QVERIFY(!controller->canGoBack());
        // A missing anchor fails the selection.
        quonta::waitFor(controller->select(QStringLiteral("gone")));
        QCOMPARE(controller->error(), std::optional<QString>(QStringLiteral("Anchor is no longer available")));
        QVERIFY(!controller->anchor());
    }

    // A selection overtaken by a newer one, and reads after disposal, change nothing.
    void aStaleSelectionIsDropped()
    {
        auto repo = hub(3);
        repo->add(QStringLiteral("b"));
        repo->slow = true;
        auto controller = ExplorerController::make(repo);
        int heard = 0;
        controller->setListener([&heard] { ++heard; });
        // Neither call is waited for yet. The slow repository holds the first in its read while
        // the second starts, so "b" is the newer selection when both go on.
        auto first = controller->select(QStringLiteral("a"));
        auto second = controller->select(QStringLiteral("b"));
        quonta::waitFor(std::move(second));
        // The overtaken task still has to run to its end; what it read must not replace "b".
        quonta::waitFor(std::move(first));
        QCOMPARE(controller->anchorId(), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(controller->anchor()->id, QStringLiteral("b"));
        // "b" has no links, so a result here could only have come from the selection of "a".
        QVERIFY(controller->results().isEmpty());
        auto late = controller->select(QStringLiteral("a"));
        // Reset after the call, since starting a selection may already notify. From here on, a
        // call of the listener would come from disposal or from the late read.
        heard = 0;
        controller->dispose();
        quonta::waitFor(std::move(late));
        QCOMPARE(heard, 0);
        QVERIFY(!controller->anchor());
    }
};

// No window is needed, but the application object is: the slow repository's timers run on its
// event loop.
QTEST_GUILESS_MAIN(ExplorerLogicTest)
#include "explorer_logic_test.moc"
