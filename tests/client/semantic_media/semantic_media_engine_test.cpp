// The repository and the actions against the real engine on a temporary library: every read and
// write the engine answers, the orders and revisions the views rely on, and a member that shows
// an action's result after its invalidation.
#include "api/folders.h"
#include "api/tags/write.h"
#include "core/providers/app_scope.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "features/semantic_media/timeline/temporal_landmark_mutation.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QTest>

// Each test slot gets a new library with one imported picture, builds its own AppScope and reaches
// the repository and the actions through SemanticMediaScope::of. Every call is a coroutine that
// quonta::waitFor runs to its end, so a write is finished before the next check reads. The first
// test takes one event through its life: created, given a landmark, renamed, tagged and deleted,
// with the list read between the steps. The second stores an event, then puts its picture into a
// folder with a password and checks what the reads and a delete answer.
class SemanticMediaEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    QString m_asset;

    // The id is made here, before the call, as a UUID without braces. The tests use the id that
    // the engine answers.
    QString createTag(const QString &name)
    {
        Tag tag;
        tag.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tag.name = name;
        return quonta::waitFor(api::createTagWithRelationships({.tag = tag}));
    }

private slots:
    void initTestCase() { m_libraries.startEngine(); }
    void init()
    {
        // A library per test keeps the counts exact: the single event left at the end of the first
        // test cannot include one from another test.
        m_libraries.openNext(QStringLiteral("semantic"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        m_asset = m_libraries.importPictures({{QStringLiteral("frame.png"), picture}}).first();
    }

    void eventsLandmarksAndScopedTagsThroughTheActions()
    {
        AppScope scope;
        auto &media = SemanticMediaScope::of(scope);
        auto &actions = media.semanticMediaActionsProvider();
        // Fetched once and kept: the later future() calls go to this same member, so they show
        // whether each action made it read again.
        auto events = media.temporalEventAggregatesProvider().get(m_asset);
        // This first read leaves the member holding an empty list, so the two events found below
        // cannot come from a first load.
        QVERIFY(quonta::waitFor(events->future()).isEmpty());

        // Created first although it starts at 4 s, so an order by creation would put it in front.
        // The spaces around the label must be gone in the answer.
        const auto late = quonta::waitFor(actions.createEventBundle(
            m_asset, buildManualEventBundle(m_asset, TemporalExtent::interval(4'000'000, 5'000'000), QStringLiteral(" Late "))));
        const auto early = quonta::waitFor(actions.createEventBundle(
            m_asset, buildManualEventBundle(m_asset, TemporalExtent::point(1'000'000), QStringLiteral("Early"))));
        QCOMPARE(late.event.label, QStringLiteral("Late"));
        auto listed = quonta::waitFor(events->future());
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.first().event.id, early.event.id); // by start

        const auto landmark = quonta::waitFor(actions.addLandmark(
            m_asset, buildManualLandmark(late.event.id, QString(), QStringLiteral("peak"), 0, 4'500'000)));
        const auto preferring = quonta::waitFor(actions.setPreferredLandmark(m_asset, late.event.id, landmark.id));
        QCOMPARE(preferring.preferredSyncLandmarkId, landmark.id);
        // The landmark was added between the two revisions compared here, so the step of exactly
        // one also holds that adding a landmark leaves the event's revision alone.
        QCOMPARE(preferring.revision, late.event.revision + 1);
        // Built from the event just answered, not from `late`, whose revision is already one
        // behind.
        const auto renamed = quonta::waitFor(
            actions.updateEvent(m_asset, buildEventUpdate(preferring, preferring.extent, QStringLiteral("Renamed"))));
        QCOMPARE(renamed.revision, preferring.revision + 1);
        listed = quonta::waitFor(events->future());
        QCOMPARE(listed.last().landmarks.size(), 1);
        QCOMPARE(listed.last().event.label, QStringLiteral("Renamed"));
        // The single read and the list read must agree in the whole aggregate, landmarks included,
        // not just in the id.
        const auto single = quonta::waitFor(media.semanticMediaRepositoryProvider().eventAggregate(late.event.id));
        QVERIFY(single && deepEquals(*single, listed.last()));

        // One assignment per scope and tag.
        const QString tag = createTag(QStringLiteral("Goal"));
        const auto scopeRef = SemanticScopeRef::temporalEvent(late.event.id);
        auto tags = media.scopedTagAssignmentsProvider().get(scopeRef);
        QVERIFY(quonta::waitFor(tags->future()).isEmpty());
        const auto first = quonta::waitFor(actions.addScopedTag(m_asset, scopeRef, tag));
        // Adding the same tag again is no error: it answers the assignment already there, with the
        // same id, and the list stays at one.
        const auto again = quonta::waitFor(actions.addScopedTag(m_asset, scopeRef, tag));
        QCOMPARE(again.id, first.id);
        QCOMPARE(quonta::waitFor(tags->future()).size(), 1);

        // The event takes its landmark and the assignment along.
        QVERIFY(quonta::waitFor(actions.deleteEvent(m_asset, late.event.id)));
        // A second delete of the same id answers false and does not throw.
        QVERIFY(!quonta::waitFor(actions.deleteEvent(m_asset, late.event.id)));
        QCOMPARE(quonta::waitFor(events->future()).size(), 1);
        QVERIFY(!quonta::waitFor(media.semanticMediaRepositoryProvider().eventAggregate(late.event.id)));
        // Asked of the repository, not of the `tags` member, so the answer does not depend on a
        // refresh of that member.
        QVERIFY(quonta::waitFor(media.semanticMediaRepositoryProvider().scopedTagAssignmentsForScope(scopeRef)).isEmpty());
    }

    void aLockedSourceHidesItsRecordsAndRefusesWrites()
    {
        AppScope scope;
        auto &media = SemanticMediaScope::of(scope);
        const auto &repo = media.semanticMediaRepositoryProvider();
        // Stored before the folder gets its password, so the empty event list below means hidden,
        // not absent.
        const auto event = quonta::waitFor(
            repo.createTemporalEventBundle(buildManualEventBundle(m_asset, TemporalExtent::point(0), QStringLiteral("e"))));
        const Folder vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault")}));
        quonta::waitFor(api::addAssetToFolder({.assetId = m_asset, .folderId = vault.id}));
        quonta::waitFor(api::setFolderPassword({.folderId = vault.id, .securityLevel = QStringLiteral("ui_only")}));

        QVERIFY(quonta::waitFor(repo.eventAggregatesForAsset(m_asset)).isEmpty());
        QVERIFY(quonta::waitFor(repo.spatialSelectionsForAsset(m_asset)).isEmpty());
        QVERIFY(quonta::waitFor(repo.selectionsForAsset(m_asset)).isEmpty());
        QVERIFY(quonta::waitFor(repo.signalsForAsset(m_asset)).isEmpty());
        QVERIFY(quonta::waitFor(repo.regionAssetsBySelection(m_asset)).empty());
        // QFAIL returns from the slot and throws nothing, so the catch is entered only when the
        // delete itself was refused. The message names the asset, though the call was given only
        // the event's id.
        try {
            quonta::waitFor(repo.deleteTemporalEvent(event.event.id));
            QFAIL("a locked asset's event was deleted");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Asset not found: ") + m_asset);
        }
    }
};

QTEST_GUILESS_MAIN(SemanticMediaEngineTest)
#include "semantic_media_engine_test.moc"
