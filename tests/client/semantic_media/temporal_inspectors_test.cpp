// The landmark and clip inspectors over scripted engine calls: what the landmark inspector shows
// by a table of landmarks, its save checks, the preferred sync choice set and cleared, and the
// delete: asked first, then the event shown without the landmark, also when the engine's re-read
// of the event fails; the clip's texts and its promotion to an asset.
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "landmark_inspector_panel.h"
#include "temporal_selection_inspector_panel.h"
#include "widgets/qml_dialog.h"
#include "inspector_records.h"
#include "../widgets/offscreen_stage.h"
#include "support/screenshots.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the two inspector states with no engine behind them: the fixture's lambdas record what
// they are asked and then answer, refuse or throw as its flags say. A test puts a landmark or a
// clip into the scope's contextual selection, calls the state as a press would, and checks the
// recorded arguments, the messages and that same selection, where the landmark inspector also puts
// its results. The calls are coroutines, so their outcomes are awaited with the QTRY macros. The
// plugins imported here let the last test load the real panels by their QML module.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)

namespace {

// Serves both as the event shown and as the engine's answer, so its id and asset stay fixed. Times
// are in microseconds: the extent is 0 to 60 s.
TemporalEvent makeEvent(std::optional<QString> preferred = std::nullopt)
{
    TemporalEvent e;
    e.id = QStringLiteral("e1");
    e.assetId = QStringLiteral("A");
    e.extent = TemporalExtent::interval(0, 60'000'000);
    e.kind = QStringLiteral("manual");
    e.label = QStringLiteral("Walk");
    e.preferredSyncLandmarkId = std::move(preferred);
    return e;
}

// Null when nothing is selected or the selection is of another kind. The pointer leads into the
// current selection, so read it at once or copy from it, as the next selection replaces what it
// points to.
const TemporalLandmarkContextualSelection *landmarkSelection(AppScope &scope)
{
    const auto &state = scope.contextualSelection()->state();
    return state ? std::get_if<TemporalLandmarkContextualSelection>(&*state) : nullptr;
}

// Turns from null to a value when a delete has replaced the selected landmark by its event, which
// is what the delete test waits for.
const TemporalEventContextualSelection *eventSelection(AppScope &scope)
{
    const auto &state = scope.contextualSelection()->state();
    return state ? std::get_if<TemporalEventContextualSelection>(&*state) : nullptr;
}

// The id and the asset are the ones the scripted promotion compares with. Start and end are taken
// as given, so a test can ask for a clip of no length.
TemporalSelection clipOf(qint64 startUs, qint64 endUs)
{
    TemporalSelection c;
    c.id = QStringLiteral("c1");
    c.assetId = QStringLiteral("A");
    c.startUs = startUs;
    c.endUs = endUs;
    c.revision = 7;
    return c;
}

} // namespace

class TemporalInspectorsTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order, so the scope, declared first, outlives the
        // inspector and the dialogs. A test that adds a clip state declares it after the fixture
        // for the same reason.
        AppScope scope;
        QList<TemporalLandmarkUpdate> updates;
        // An empty entry is a request to clear the choice, which is different from no request at
        // all.
        QList<std::optional<QString>> preferredAsked;
        QStringList deletes;
        QStringList promoted;
        QTimer release;
        // Read when a scripted call runs, not when the fixture is built, so a test can turn it on
        // between two presses. It covers the update, the preferred choice, the delete and the
        // promotion; the re-read has its own switch.
        bool fail = false;
        bool deleteAnswer = true;
        // What the re-read after a delete does: answer the event, answer none, or fail.
        enum class Reread { Event, None, Fail } reread = Reread::Event;
        QVariant confirm = true;
        QStringList asked;
        // Answers in place of a dialog and notes its type and title, so a test can check that the
        // question was asked. The lambda holds `this`, as the scripted calls do, so a fixture must
        // stay where it was built.
        DialogHost dialogs{{.responder = [this](const QString &type, const QVariantMap &p) -> std::optional<QVariant> {
            asked << type + QStringLiteral(": ") + p.value(QStringLiteral("title")).toString();
            return confirm;
        }}};
        LandmarkInspectorPanelState inspector;

        Fixture()
        {
            release.setSingleShot(true);
            SemanticMediaCalls c;
            c.listTemporalEventAggregatesForAsset = [](QString) -> QCoro::Task<QList<TemporalEventAggregate>> { co_return {}; };
            c.listScopedTagAssignmentsForScope = [](SemanticScopeRef) -> QCoro::Task<QList<ScopedTagAssignment>> { co_return {}; };
            c.updateTemporalLandmark = [this](TemporalLandmarkUpdate u) -> QCoro::Task<TemporalLandmark> {
                // Recorded before the failure is thrown, so a refused call is still counted. The
                // delete and the preferred choice do the same.
                updates.append(u);
                if (fail)
                    throw AppException(QStringLiteral("Engine said no"));
                // The answer repeats the values sent, with a higher revision, so what the
                // inspector shows after a save tells whether the right values went out.
                TemporalLandmark l = makeLandmark(u.id, u.role, u.label, u.timestampUs);
                l.revision = 2;
                co_return l;
            };
            c.setPreferredSyncLandmark = [this](api::SetPreferredSyncLandmarkArgs a) -> QCoro::Task<TemporalEvent> {
                preferredAsked.append(a.landmarkId);
                if (fail)
                    throw AppException(QStringLiteral("Engine said no"));
                co_return makeEvent(a.landmarkId);
            };
            c.deleteTemporalLandmark = [this](QString id) -> QCoro::Task<bool> {
                deletes << id;
                if (fail)
                    throw AppException(QStringLiteral("Engine said no"));
                co_return deleteAnswer;
            };
            c.getTemporalEventAggregate = [this](QString) -> QCoro::Task<std::optional<TemporalEventAggregate>> {
                if (reread == Reread::Fail)
                    throw AppException(QStringLiteral("Library busy"));
                if (reread == Reread::None)
                    co_return std::nullopt;
                TemporalEvent e = makeEvent();
                // A label of its own tells the event read again from the one already on screen,
                // which is "Walk".
                e.label = QStringLiteral("Walk (read again)");
                co_return TemporalEventAggregate{e, {makeLandmark("l2", "marker", std::nullopt, 5'000'000)}};
            };
            c.promoteSelectionToAsset = [this](api::PromoteSelectionToAssetArgs a) -> QCoro::Task<QString> {
                // Both the selection and the source asset must fit; otherwise "another" is
                // recorded and the comparison with "c1" fails.
                const bool thisClip = a.selection == DerivedSelectionReference::temporal(QStringLiteral("c1")) && a.sourceAssetId == QStringLiteral("A");
                promoted << (thisClip ? QStringLiteral("c1") : QStringLiteral("another"));
                // Answers on the next turn of the event loop, so a press meanwhile finds it running.
                release.start(0);
                // The timer, though started before this wait, cannot fire until control is back in
                // the event loop, so its signal is not missed.
                co_await qCoro(&release, &QTimer::timeout);
                if (fail)
                    throw AppException(QStringLiteral("Disk full"));
                co_return QStringLiteral("clip-asset");
            };
            // The repository is built from the calls as they stand, so each lambda has to be set
            // above this line. The inspector gets the scope only afterwards, when the scripted
            // calls are in place.
            new SemanticMediaScope(scope, SemanticMediaRepository(c), {.refreshAssets = [] {}}, scope.library());
            inspector.setScope(&scope);
            inspector.setDialogs(&dialogs);
        }
        // The selected landmark goes first in the aggregate and the others follow, which is why
        // tests find it with landmarks.first().
        void show(TemporalEvent e, TemporalLandmark landmark, QList<TemporalLandmark> others = {})
        {
            QList<TemporalLandmark> all{landmark};
            all += others;
            scope.contextualSelection()->select(TemporalLandmarkContextualSelection{TemporalEventAggregate{std::move(e), all}, landmark});
        }
    };

private slots:
    void presentation_data()
    {
        QTest::addColumn<TemporalEvent>("event");
        QTest::addColumn<TemporalLandmark>("landmark");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("preferred");
        QTest::addColumn<QStringList>("rows");

        // The event prefers l1, the landmark shown, hence Yes. The spaces around the label are
        // dropped in both the title and the row, and 12'500'000 µs reads as 12.500 s.
        QTest::newRow("labelled, preferred") << makeEvent(QStringLiteral("l1")) << makeLandmark("l1", "sync", QStringLiteral(" Peak "), 12'500'000)
                                             << "Peak" << true
                                             << QStringList{"Role=sync", "Label=Peak", "Timestamp=12.500 s", "Preferred sync=Yes",
                                                            "Origin=user", "Parent Event=e1"};
        // A label of only spaces counts as none: the title falls back to the role and the Label
        // row is left out. The empty capability gets no row either, while a time of 0 is a real
        // value and is shown.
        TemporalLandmark found = makeLandmark("l1", "beat", QStringLiteral("   "), 0);
        found.provenance.origin = SemanticProvenanceOrigin::capability;
        found.provenance.provider = QStringLiteral("beat.detector");
        found.provenance.capability = QString();
        QTest::newRow("blank label at 0 s, another preferred")
            << makeEvent(QStringLiteral("l9")) << found << "beat" << false
            << QStringList{"Role=beat", "Timestamp=0.000 s", "Preferred sync=No", "Origin=capability", "Parent Event=e1",
                           "Provider=beat.detector"};
    }
    void presentation()
    {
        QFETCH(TemporalEvent, event);
        QFETCH(TemporalLandmark, landmark);
        QFETCH(QString, title);
        QFETCH(bool, preferred);
        QFETCH(QStringList, rows);
        Fixture f;
        f.show(event, landmark);
        QVERIFY(f.inspector.shown());
        QCOMPARE(f.inspector.title(), title);
        QCOMPARE(f.inspector.preferred(), preferred);
        QCOMPARE(rowTexts(f.inspector.rows()), rows);
    }

    void saveChecks_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no role") << "  " << "" << "1" << false;
        // The comma is refused, not read as 1 or as 15.
        QTest::newRow("decimal comma") << "sync" << "" << "1,5" << false;
        QTest::newRow("negative") << "sync" << "" << "-1" << false;
        // The role is trimmed to "sync", the blank label goes out as no label, and 2.25 s become
        // 2'250'000 µs.
        QTest::newRow("blank label sends none") << " sync " << "   " << "2.25" << true;
    }
    void saveChecks()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(QString, time);
        QFETCH(bool, sent);
        Fixture f;
        f.show(makeEvent(), makeLandmark("l1", "marker", QStringLiteral("Peak"), 1'000'000));
        // The field is already filled from the landmark before edit() is called, in seconds with
        // three decimals.
        QCOMPARE(f.inspector.timestampText(), QStringLiteral("1.000"));
        f.inspector.edit();
        f.inspector.setRoleText(role);
        f.inspector.setLabelText(label);
        f.inspector.setTimestampText(time);
        QSignalSpy messages(&f.inspector, &LandmarkInspectorPanelState::messageShown);
        f.inspector.save();
        // The check runs before anything is sent: the message is there as soon as save() returns,
        // no update was recorded, and the editor stays open for a correction.
        if (!sent) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().first().toString(), QStringLiteral("Enter a role and valid non-negative timestamp"));
            QVERIFY(f.updates.isEmpty());
            QVERIFY(f.inspector.editing());
            return;
        }
        QTRY_COMPARE(f.updates.size(), 1);
        QCOMPARE(f.updates.first().role, QStringLiteral("sync"));
        // No value at all, not an empty text: this is how the old label, "Peak", is removed.
        QCOMPARE(f.updates.first().label, std::nullopt);
        QCOMPARE(f.updates.first().timestampUs, 2'250'000);
        QTRY_VERIFY(!f.inspector.editing());
        QVERIFY(!f.inspector.busy());
        QVERIFY(messages.isEmpty());
        // With the label gone the title is the role. The landmark inside the selected aggregate
        // has to change as well, as the next line checks, or other readers of the selection would
        // still see 1 s.
        QCOMPARE(f.inspector.title(), QStringLiteral("sync"));
        QCOMPARE(landmarkSelection(f.scope)->aggregate.landmarks.first().timestampUs, 2'250'000);
    }

    void aFailedSaveKeepsWhatWasTyped()
    {
        Fixture f;
        f.show(makeEvent(), makeLandmark("l1", "marker", std::nullopt, 1'000'000));
        f.inspector.edit();
        f.inspector.setTimestampText(QStringLiteral("4.5"));
        f.fail = true;
        QSignalSpy messages(&f.inspector, &LandmarkInspectorPanelState::messageShown);
        f.inspector.save();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not update Landmark: Engine said no"));
        // The editor must stay open with the typed 4.5: going back to the stored 1.000 would lose
        // the user's input.
        QVERIFY(f.inspector.editing());
        QCOMPARE(f.inspector.timestampText(), QStringLiteral("4.5"));
        QVERIFY(!f.inspector.busy());
    }

    // Another landmark preferred: set moves the choice here; clear leaves the event without one.
    void setAndClearPreferred()
    {
        Fixture f;
        f.show(makeEvent(QStringLiteral("l2")), makeLandmark("l1", "sync", std::nullopt, 0),
               {makeLandmark("l2", "marker", std::nullopt, 5'000'000)});
        QVERIFY(!f.inspector.preferred());
        // The toggle sends this landmark's id when it is not the preferred one, and no id when it
        // is.
        f.inspector.togglePreferred();
        QTRY_VERIFY(f.inspector.preferred());
        QCOMPARE(f.preferredAsked, (QList<std::optional<QString>>{QStringLiteral("l1")}));
        // The engine answers only the event, so the landmarks must be carried over from the
        // aggregate on screen: both are still there.
        QCOMPARE(landmarkSelection(f.scope)->aggregate.landmarks.size(), 2);
        // Lets the first call finish, so the second toggle starts from an idle inspector.
        QTRY_VERIFY(!f.inspector.busy());
        f.inspector.togglePreferred();
        QTRY_VERIFY(!f.inspector.preferred());
        QCOMPARE(f.preferredAsked.last(), std::nullopt);
        QCOMPARE(landmarkSelection(f.scope)->aggregate.event.preferredSyncLandmarkId, std::nullopt);

        QTRY_VERIFY(!f.inspector.busy());
        f.fail = true;
        QSignalSpy messages(&f.inspector, &LandmarkInspectorPanelState::messageShown);
        f.inspector.togglePreferred();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not update preferred sync: Engine said no"));
        // The event had no choice before the failed call, and the inspector must not show one that
        // the engine refused.
        QVERIFY(!f.inspector.preferred());
    }

    // After the question: the engine's no changes nothing; a delete shows the event, read again,
    // or as shown without the landmark when the re-read finds nothing or fails (and says nothing).
    void deleteAsksFirst_data()
    {
        // The way of the re-read travels as an int, which QTest can store in a column without a
        // registered type, and is turned back into the enum in the test.
        QTest::addColumn<int>("reread");
        QTest::addColumn<QString>("eventLabel");
        QTest::newRow("read again") << int(Fixture::Reread::Event) << "Walk (read again)";
        QTest::newRow("event gone") << int(Fixture::Reread::None) << "Walk";
        QTest::newRow("re-read fails") << int(Fixture::Reread::Fail) << "Walk";
    }
    void deleteAsksFirst()
    {
        QFETCH(int, reread);
        QFETCH(QString, eventLabel);
        Fixture f;
        f.reread = Fixture::Reread(reread);
        f.show(makeEvent(), makeLandmark("l1", "sync", std::nullopt, 0), {makeLandmark("l2", "marker", std::nullopt, 5'000'000)});
        // First round: a no to the question sends nothing to the engine, though the question
        // itself is noted.
        f.confirm = false;
        f.inspector.deleteLandmark();
        QCOMPARE(f.asked, QStringList{"GlassConfirmationDialog: Delete Landmark?"});
        QVERIFY(f.deletes.isEmpty());

        f.confirm = true;
        // Second round: the user agrees but the engine answers false, so the landmark stays
        // selected and no message appears.
        f.deleteAnswer = false;
        QSignalSpy messages(&f.inspector, &LandmarkInspectorPanelState::messageShown);
        f.inspector.deleteLandmark();
        QTRY_COMPARE(f.deletes.size(), 1);
        QTRY_VERIFY(!f.inspector.busy());
        QVERIFY(f.inspector.shown());

        f.deleteAnswer = true;
        f.inspector.deleteLandmark();
        // Third round: the delete succeeds, and the selection changes from the landmark to its
        // event. With Event the label comes from the re-read, with None or Fail from the event
        // that was on screen.
        QTRY_VERIFY(eventSelection(f.scope));
        // A copy, so the checks below do not depend on the selection staying as it is.
        const TemporalEventAggregate shown = eventSelection(f.scope)->aggregate;
        QCOMPARE(shown.event.label, eventLabel);
        QCOMPARE(shown.landmarks.size(), 1);
        // l1 is gone in each of the three rows, so where the re-read brings nothing the landmark
        // has to be taken out of the shown aggregate.
        QCOMPARE(shown.landmarks.first().id, QStringLiteral("l2"));
        QVERIFY(!f.inspector.shown());
        // The spy has watched since the second round, so a failed re-read must stay silent: the
        // delete itself did succeed.
        QVERIFY(messages.isEmpty());
    }

    void aFailedDeleteSaysWhy()
    {
        Fixture f;
        f.show(makeEvent(), makeLandmark("l1", "sync", std::nullopt, 0));
        f.fail = true;
        QSignalSpy messages(&f.inspector, &LandmarkInspectorPanelState::messageShown);
        // The fixture agrees to questions by default, so this goes straight on to the engine call
        // that fails.
        f.inspector.deleteLandmark();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not delete Landmark: Engine said no"));
        QVERIFY(f.inspector.shown());
        QTRY_VERIFY(!f.inspector.busy());
    }

    void clipTexts_data()
    {
        QTest::addColumn<qint64>("startUs");
        QTest::addColumn<qint64>("endUs");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("duration");
        // A clip shows two decimals, where a landmark shows three: 3'250'000 - 1'500'000 =
        // 1'750'000 µs is 1.75 s.
        QTest::newRow("range") << qint64(1'500'000) << qint64(3'250'000) << "Clip - 1.50-3.25 s" << "1.75 s";
        // Start and end are equal, so the duration is 0.00 s; the clip is still shown, with its
        // rows.
        QTest::newRow("end not after start") << qint64(4'000'000) << qint64(4'000'000) << "Clip - 4.00-4.00 s" << "0.00 s";
    }
    void clipTexts()
    {
        QFETCH(qint64, startUs);
        QFETCH(qint64, endUs);
        QFETCH(QString, subtitle);
        QFETCH(QString, duration);
        Fixture f;
        TemporalSelectionInspectorPanelState clip;
        clip.setScope(&f.scope);
        f.scope.contextualSelection()->select(TemporalSelectionContextualSelection{clipOf(startUs, endUs)});
        QVERIFY(clip.shown());
        QCOMPARE(clip.subtitle(), subtitle);
        QCOMPARE(rowTexts(clip.rows()), (QStringList{"Start=" + clipSecondsText(startUs) + " s", "End=" + clipSecondsText(endUs) + " s",
                                                     "Duration=" + duration, "Revision=7"}));
        // Both states watch the same selection, and its kind decides which one is shown: a clip
        // leaves the landmark inspector hidden.
        QVERIFY(!f.inspector.shown());
    }

    // Each press while not busy sends a promotion; one while it runs sends nothing.
    void clipKeptAsAsset()
    {
        Fixture f;
        TemporalSelectionInspectorPanelState clip;
        clip.setScope(&f.scope);
        f.scope.contextualSelection()->select(TemporalSelectionContextualSelection{clipOf(1'500'000, 3'250'000)});
        QSignalSpy messages(&clip, &TemporalSelectionInspectorPanelState::messageShown);
        clip.keepAsAsset();
        // Busy is set before keepAsAsset() returns. The scripted call is still waiting for its
        // timer, so the second press falls into the running promotion.
        QVERIFY(clip.busy());
        clip.keepAsAsset();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Saved as Clip"));
        // Two presses, one request: the one made while busy was dropped, not kept for later.
        QCOMPARE(f.promoted, QStringList{"c1"});
        QVERIFY(!clip.busy());
        // A clip already saved can be saved again: the press after the first promotion has ended
        // makes a second request.
        clip.keepAsAsset();
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(f.promoted.size(), 2);
        // The flag is read after the timer has fired, so this failure arrives while the promotion
        // is running, not at the press.
        f.fail = true;
        clip.keepAsAsset();
        QTRY_COMPARE(messages.size(), 3);
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Could not save Clip: Disk full"));
        QVERIFY(!clip.busy());
    }

    // The panels as the details pane shows them, the landmark's read-only and in its editor;
    // pictures go to QUONTA_SHOT_DIR.
    void drawn()
    {
        Fixture f;
        OffscreenStage stage;
        QVERIFY(stage.open(QSize(340, 560)));
        QQuickItem *panel = stage.place("import Quonta.SemanticMedia\nLandmarkInspectorPanel { anchors.fill: parent }");
        QVERIFY(panel);
        // The panel is created without a scope and gets it as a property; the selection made next
        // is what brings it into view.
        panel->setProperty("scope", QVariant::fromValue(&f.scope));
        f.show(makeEvent(QStringLiteral("l1")), makeLandmark("l1", "sync", QStringLiteral("Peak of the wave"), 42'120'000));
        QTRY_VERIFY(panel->isVisible());
        stage.shoot(QStringLiteral("landmark-inspector-view"));
        // The panel has an inspector state of its own, separate from the fixture's, so the editor
        // must be opened on this one to appear in the picture.
        auto *shown = panel->property("inspector").value<LandmarkInspectorPanelState *>();
        QVERIFY(shown);
        shown->edit();
        QTRY_VERIFY(shown->editing());
        stage.shoot(QStringLiteral("landmark-inspector-edit"));

        // Empties the stage for the clip's panel. The landmark's panel and its state are not used
        // after this.
        stage.clear();
        QQuickItem *clipPanel = stage.place("import Quonta.SemanticMedia\nTemporalSelectionInspectorPanel { anchors.fill: parent }");
        QVERIFY(clipPanel);
        clipPanel->setProperty("scope", QVariant::fromValue(&f.scope));
        f.scope.contextualSelection()->select(TemporalSelectionContextualSelection{clipOf(1'500'000, 3'250'000)});
        QTRY_VERIFY(clipPanel->isVisible());
        // Found by its object name, so renaming it in the QML breaks this test. Its scope must be
        // the clip, c1, and its asset the source, A; swapped, the tags would belong to the wrong
        // record.
        auto *tags = clipPanel->findChild<QObject *>(QStringLiteral("clipTags"));
        QVERIFY(tags);
        QCOMPARE(tags->property("scopeId").toString(), QStringLiteral("c1"));
        QCOMPARE(tags->property("assetId").toString(), QStringLiteral("A"));
        stage.shoot(QStringLiteral("clip-inspector-view"));
    }
};

// The panels are real QML items, so this test needs a GUI application, which the guiless main
// would not create.
QTEST_MAIN(TemporalInspectorsTest)
#include "temporal_inspectors_test.moc"
