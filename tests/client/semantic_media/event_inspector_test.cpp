// The event inspector: what it shows of an event by a table of events, and its editor and
// delete over scripted engine calls: the timing checks, edits for manual events only, the
// question before a delete, and answers that come after it moved on.
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "event_inspector_panel.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "widgets/qml_dialog.h"
#include "inspector_records.h"
#include "../widgets/offscreen_stage.h"
#include "support/screenshots.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the event inspector against engine calls that are scripted coroutines, so each test
// decides what the engine answers and sees what it was sent. An event reaches the inspector
// through the scope's contextual selection; edits and deletes travel back through the semantic
// media calls, and results show as state changes or messageShown signals. The presentation tests
// need none of this and check the pure formatting from an aggregate to rows. The last test places
// the QML panel on a stage, which is why the QML plugins are linked in.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)

namespace {

// The kind is the text "manual" whatever the authority is, so a title or row reading "manual" may
// come from either field. The id "e1" matches the event id that makeLandmark writes into its
// landmarks.
TemporalEvent makeEvent(TemporalExtent extent, std::optional<QString> label = QStringLiteral("Walk"),
                        SemanticAuthority authority = SemanticAuthority::manual)
{
    TemporalEvent e;
    e.id = QStringLiteral("e1");
    e.assetId = QStringLiteral("A");
    e.extent = extent;
    e.kind = QStringLiteral("manual");
    e.label = std::move(label);
    e.authority = authority;
    return e;
}

} // namespace

class EventInspectorTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Member order matters: the inspector is declared last and so destroyed first, while the
        // scope and the dialogs it points to are still alive.
        AppScope scope;
        QList<TemporalEventUpdate> updates;
        QStringList deletes;
        QList<SemanticScopeRef> tagScopes;
        // Makes both the update and the delete throw; the request is recorded before that.
        bool fail = false;
        // False stands for an engine that declines the delete without raising an error, which is a
        // different path from fail.
        bool deleteAnswer = true;
        QVariant confirm = true;
        QStringList asked;
        // Answers in place of a dialog on screen and notes its type and title, so a test can tell
        // that a question was put and which one.
        DialogHost dialogs{{.responder = [this](const QString &type, const QVariantMap &p) -> std::optional<QVariant> {
            asked << type + QStringLiteral(": ") + p.value(QStringLiteral("title")).toString();
            return confirm;
        }}};
        EventInspectorPanelState inspector;

        Fixture()
        {
            // Only the four calls these tests use are filled in; the others stay unset.
            SemanticMediaCalls c;
            c.listTemporalEventAggregatesForAsset = [](QString) -> QCoro::Task<QList<TemporalEventAggregate>> { co_return {}; };
            c.listScopedTagAssignmentsForScope = [this](SemanticScopeRef ref) -> QCoro::Task<QList<ScopedTagAssignment>> {
                tagScopes.append(ref);
                co_return {};
            };
            c.updateTemporalEvent = [this](TemporalEventUpdate u) -> QCoro::Task<TemporalEvent> {
                updates.append(u);
                if (fail)
                    throw AppException(QStringLiteral("Engine said no"));
                // The answer is built from the update itself, so the header shows the saved values
                // only if the inspector takes over what the engine returned. Revision 2 marks it
                // as a later state of the event.
                TemporalEvent e = makeEvent(u.extent, u.label);
                e.revision = 2;
                co_return e;
            };
            c.deleteTemporalEvent = [this](QString id) -> QCoro::Task<bool> {
                deletes << id;
                if (fail)
                    throw AppException(QStringLiteral("Engine said no"));
                co_return deleteAnswer;
            };
            // Puts the scripted repository into the scope before the inspector is given that
            // scope.
            new SemanticMediaScope(scope, SemanticMediaRepository(c), {.refreshAssets = [] {}}, scope.library());
            inspector.setScope(&scope);
            inspector.setDialogs(&dialogs);
        }
        void show(TemporalEvent e, QList<TemporalLandmark> landmarks = {})
        {
            // Selects the event as the rest of the client would, rather than handing it to the
            // inspector, so the inspector's own following of the selection is tested too.
            scope.contextualSelection()->select(TemporalEventContextualSelection{TemporalEventAggregate{std::move(e), std::move(landmarks)}});
        }
    };

private slots:
    void presentation_data()
    {
        QTest::addColumn<TemporalEventAggregate>("aggregate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("timing");
        QTest::addColumn<QStringList>("semantics");
        QTest::addColumn<QStringList>("landmarks");

        // Times are in microseconds: 75250000 is 75.25 seconds and reads as 1:15.250.
        QTest::newRow("point") << TemporalEventAggregate{makeEvent(TemporalExtent::point(75250000)), {}} << "Walk" << "Point Event"
                               << QStringList{"Timestamp=1:15.250"} << QStringList{"Event kind=manual", "Authority=manual", "Origin=user"}
                               << QStringList{};

        // 3723 seconds is 62 minutes and 3 seconds, and the minutes are not folded into hours, so
        // the start reads 62:03.000. The difference of 2500000 gives the duration 0:02.500. The
        // label is only spaces, so the title falls back to the event's kind.
        TemporalEvent synced = makeEvent(TemporalExtent::interval(3723000000LL, 3725500000LL), QStringLiteral("   "),
                                         SemanticAuthority::inferred);
        synced.preferredSyncLandmarkId = QStringLiteral("l1");
        synced.provenance.origin = SemanticProvenanceOrigin::capability;
        synced.provenance.provider = QStringLiteral("beat.detector");
        // Set, but empty: no row for the capability is expected, although the provider beside it
        // gets one.
        synced.provenance.capability = QString();
        synced.parentEventId = QStringLiteral("p9");
        // The preferred sync row names its landmark by role and time and leaves out the label
        // "Peak". In the landmark rows a label comes before the time, and a blank one leaves the
        // time alone.
        QTest::newRow("interval, blank label, preferred sync")
            << TemporalEventAggregate{synced, {makeLandmark("l1", "sync", QStringLiteral("Peak"), 42120000),
                                               makeLandmark("l2", "marker", QStringLiteral("  "), 43000000)}}
            << "manual" << "Interval Event" << QStringList{"Start=62:03.000", "End=62:05.500", "Duration=0:02.500"}
            << QStringList{"Event kind=manual", "Authority=inferred", "Origin=capability", "Parent Event=p9",
                           "Preferred sync=sync · 0:42.120", "Provider=beat.detector"}
            << QStringList{"sync=Peak · 0:42.120", "marker=0:43.000"};

        // The end lies one second before the start. Both bounds are shown as stored, while the
        // duration stops at 0:00.000 rather than going negative. The preferred landmark "gone" is
        // not among the landmarks, so its row is left out.
        TemporalEvent dangling = makeEvent(TemporalExtent::interval(5000000, 4000000));
        dangling.preferredSyncLandmarkId = QStringLiteral("gone");
        QTest::newRow("end before start, unknown preferred landmark")
            << TemporalEventAggregate{dangling, {}} << "Walk" << "Interval Event"
            << QStringList{"Start=0:05.000", "End=0:04.000", "Duration=0:00.000"}
            << QStringList{"Event kind=manual", "Authority=manual", "Origin=user"} << QStringList{};
    }
    // Goes straight to the presentation with no scope, engine or panel. rowTexts turns each row
    // into "Label=value", so a comparison covers wording, values and order together.
    void presentation()
    {
        QFETCH(TemporalEventAggregate, aggregate);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, timing);
        QFETCH(QStringList, semantics);
        QFETCH(QStringList, landmarks);
        const auto p = EventInspectorPresentation::fromAggregate(aggregate);
        QCOMPARE(p.title, title);
        QCOMPARE(p.subtitle, subtitle);
        QCOMPARE(rowTexts(p.timingRows), timing);
        QCOMPARE(rowTexts(p.semanticsRows(aggregate.event)), semantics);
        QCOMPARE(rowTexts(p.landmarkRows()), landmarks);
    }

    // An empty message in the last column marks a row that must be saved; the others must be
    // refused with exactly that text.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("no label") << "  " << "1" << "2" << "Event label is required";
        // The comma is not read as a decimal separator, whatever the locale, so "1,5" is refused
        // instead of being cut down to 1.
        QTest::newRow("decimal comma") << "Walk" << "1,5" << "2" << "Enter valid timing; interval start must be before end";
        QTest::newRow("negative") << "Walk" << "-1" << "2" << "Enter valid timing; interval start must be before end";
        QTest::newRow("end before start") << "Walk" << "3" << "2" << "Enter valid timing; interval start must be before end";
        // Start and end may be the same; of the two orders, only a start after the end is refused.
        QTest::newRow("equal bounds") << "Walk" << "5" << "5" << "";
    }
    void saveChecks()
    {
        QFETCH(QString, label);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Fixture f;
        // The editor works in seconds with three decimals, so 1000000 microseconds appears as
        // "1.000".
        f.show(makeEvent(TemporalExtent::interval(1000000, 3000000)));
        QCOMPARE(f.inspector.startText(), QStringLiteral("1.000"));
        f.inspector.edit();
        QVERIFY(f.inspector.editing());
        f.inspector.setLabelText(label);
        f.inspector.setStartText(start);
        f.inspector.setEndText(end);
        // Attached after the fields are filled, so what it counts comes from save alone.
        QSignalSpy messages(&f.inspector, &EventInspectorPanelState::messageShown);
        f.inspector.save();
        if (!message.isEmpty()) {
            // A refusal happens inside save itself, so nothing is polled: one message, no request
            // to the engine, and the editor still open on the typed values.
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().first().toString(), message);
            QVERIFY(f.updates.isEmpty());
            QVERIFY(f.inspector.editing());
            return;
        }
        QTRY_COMPARE(f.updates.size(), 1);
        // The typed "5" has become 5000000 microseconds in both bounds.
        QCOMPARE(f.updates.first().extent, TemporalExtent::interval(5000000, 5000000));
        // The editor closes on the engine's answer, the header shows what it returned.
        QTRY_VERIFY(!f.inspector.editing());
        QVERIFY(!f.inspector.busy());
        QCOMPARE(f.inspector.title(), QStringLiteral("Walk"));
        QCOMPARE(f.inspector.timingRows().first().value, QStringLiteral("0:05.000"));
    }

    // An inferred event is shown but not changed. Edit and delete are both tried, and the empty
    // asked list proves that the delete stops before the question and not merely after it.
    void onlyManualEventsEditOrDelete()
    {
        Fixture f;
        f.show(makeEvent(TemporalExtent::point(0), QStringLiteral("Beat"), SemanticAuthority::inferred));
        QVERIFY(f.inspector.shown());
        QVERIFY(!f.inspector.manual());
        f.inspector.edit();
        f.inspector.deleteEvent();
        QVERIFY(!f.inspector.editing());
        QVERIFY(f.asked.isEmpty());
        // Selecting an asset instead of an event empties the inspector.
        f.scope.contextualSelection()->select(AssetContextualSelection{});
        QVERIFY(!f.inspector.shown());
    }

    // The typed "4.5" must come back as it was, not rewritten as "4.500" or reset to the event's 2
    // seconds. The message joins a fixed beginning to the exception's own text, and busy must be
    // lifted so that the user can try again.
    void aFailedSaveKeepsWhatWasTyped()
    {
        Fixture f;
        f.show(makeEvent(TemporalExtent::point(2000000)));
        f.inspector.edit();
        f.inspector.setPointText(QStringLiteral("4.5"));
        f.fail = true;
        QSignalSpy messages(&f.inspector, &EventInspectorPanelState::messageShown);
        f.inspector.save();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not update Event: Engine said no"));
        QVERIFY(f.inspector.editing());
        QCOMPARE(f.inspector.pointText(), QStringLiteral("4.5"));
        QVERIFY(!f.inspector.busy());
    }

    void deleteAsksFirst()
    {
        Fixture f;
        f.show(makeEvent(TemporalExtent::point(0)));
        f.confirm = false;
        // The scripted dialog answers at once, so a delete sent in spite of the refusal would
        // already be in the list when it is checked.
        f.inspector.deleteEvent();
        QCOMPARE(f.asked, QStringList{"GlassConfirmationDialog: Delete Event?"});
        QVERIFY(f.deletes.isEmpty());

        // The engine answering no changes nothing and says nothing.
        f.confirm = true;
        f.deleteAnswer = false;
        QSignalSpy messages(&f.inspector, &EventInspectorPanelState::messageShown);
        f.inspector.deleteEvent();
        QTRY_COMPARE(f.deletes.size(), 1);
        // Waits for the answer to be dealt with before checking that nothing changed; checked
        // earlier, the lines below would pass without proving anything.
        QTRY_VERIFY(!f.inspector.busy());
        QVERIFY(f.inspector.shown());
        QVERIFY(messages.isEmpty());

        // Deleted, with no asset selected: nothing is inspected any more.
        f.deleteAnswer = true;
        f.inspector.deleteEvent();
        // The selection itself must end up empty, not only the panel hidden, because other parts
        // of the client can read the same selection.
        QTRY_VERIFY(!f.scope.contextualSelection()->state());
        QVERIFY(!f.inspector.shown());
    }

    // The panel as the details pane shows it, read-only and in its editor; pictures go to
    // QUONTA_SHOT_DIR. A manual event offers its edit and delete, its editor the interval's two
    // fields side by side.
    void drawn()
    {
        // Declared before the stage, so the panel goes away before the scope it has been given.
        Fixture f;
        OffscreenStage stage;
        QVERIFY(stage.open(QSize(340, 640)));
        QQuickItem *panel = stage.place("import Quonta.SemanticMedia\nEventInspectorPanel { anchors.fill: parent }");
        QVERIFY(panel);
        // The scope is handed over as a pointer before any event is selected; the panel then has
        // to appear by itself when the selection changes.
        panel->setProperty("scope", QVariant::fromValue(&f.scope));
        TemporalEvent walk = makeEvent(TemporalExtent::interval(12'500'000, 75'250'000), QStringLiteral("Walk to the harbour"));
        walk.preferredSyncLandmarkId = QStringLiteral("l1");
        f.show(walk, {makeLandmark("l1", "sync", QStringLiteral("Peak"), 42'120'000), makeLandmark("l2", "marker", std::nullopt, 50'000'000)});
        QTRY_VERIFY(panel->isVisible());
        // The tags scoped to the event, under its header.
        auto *tags = panel->findChild<QObject *>(QStringLiteral("eventTags"));
        QVERIFY(tags);
        QCOMPARE(tags->property("assetId").toString(), QStringLiteral("A"));
        QCOMPARE(tags->property("scopeId").toString(), QStringLiteral("e1"));
        // Exactly one listing of tags must have been asked for, and for the event's own scope
        // rather than the whole asset.
        QTRY_COMPARE(f.tagScopes.size(), 1);
        QCOMPARE(f.tagScopes.first(), SemanticScopeRef::temporalEvent(QStringLiteral("e1")));
        QVERIFY(testsupport::saveShot(stage.window(), QStringLiteral("event-inspector-view.png")));
        // The panel has an inspector state of its own. The fixture's one follows the same
        // selection but is not what is drawn, so the editor must be opened here.
        auto *shown = panel->property("inspector").value<EventInspectorPanelState *>();
        QVERIFY(shown);
        shown->edit();
        QTRY_VERIFY(shown->editing());
        QVERIFY(testsupport::saveShot(stage.window(), QStringLiteral("event-inspector-edit.png")));
    }
};

QTEST_MAIN(EventInspectorTest)
#include "event_inspector_test.moc"
