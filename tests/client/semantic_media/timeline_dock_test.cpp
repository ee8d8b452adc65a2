// The time line's layout rules by tables, and its state over scripted engine calls without a
// window: what a click selects, what a drag creates or moves, and what a refused label, a
// landmark let go where it was and a failed move leave behind.
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/dock/semantic_timeline_dock.h"
#include "features/semantic_media/timeline/semantic_timeline_layout.h"
#include "widgets/qml_dialog.h"

#include <QSignalSpy>
#include <QTest>

namespace L = SemanticTimelineLayout;

namespace {

// Drives the dock's state object and the layout functions directly, with times in microseconds
// throughout. The table tests call the layout functions with fixed geometries. The other tests
// build a Fixture, whose Script answers the engine calls from lists in memory and records what the
// dock sends. Loading and writing run as coroutines, so a test waits for ready() before it acts,
// and waits again for a write to finish before it reads the outcome. Results are read from the
// dock and from the selection held in the scope, which the dock both sets and follows.
constexpr qint64 kSecond = 1'000'000;

// The label repeats the id. The asset defaults to "A", the one the fixture's dock shows; pass
// another to get an event that is foreign to it.
TemporalEvent temporalEvent(const QString &id, TemporalExtent extent, const QString &assetId = QStringLiteral("A"))
{
    TemporalEvent e;
    e.id = id;
    e.assetId = assetId;
    e.extent = extent;
    e.kind = QStringLiteral("manual");
    e.label = id;
    return e;
}

// The role is fixed to "marker", the same text the composer is expected to offer as its default.
TemporalLandmark landmark(const QString &id, const QString &eventId, qint64 atUs)
{
    TemporalLandmark l;
    l.id = id;
    l.eventId = eventId;
    l.timestampUs = atUs;
    l.role = QStringLiteral("marker");
    return l;
}

TemporalSelection clip(const QString &id, qint64 startUs, qint64 endUs)
{
    TemporalSelection c;
    c.id = id;
    c.assetId = QStringLiteral("A");
    c.startUs = startUs;
    c.endUs = endUs;
    return c;
}

TemporalEventAggregate aggregate(TemporalEvent e, QList<TemporalLandmark> landmarks = {})
{
    return TemporalEventAggregate{std::move(e), std::move(landmarks)};
}

// An in-memory engine. The lists are read when a call runs, not when calls() is made, so a test
// may change them or failWrites between two actions.
struct Script {
    QList<TemporalEventAggregate> events;
    QList<TemporalSelection> clips;
    // Holds attempts, not successes: a request is appended before failWrites is looked at, so a
    // refused write can still be inspected.
    QList<NewTemporalEventBundle> created;
    QList<TemporalLandmarkUpdate> moved;
    bool failWrites = false;

    // The lambdas capture this, so the Script must stay at the same address and outlive whatever
    // holds the calls. Just four calls are filled in, and none of them creates a single landmark;
    // a test that gets that far needs one added here.
    SemanticMediaCalls calls()
    {
        SemanticMediaCalls c;
        // Both list calls ignore the asset id and return the same content for whichever asset is
        // asked.
        c.listTemporalEventAggregatesForAsset = [this](QString) -> QCoro::Task<QList<TemporalEventAggregate>> { co_return events; };
        c.listTemporalSelectionsForAsset = [this](QString) -> QCoro::Task<QList<TemporalSelection>> { co_return clips; };
        c.createTemporalEventBundle = [this](NewTemporalEventBundle b) -> QCoro::Task<TemporalEventAggregate> {
            created.append(b);
            if (failWrites)
                throw AppException(QStringLiteral("Engine said no"));
            // The reply carries the requested extent under the fixed id "new" and is not added to
            // events. A later listing therefore doesn't contain it, and finding "new" in the
            // selection proves that it came from this reply.
            co_return aggregate(temporalEvent(QStringLiteral("new"), b.event.extent));
        };
        c.updateTemporalLandmark = [this](TemporalLandmarkUpdate u) -> QCoro::Task<TemporalLandmark> {
            moved.append(u);
            if (failWrites)
                throw AppException(QStringLiteral("Engine said no"));
            // Echoes the requested time but leaves the stored landmark in events as it was, so
            // listing again would give the old time.
            co_return landmark(u.id, QStringLiteral("e1"), u.timestampUs);
        };
        return c;
    }
};

// A scope over the script, its label prompt answered with `label`, and a dock 884 px wide (an
// 800 px track) over asset A, which holds an interval event with two landmarks, a point event
// and a clip, all within 8 s.
struct Fixture {
    // Member order matters here. The script comes first and so is destroyed last, after the scope
    // that holds calls into it, and the dock comes last because it is given pointers to the scope
    // and the dialogs.
    Script script;
    AppScope scope;
    // Read each time a prompt is answered, so a test can replace it after construction. An invalid
    // QVariant stands for a cancelled prompt.
    QVariant label = QStringLiteral("Intro");
    // Titles of the prompts in the order they were opened; an empty list shows that a gesture
    // never got as far as asking for a label.
    QStringList prompts;
    DialogHost dialogs{{.responder = [this](const QString &, const QVariantMap &properties) -> std::optional<QVariant> {
        prompts << properties.value(QStringLiteral("title")).toString();
        return label;
    }}};
    SemanticTimelineDockState dock;

    Fixture()
    {
        // At 100 px a second, e1 covers x 100 to 300 with its landmarks at 200 and 250, and e2
        // sits at 500. The drag tests count on these positions.
        script.events = {aggregate(temporalEvent(QStringLiteral("e1"), TemporalExtent::interval(1 * kSecond, 3 * kSecond)),
                                   {landmark(QStringLiteral("l1"), QStringLiteral("e1"), 2 * kSecond),
                                    landmark(QStringLiteral("l2"), QStringLiteral("e1"), 2500000)}),
                         aggregate(temporalEvent(QStringLiteral("e2"), TemporalExtent::point(5 * kSecond)))};
        script.clips = {clip(QStringLiteral("c1"), 1 * kSecond, 4250000)};
        new SemanticMediaScope(scope, SemanticMediaRepository(script.calls()), {.refreshAssets = [] {}}, scope.library());
        dock.setScope(&scope);
        dock.setDialogs(&dialogs);
        dock.setAvailableWidth(884);
        // The duration and the playhead. Nothing in the script ends after 8 s, so the player's
        // duration sets the axis and 800 px / 8 s gives 100 px a second.
        dock.setPlayerTimes(8 * kSecond, 0);
        dock.setAssetId(QStringLiteral("A"));
    }
    // Loading is asynchronous, so this has to be polled with QTRY_VERIFY before events, landmarks
    // or clips are read.
    bool ready() { return dock.content() == SemanticTimelineDockState::Content::Ready; }
    // Returns a reference to the live state. A pointer taken into it with get_if is good only
    // until the next selection, and the optional must hold a value before it is dereferenced.
    const std::optional<ContextualSelection> &selection() { return scope.contextualSelection()->state(); }
    QStringList landmarkIds()
    {
        QStringList ids;
        for (const auto &band : dock.landmarks())
            ids << band.id;
        return ids;
    }
};

} // namespace

class TimelineDockTest : public QObject {
    Q_OBJECT

private slots:
    // The axis must reach the latest of the player's duration, the event ends and the clip ends.
    // With events ending at 6 s and a clip at 7 s, a 10 s player wins, a 2 s player without clips
    // gives 6 s, and an unknown duration with the clip gives 7 s. With nothing to show the result
    // is 1 us, so the axis never has zero length.
    void visibleDuration_data()
    {
        QTest::addColumn<qint64>("player");
        QTest::addColumn<QList<TemporalEventAggregate>>("events");
        QTest::addColumn<QList<TemporalSelection>>("clips");
        QTest::addColumn<qint64>("expected");
        const QList<TemporalEventAggregate> events{aggregate(temporalEvent("p", TemporalExtent::point(4 * kSecond))),
                                                   aggregate(temporalEvent("i", TemporalExtent::interval(kSecond, 6 * kSecond)))};
        const QList<TemporalSelection> clips{clip("c", 0, 7 * kSecond)};
        QTest::newRow("the player's") << 10 * kSecond << events << clips << 10 * kSecond;
        QTest::newRow("the latest event end") << 2 * kSecond << events << QList<TemporalSelection>{} << 6 * kSecond;
        QTest::newRow("the latest clip end") << 0LL << events << clips << 7 * kSecond;
        QTest::newRow("none") << 0LL << QList<TemporalEventAggregate>{} << QList<TemporalSelection>{} << 1LL;
    }
    void visibleDuration()
    {
        QFETCH(qint64, player);
        QFETCH(QList<TemporalEventAggregate>, events);
        QFETCH(QList<TemporalSelection>, clips);
        QFETCH(qint64, expected);
        QCOMPARE(L::visibleDurationUs(player, events, clips), expected);
    }

    // At 1000 px for 10 s a second is 100 px. A point at 5 s is centred on x 500, so its 16 px box
    // starts at 492. An interval of 10 us would be 0.001 px wide and is widened to 8 px from its
    // start. A drag preview runs from the smaller x whatever the direction, and is at least 2 px
    // wide.
    void bands_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QRectF>("expected");
        const TimelineGeometry g(10 * kSecond, 1000);
        QTest::newRow("point centred on its time") << L::eventBox(g, temporalEvent("p", TemporalExtent::point(5 * kSecond)))
                                                   << QRectF(492, 22, 16, 30);
        QTest::newRow("interval") << L::eventBox(g, temporalEvent("i", TemporalExtent::interval(kSecond, 3 * kSecond)))
                                  << QRectF(100, 22, 200, 34);
        QTest::newRow("very short interval") << L::eventBox(g, temporalEvent("s", TemporalExtent::interval(kSecond, kSecond + 10)))
                                             << QRectF(100, 22, 8, 34);
        QTest::newRow("clip") << L::clipBox(g, clip("c", 2 * kSecond, 4 * kSecond)) << QRectF(200, 66, 200, 28);
        QTest::newRow("landmark") << L::landmarkBox(300) << QRectF(293, 5, 14, 20);
        QTest::newRow("drag preview right to left") << L::intervalDragBox(400, 250) << QRectF(250, 18, 150, 42);
        QTest::newRow("drag preview of one point") << L::intervalDragBox(250, 250) << QRectF(250, 18, 2, 42);
    }
    void bands()
    {
        QFETCH(QRectF, box);
        QFETCH(QRectF, expected);
        QCOMPARE(box, expected);
    }

    // Fractions of a second are cut off, not rounded: 75.5 s reads 1:15. Minutes run on past 59
    // instead of turning into hours, so 3725 s is 62 * 60 + 5 and reads 62:05.
    void rulerTexts_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0LL << "0:00";
        QTest::newRow("75.5 s") << 75500000LL << "1:15";
        QTest::newRow("3725 s") << 3725 * kSecond << "62:05";
    }
    void rulerTexts()
    {
        QFETCH(qint64, us);
        QFETCH(QString, expected);
        QCOMPARE(L::rulerTimeText(us), expected);
    }

    void rulerTicksSpanTheTrack()
    {
        // 80 s over 800 px gives a tick every 10 s or 100 px. Eight steps make nine ticks, because
        // both ends of the track get one.
        const auto ticks = L::rulerTicks(TimelineGeometry(80 * kSecond, 800));
        QCOMPARE(ticks.size(), 9);
        QCOMPARE(ticks.first(), (L::RulerTick{0, "0:00"}));
        QCOMPARE(ticks[1], (L::RulerTick{100, "0:10"}));
        QCOMPARE(ticks.last(), (L::RulerTick{800, "1:20"}));
        // Without a width or without a duration there is no scale to place ticks on, so the list
        // must come back empty.
        QVERIFY(L::rulerTicks(TimelineGeometry(80 * kSecond, 0)).isEmpty());
        QVERIFY(L::rulerTicks(TimelineGeometry(0, 800)).isEmpty());
        // Labels stay inside the ruler, and at 2 when it is narrower than a label.
        QCOMPARE(L::rulerLabelLeft(0, 30, 800), 2.0);
        // Centred on 800, a 30 px label would start at 785 and run out of the ruler; 800 - 30 - 2
        // holds it back at 768. At 400 there is room, and it starts at 400 - 15.
        QCOMPARE(L::rulerLabelLeft(800, 30, 800), 768.0);
        QCOMPARE(L::rulerLabelLeft(400, 30, 800), 385.0);
        // Here the right limit, 20 - 30 - 2, is negative, and the left limit of 2 has to win.
        QCOMPARE(L::rulerLabelLeft(10, 30, 20), 2.0);
    }

    void clicksSelectAndALandmarkKeepsItsEventsLandmarks()
    {
        Fixture f;
        QTRY_VERIFY(f.ready());
        QCOMPARE(f.dock.events().size(), 2);
        // Clip times are written in seconds with three decimals, so 4250000 us becomes 4.250.
        QCOMPARE(f.dock.clips().first().text, QStringLiteral("Clip 1.000-4.250 s"));
        // Landmarks are shown for the selected event, not for the asset as a whole, so none appear
        // before the first click.
        QVERIFY(f.dock.landmarks().isEmpty());
        QVERIFY(!f.dock.canAddLandmark());

        f.dock.selectEvent(QStringLiteral("e1"));
        QVERIFY(std::holds_alternative<TemporalEventContextualSelection>(*f.selection()));
        QCOMPARE(f.landmarkIds(), (QStringList{"l1", "l2"}));
        QVERIFY(f.dock.events().first().selected);
        QVERIFY(f.dock.canAddLandmark());

        f.dock.selectLandmark(QStringLiteral("l2"));
        // Points into the selection state, so it must be used before selectClip replaces that
        // state below.
        const auto *picked = std::get_if<TemporalLandmarkContextualSelection>(&*f.selection());
        QVERIFY(picked);
        QCOMPARE(picked->landmark.id, QStringLiteral("l2"));
        // Selecting a landmark replaces the event as the selection, yet its siblings must remain
        // listed, or clicking one landmark would make the others vanish.
        QCOMPARE(f.landmarkIds(), (QStringList{"l1", "l2"}));
        QVERIFY(f.dock.landmarks().last().selected);

        f.dock.selectClip(QStringLiteral("c1"));
        QVERIFY(std::holds_alternative<TemporalSelectionContextualSelection>(*f.selection()));
        QVERIFY(f.dock.landmarks().isEmpty());
        QVERIFY(f.dock.clips().first().selected);

        // An event selected on another asset shows no landmarks here and offers no "Landmark".
        f.scope.contextualSelection()->select(TemporalEventContextualSelection{
            // The id equals that of A's own e1, so comparing event ids alone would wrongly accept
            // this one; the asset id has to be compared as well.
            aggregate(temporalEvent(QStringLiteral("e1"), TemporalExtent::point(0), QStringLiteral("B")))});
        QVERIFY(!f.dock.canAddLandmark());
    }

    // The last column says whether letting go should lead to a prompt and a request. The 2 px row
    // would still be a valid interval of 20000 us, so it is refused for its length on screen, not
    // for being empty.
    void intervalDrags_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<qint64>("playerDuration");
        QTest::addColumn<bool>("creates");
        // The track is 800 px over 8 s: 100 px a second.
        QTest::newRow("2 px is a click") << 100.0 << 102.0 << 8 * kSecond << false;
        QTest::newRow("left to right") << 100.0 << 300.0 << 8 * kSecond << true;
        QTest::newRow("right to left") << 300.0 << 100.0 << 8 * kSecond << true;
        // The point event at 5 s stretches the axis past a 4 s player (160 px a second then): a
        // drag wholly beyond 4 s clamps to it at both ends.
        QTest::newRow("wholly past the duration") << 700.0 << 780.0 << 4 * kSecond << false;
    }
    void intervalDrags()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(qint64, playerDuration);
        QFETCH(bool, creates);
        Fixture f;
        // Replaces the fixture's 8 s. With 4 s, x 700 and x 780 stand for 4.375 s and 4.875 s;
        // both are cut to 4 s, which leaves an interval of no length.
        f.dock.setPlayerTimes(playerDuration, 0);
        QTRY_VERIFY(f.ready());
        f.dock.beginIntervalDrag(from);
        f.dock.moveIntervalDrag(to);
        // True for the 2 px row too: whether a drag counts as a click is decided when it finishes,
        // not while it moves.
        QVERIFY(f.dock.dragging());
        QVERIFY(!f.dock.showsEmptyStatus());
        f.dock.finishIntervalDrag();
        QVERIFY(!f.dock.dragging());
        if (!creates) {
            QVERIFY(f.prompts.isEmpty());
            QVERIFY(f.script.created.isEmpty());
            return;
        }
        QTRY_COMPARE(f.script.created.size(), 1);
        QCOMPARE(f.prompts, QStringList{"Interval Event"});
        // Both directions must give the same extent, start before end: x 100 and x 300 are 1 s and
        // 3 s.
        QCOMPARE(f.script.created.first().event.extent, TemporalExtent::interval(1 * kSecond, 3 * kSecond));
        QCOMPARE(f.script.created.first().event.label, QStringLiteral("Intro"));
        // The selection is set from the engine's reply, so wait for the write to end before
        // reading it.
        QTRY_VERIFY(!f.dock.busy());
        const auto *made = std::get_if<TemporalEventContextualSelection>(&*f.selection());
        QVERIFY(made);
        QCOMPARE(made->aggregate.event.id, QStringLiteral("new"));
    }

    // Spaces count as no label, so both rows must end after the prompt and before any request.
    void blankOrCancelledLabelsCreateNothing_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("spaces") << QVariant(QStringLiteral("   "));
        QTest::newRow("cancelled") << QVariant();
    }
    void blankOrCancelledLabelsCreateNothing()
    {
        QFETCH(QVariant, answer);
        Fixture f;
        f.label = answer;
        QTRY_VERIFY(f.ready());
        f.dock.setPlayerTimes(8 * kSecond, 2 * kSecond);
        f.dock.createPointAtPlayhead();
        // Shows that the prompt really opened, so the empty list of requests below comes from the
        // answer and not from an action that was never started.
        QCOMPARE(f.prompts, QStringList{"Point Event"});
        QVERIFY(f.script.created.isEmpty());
        QVERIFY(!f.dock.busy());
    }

    void aPointGoesToThePlayheadAndAFailureIsShown()
    {
        Fixture f;
        QTRY_VERIFY(f.ready());
        // No duration reported yet: the playhead as it is, never below 0.
        f.dock.setPlayerTimes(0, -5);
        f.script.failWrites = true;
        // Has to exist before the action, or the signal would be missed.
        QSignalSpy errors(&f.dock, &SemanticTimelineDockState::errorShown);
        f.dock.createPointAtPlayhead();
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Could not create Event: Engine said no"));
        // The refused request is still on record, and its time is the playhead of -5 raised to 0.
        QCOMPARE(f.script.created.first().event.extent, TemporalExtent::point(0));
        QVERIFY(!f.dock.busy());
        QVERIFY(!f.selection());
    }

    void landmarkDrags()
    {
        Fixture f;
        QTRY_VERIFY(f.ready());
        f.dock.selectEvent(QStringLiteral("e1"));

        // Let go where it was: nothing is sent.
        f.dock.beginLandmarkDrag(QStringLiteral("l1"));
        // Moves are steps that add up, not positions: 40 and -40 cancel out, and the landmark ends
        // on its stored time.
        f.dock.moveLandmarkDrag(40);
        f.dock.moveLandmarkDrag(-40);
        f.dock.finishLandmarkDrag();
        QVERIFY(f.script.moved.isEmpty());

        // A failed move springs back to the stored time.
        f.script.failWrites = true;
        QSignalSpy errors(&f.dock, &SemanticTimelineDockState::errorShown);
        f.dock.beginLandmarkDrag(QStringLiteral("l1"));
        f.dock.moveLandmarkDrag(100);
        // The box follows the drag before anything is written: 200 + 100, less half of the 14 px
        // box.
        QCOMPARE(f.dock.landmarks().first().box.x(), 300.0 - 7);
        f.dock.finishLandmarkDrag();
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Could not move Landmark: Engine said no"));
        QCOMPARE(f.script.moved.first().timestampUs, 3 * kSecond);
        QCOMPARE(f.dock.landmarks().first().box.x(), 200.0 - 7);
        QVERIFY(!f.dock.busy());

        // Past the right edge it stores the player's duration, and the moved landmark is selected.
        f.script.failWrites = false;
        f.dock.beginLandmarkDrag(QStringLiteral("l1"));
        f.dock.moveLandmarkDrag(5000);
        f.dock.finishLandmarkDrag();
        // Two, because the refused move above was recorded as well.
        QTRY_COMPARE(f.script.moved.size(), 2);
        QCOMPARE(f.script.moved.last().timestampUs, 8 * kSecond);
        QTRY_VERIFY(!f.dock.busy());
        const auto *picked = std::get_if<TemporalLandmarkContextualSelection>(&*f.selection());
        QVERIFY(picked);
        // The script's list still holds 2 s for l1, so a time of 8 s shows that the selection took
        // the landmark from the reply.
        QCOMPARE(picked->landmark.timestampUs, 8 * kSecond);
    }

    void theComposerOpensPrefilledAndAnEmptyRoleAddsNothing()
    {
        Fixture f;
        QTRY_VERIFY(f.ready());
        f.dock.selectEvent(QStringLiteral("e1"));
        f.dock.setPlayerTimes(8 * kSecond, 1500000);
        // Text left from an earlier draft; opening the composer must put the default role and an
        // empty label in its place.
        f.dock.setLandmarkLabel(QStringLiteral("left over"));
        f.dock.setLandmarkRole(QStringLiteral("other"));
        f.dock.beginLandmarkDraft();
        QVERIFY(f.dock.composerOpen());
        QCOMPARE(f.dock.composerTitle(), QStringLiteral("Landmark at 1.500 s"));
        QCOMPARE(f.dock.landmarkRole(), QStringLiteral("marker"));
        QCOMPARE(f.dock.landmarkLabel(), QString());
        // A role of spaces counts as missing. The composer stays open so that the input can be
        // corrected, and no write begins.
        f.dock.setLandmarkRole(QStringLiteral("  "));
        f.dock.addLandmark();
        QVERIFY(f.dock.composerOpen());
        QVERIFY(!f.dock.busy());
        f.dock.cancelLandmarkDraft();
        QVERIFY(!f.dock.composerOpen());
    }
};

// Creates the application object before running the slots. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TimelineDockTest)
#include "timeline_dock_test.moc"
