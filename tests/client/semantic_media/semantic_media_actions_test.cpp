// The providers and actions over a scripted call set: what each action invalidates (and that a
// delete answered false or a failed call invalidates nothing), and the repository's composites.
#include "core/providers/app_scope.h"
#include "features/semantic_media/logic/semantic_media_providers.h"

#include "bridge/wait_for.h"
#include "core/utils/app_exception.h"

#include <QTest>

namespace {

// Only the id is set; that is enough here, since the checks tell assets apart by id alone.
Asset asset(const QString &id)
{
    Asset a;
    a.id = id;
    return a;
}

// The kind held in ref, spatial or temporal, is what decides whether the repository counts the
// backing as a region.
DerivedAssetBacking backing(const QString &id, DerivedSelectionReference ref)
{
    DerivedAssetBacking b;
    b.id = id;
    b.selection = std::move(ref);
    return b;
}

// What the script was asked, in order, and what it answers.
struct Script {
    // Grows until a test clears it, so a test clears it just before the steps whose calls it wants
    // to compare. Three calls leave no entry: getDerivedAssetBacking, getSpatialSelection and
    // promoteSelectionToAsset.
    QStringList asked;
    // One answer shared by the four delete calls; false stands for a delete that found nothing to
    // remove, not for an error.
    bool deletes = true;
    // Read through check() by create, update and promote only; deletes, assign and prefer ignore
    // it.
    bool failWrites = false;
    QList<DerivedAssetBacking> backings;
    // Ids for which getAssetById answers nullopt; any other id gets a freshly made asset.
    QSet<QString> vanished;
    // Answered whatever id is asked for; left empty, it plays a region without a backing.
    std::optional<DerivedAssetBacking> regionBacking;
    std::optional<SpatialSelection> regionSelection;
    std::optional<NewScopedTagAssignment> lastAssignment;
    std::optional<api::SetPreferredSyncLandmarkArgs> lastPreferred;
    std::optional<api::PromoteSelectionToAssetArgs> lastPromote;

    // Called after the call has been recorded, so a write that throws still leaves its trace.
    void check()
    {
        if (failWrites)
            throw AppException(QStringLiteral("Engine said no"));
    }

    // The lambdas capture this, so the Script must stay where it is and outlive each repository
    // that still calls through the set. No body awaits anything and a QCoro task starts at once,
    // so the entry is in asked by the time the call returns.
    SemanticMediaCalls calls()
    {
        SemanticMediaCalls c;
        c.listTemporalEventAggregatesForAsset = [this](QString id) -> QCoro::Task<QList<TemporalEventAggregate>> {
            asked << "events " + id;
            co_return {};
        };
        c.listSpatialSelectionsForAsset = [this](QString id) -> QCoro::Task<QList<SpatialSelection>> {
            asked << "spatial " + id;
            co_return {};
        };
        c.listScopedTagAssignmentsForScope = [this](SemanticScopeRef s) -> QCoro::Task<QList<ScopedTagAssignment>> {
            asked << "scoped " + s.toString();
            co_return {};
        };
        c.listTemporalSignalSamples = [this](TemporalSignalSampleWindow w) -> QCoro::Task<QList<TemporalSignalSample>> {
            // Only the signal and the end of the window are recorded: a window of "s" from 0 to 10
            // gives "samples s 10".
            asked << QStringLiteral("samples %1 %2").arg(w.signalId).arg(w.endUs);
            co_return {};
        };
        c.createTemporalEventBundle = [this](NewTemporalEventBundle) -> QCoro::Task<TemporalEventAggregate> {
            asked << "create";
            check();
            co_return {};
        };
        c.updateTemporalEvent = [this](TemporalEventUpdate) -> QCoro::Task<TemporalEvent> {
            asked << "update";
            check();
            co_return {};
        };
        c.deleteTemporalEvent = [this](QString) -> QCoro::Task<bool> {
            asked << "delete event";
            co_return deletes;
        };
        c.deleteTemporalLandmark = [this](QString) -> QCoro::Task<bool> {
            asked << "delete landmark";
            co_return deletes;
        };
        c.deleteSpatialSelection = [this](QString) -> QCoro::Task<bool> {
            asked << "delete selection";
            co_return deletes;
        };
        c.deleteScopedTagAssignment = [this](QString) -> QCoro::Task<bool> {
            asked << "delete assignment";
            co_return deletes;
        };
        c.createScopedTagAssignment = [this](NewScopedTagAssignment a) -> QCoro::Task<ScopedTagAssignment> {
            asked << "assign";
            lastAssignment = a;
            co_return {};
        };
        c.setPreferredSyncLandmark = [this](api::SetPreferredSyncLandmarkArgs a) -> QCoro::Task<TemporalEvent> {
            asked << "prefer";
            lastPreferred = a;
            co_return {};
        };
        c.listDerivedAssetBackingsForSource = [this](QString id) -> QCoro::Task<QList<DerivedAssetBacking>> {
            asked << "backings " + id;
            co_return backings;
        };
        c.getAssetById = [this](QString id) -> QCoro::Task<std::optional<Asset>> {
            asked << "asset " + id;
            // The second branch names std::optional<Asset> because nullopt and a plain Asset have
            // no common type for the conditional.
            co_return vanished.contains(id) ? std::nullopt : std::optional<Asset>(asset(id));
        };
        c.getDerivedAssetBacking = [this](QString) -> QCoro::Task<std::optional<DerivedAssetBacking>> { co_return regionBacking; };
        c.getSpatialSelection = [this](QString) -> QCoro::Task<std::optional<SpatialSelection>> { co_return regionSelection; };
        c.promoteSelectionToAsset = [this](api::PromoteSelectionToAssetArgs a) -> QCoro::Task<QString> {
            // Stored before check(), so a promotion that fails leaves its arguments here too.
            lastPromote = a;
            check();
            co_return QStringLiteral("clip-asset");
        };
        return c;
    }
};

// Gives the text of the exception, or an empty string when the task succeeds, so an unexpected
// success fails the comparison with a message. The task is taken by value because it is moved into
// waitFor.
QString failureOf(QCoro::Task<SpatialSelection> task)
{
    try {
        quonta::waitFor(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// Each test builds its own Fixture, loads members so that they hold a value, clears the log, runs
// an action and loads again. A member that is still valid answers without a call, so a read logged
// after an action shows that the action invalidated that member.
class SemanticMediaActionsTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before scope so that it is destroyed after it: the repository's callbacks point
        // into this object.
        Script script;
        AppScope scope;
        // Counts calls of the refreshAssets callback, which captures the fixture's address; the
        // fixture must therefore not be copied or moved.
        int refreshes = 0;
        SemanticMediaScope *media = nullptr;
        Fixture()
        {
            media = new SemanticMediaScope(scope, SemanticMediaRepository(script.calls()),
                                           {.refreshAssets = [this] { ++refreshes; }}, scope.library());
        }
        // Reads a member and waits for its value, so an invalidation rebuilds it.
        template<class P> void load(const std::shared_ptr<P> &member) { quonta::waitFor(member->future()); }
    };

private slots:
    void eachActionInvalidatesWhatItChanged()
    {
        Fixture f;
        // Looking the media scope up through the app scope must find the fixture's own instance,
        // the one with the scripted repository.
        QCOMPARE(&SemanticMediaScope::of(f.scope), f.media);
        auto &events = f.media->temporalEventAggregatesProvider();
        auto a = events.get(QStringLiteral("A"));
        auto b = events.get(QStringLiteral("B"));
        f.load(a);
        f.load(b);
        // The second load of A adds no entry, which is why the list below holds two reads for
        // three loads.
        f.load(a);
        QCOMPARE(f.script.asked, (QStringList{"events A", "events B"}));

        auto &actions = f.media->semanticMediaActionsProvider();
        f.script.asked.clear();
        // The script ignores the empty bundle; the asset id passed beside it is what picks the
        // member to invalidate.
        quonta::waitFor(actions.createEventBundle(QStringLiteral("A"), {}));
        f.load(a);
        quonta::waitFor(actions.setPreferredLandmark(QStringLiteral("A"), QStringLiteral("e"), std::nullopt));
        f.load(a);
        // Each write is followed by a fresh read of A, so both actions invalidated it, not just
        // the first.
        QCOMPARE(f.script.asked, (QStringList{"create", "events A", "prefer", "events A"}));
        // No landmark must reach the call as an empty optional, not as an empty string.
        QCOMPARE(f.script.lastPreferred->landmarkId, std::nullopt);

        // Scoped tags: always manual, by the user; only that scope's member reloads.
        const auto scope = SemanticScopeRef::temporalEvent(QStringLiteral("e"));
        // Same id as scope but another kind, so the two stay separate members only if the kind is
        // part of the key.
        const auto other = SemanticScopeRef::temporalLandmark(QStringLiteral("e"));
        auto tags = f.media->scopedTagAssignmentsProvider().get(scope);
        auto otherTags = f.media->scopedTagAssignmentsProvider().get(other);
        f.load(tags);
        f.load(otherTags);
        f.script.asked.clear();
        quonta::waitFor(actions.addScopedTag(QStringLiteral("A"), scope, QStringLiteral("t")));
        f.load(tags);
        QCOMPARE(f.script.asked, (QStringList{"assign", "scoped " + scope.toString()}));
        QVERIFY(f.script.lastAssignment->authority == SemanticAuthority::manual);
        QVERIFY(f.script.lastAssignment->provenance.origin == SemanticProvenanceOrigin::user);
        QCOMPARE(f.script.lastAssignment->assetId, QStringLiteral("A"));

        // Sample windows that differ only in their end are different members.
        auto &samples = f.media->temporalSignalSamplesProvider();
        f.script.asked.clear();
        // The two windows share signal, start and last value. Were the end left out of the key,
        // the second get would return the loaded member and "samples s 20" would not appear.
        f.load(samples.get({QStringLiteral("s"), 0, 10, 10000}));
        f.load(samples.get({QStringLiteral("s"), 0, 20, 10000}));
        QCOMPARE(f.script.asked, (QStringList{"samples s 10", "samples s 20"}));
    }

    void falseDeletesAndFailuresInvalidateNothing()
    {
        Fixture f;
        auto &actions = f.media->semanticMediaActionsProvider();
        auto events = f.media->temporalEventAggregatesProvider().get(QStringLiteral("A"));
        auto spatial = f.media->spatialSelectionsProvider().get(QStringLiteral("A"));
        const auto scope = SemanticScopeRef::spatialSelection(QStringLiteral("s"));
        auto tags = f.media->scopedTagAssignmentsProvider().get(scope);
        // Loaded first so that there are values an invalidation could discard.
        f.load(events);
        f.load(spatial);
        f.load(tags);

        f.script.deletes = false;
        f.script.asked.clear();
        // The engine's false must come back to the caller as the action's own result.
        QVERIFY(!quonta::waitFor(actions.deleteEvent(QStringLiteral("A"), QStringLiteral("e"))));
        QVERIFY(!quonta::waitFor(actions.deleteLandmark(QStringLiteral("A"), QStringLiteral("l"))));
        QVERIFY(!quonta::waitFor(actions.deleteSpatialSelection(QStringLiteral("A"), QStringLiteral("s"))));
        QVERIFY(!quonta::waitFor(actions.removeScopedTag(QStringLiteral("x"), scope)));
        f.script.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, quonta::waitFor(actions.updateEvent(QStringLiteral("A"), {})));
        // The promotion leaves no entry in asked, so its failure shows in the exception and in
        // refreshes staying at 0.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 quonta::waitFor(actions.promoteTemporalSelectionToAsset(QStringLiteral("c"), QStringLiteral("A"))));
        QCOMPARE(f.refreshes, 0);
        // Just the calls themselves, with no read after them; "update" is listed because it is
        // recorded before it throws.
        QCOMPARE(f.script.asked, (QStringList{"delete event", "delete landmark", "delete selection", "delete assignment", "update"}));

        // The counterpart: with the same fixture and members, a delete answered true does bring a
        // new read.
        f.script.deletes = true;
        f.script.failWrites = false;
        f.script.asked.clear();
        QVERIFY(quonta::waitFor(actions.deleteSpatialSelection(QStringLiteral("A"), QStringLiteral("s"))));
        f.load(spatial);
        QCOMPARE(f.script.asked, (QStringList{"delete selection", "spatial A"}));
        QCOMPARE(quonta::waitFor(actions.promoteTemporalSelectionToAsset(QStringLiteral("c"), QStringLiteral("A"))),
                 QStringLiteral("clip-asset"));
        // One refresh for two promotions: the one that threw did not count.
        QCOMPARE(f.refreshes, 1);
        // The bare clip id "c" has to arrive wrapped as a temporal selection.
        QCOMPARE(f.script.lastPromote->selection, DerivedSelectionReference::temporal(QStringLiteral("c")));
    }

    void regionCompositesSkipWhatIsGone()
    {
        Fixture f;
        // r1 and r3 share sel1, c1 is temporal and r2's asset is gone, so one group remains: sel1
        // with r1 and r3, in the order of the backings.
        f.script.backings = {backing("r1", DerivedSelectionReference::spatial("sel1")),
                             backing("c1", DerivedSelectionReference::temporal("clip")),
                             backing("r2", DerivedSelectionReference::spatial("sel2")),
                             backing("r3", DerivedSelectionReference::spatial("sel1"))};
        f.script.vanished = {QStringLiteral("r2")};
        const auto &repo = f.media->semanticMediaRepositoryProvider();
        const RegionAssetsBySelection map = quonta::waitFor(repo.regionAssetsBySelection(QStringLiteral("src")));
        // sel2 had only r2, and a selection left without assets gets no empty entry.
        QCOMPARE(map.size(), size_t(1));
        QCOMPARE(map.front().first, QStringLiteral("sel1"));
        QCOMPARE(map.front().second.size(), 2);
        QCOMPARE(map.front().second.last().id, QStringLiteral("r3"));
        // c1 is absent because temporal backings are dropped before any asset is looked up; r2 is
        // asked for and then skipped.
        QCOMPARE(f.script.asked, (QStringList{"backings src", "asset r1", "asset r2", "asset r3"}));

        // The steps below move one stage further each time: no backing, a backing of the wrong
        // kind, a spatial backing without its selection, and finally both. The first two give the
        // same message.
        QCOMPARE(failureOf(repo.selectionForRegion(QStringLiteral("r"))), QStringLiteral("Region backing is missing"));
        f.script.regionBacking = backing("c1", DerivedSelectionReference::temporal("clip"));
        QCOMPARE(failureOf(repo.selectionForRegion(QStringLiteral("c1"))), QStringLiteral("Region backing is missing"));
        f.script.regionBacking = backing("r1", DerivedSelectionReference::spatial("sel1"));
        QCOMPARE(failureOf(repo.selectionForRegion(QStringLiteral("r1"))), QStringLiteral("Region selection is missing"));
        SpatialSelection s;
        s.id = QStringLiteral("sel1");
        // The script returns this for any id, so the last check shows the selection being handed
        // through, not which id was asked for.
        f.script.regionSelection = s;
        QCOMPARE(quonta::waitFor(repo.selectionForRegion(QStringLiteral("r1"))).id, QStringLiteral("sel1"));
    }

    void anotherRepositoryRecomputesEveryMember()
    {
        Fixture f;
        auto member = f.media->spatialSelectionsProvider().get(QStringLiteral("A"));
        f.load(member);
        // Its log starts empty, so whatever it holds later came through the new repository.
        Script second;
        f.media->replaceRepository(SemanticMediaRepository(second.calls()));
        // The handle taken before the swap is still the one in use; it must recompute through the
        // new repository without a new get.
        f.load(member);
        QCOMPARE(second.asked, QStringList{"spatial A"});
        // The old script still shows only its first read, so nothing went to the replaced
        // repository.
        QCOMPARE(f.script.asked, QStringList{"spatial A"});
    }
};

// Runs on a QCoreApplication, as nothing here needs a window, while waitFor still has an
// application object for its event loop.
QTEST_GUILESS_MAIN(SemanticMediaActionsTest)
#include "semantic_media_actions_test.moc"
