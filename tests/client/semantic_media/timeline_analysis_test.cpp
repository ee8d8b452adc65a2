// The time line's views in a window over scripted engine calls: the analysis lane's heights,
// its remembered choice of signals across a new order, its curves (flat, one sample, redrawn only
// when their samples or size change) and the reload when the player's duration arrives; the
// dock's failures on the window's queued message bar. Photographed for people.
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/analysis/temporal_signal_analysis_lane.h"
#include "features/semantic_media/timeline/dock/semantic_timeline_dock.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "../widgets/offscreen_stage.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)

namespace {

constexpr qint64 kSecond = 1'000'000;

TemporalSignal makeSignal(const QString &id, const QString &label)
{
    TemporalSignal s;
    s.id = id;
    s.assetId = QStringLiteral("A");
    s.kind = QStringLiteral("loudness");
    s.label = label;
    return s;
}

QList<TemporalSignalSample> wave(const QString &signalId, int count, qint64 endUs)
{
    QList<TemporalSignalSample> out;
    for (int i = 0; i < count; ++i)
        out.append({signalId, endUs * i / std::max(1, count - 1), std::sin(i / 40.0) + 0.3 * std::sin(i / 7.0)});
    return out;
}

// The visible items named `name` under `root`, through the item tree (a Repeater's rows are not
// QObject children of the view).
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            out << child;
        out += visibleItems(child, name);
    }
    return out;
}

QStringList ids(const QList<AnalysisSignalEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.id + (e.checked ? QStringLiteral("*") : QString());
    return out;
}

struct Fixture {
    AppScope scope;
    QList<TemporalSignal> signalList;
    QList<TemporalSignalSampleWindow> windows;
    bool failWrites = false;
    DialogHost dialogs{{.responder = [](const QString &, const QVariantMap &) -> std::optional<QVariant> {
        return QStringLiteral("Kick");
    }}};

    Fixture()
    {
        SemanticMediaCalls c;
        c.listTemporalEventAggregatesForAsset = [](QString) -> QCoro::Task<QList<TemporalEventAggregate>> { co_return {}; };
        c.listTemporalSelectionsForAsset = [](QString) -> QCoro::Task<QList<TemporalSelection>> { co_return {}; };
        c.listTemporalSignalsForAsset = [this](QString) -> QCoro::Task<QList<TemporalSignal>> { co_return signalList; };
        c.listTemporalSignalSamples = [this](TemporalSignalSampleWindow w) -> QCoro::Task<QList<TemporalSignalSample>> {
            windows.append(w);
            co_return wave(w.signalId, w.signalId == QStringLiteral("flat") ? 1 : 2000, std::max<qint64>(w.endUs, 1));
        };
        c.createTemporalEventBundle = [](NewTemporalEventBundle) -> QCoro::Task<TemporalEventAggregate> {
            throw AppException(QStringLiteral("Engine said no"));
            co_return {};
        };
        new SemanticMediaScope(scope, SemanticMediaRepository(c), {.refreshAssets = [] {}}, scope.library());
    }
    void reportSignals(QList<TemporalSignal> list)
    {
        signalList = std::move(list);
        SemanticMediaScope::of(scope).temporalSignalsProvider().get(QStringLiteral("A"))->refresh();
    }
};

} // namespace

class TimelineAnalysisTest : public QObject {
    Q_OBJECT

private slots:
    void laneHeights_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("height");
        QTest::newRow("one") << 1 << 84.0;
        QTest::newRow("two") << 2 << 136.0;
        QTest::newRow("three") << 3 << 188.0;
        QTest::newRow("four") << 4 << 188.0;
    }
    void laneHeights()
    {
        QFETCH(int, shown);
        QFETCH(double, height);
        Fixture f;
        f.signalList = {makeSignal("s1", "Loudness"), makeSignal("s2", "Motion"), makeSignal("s3", "Speech"), makeSignal("s4", "Cuts")};
        TemporalSignalAnalysisLaneState lane;
        lane.setScope(&f.scope);
        QCOMPARE(lane.content(), TemporalSignalAnalysisLaneState::Content::Loading);
        QCOMPARE(lane.laneHeight(), 52.0);
        lane.setAssetId(QStringLiteral("A"));
        QTRY_COMPARE(lane.content(), TemporalSignalAnalysisLaneState::Content::Ready);
        // Only the first at first.
        QCOMPARE(ids(lane.entries()), (QStringList{"s1*", "s2", "s3", "s4"}));
        for (int i = 2; i <= shown; ++i)
            lane.toggleSignal(QStringLiteral("s%1").arg(i));
        QCOMPARE(lane.rows().size(), shown);
        QCOMPARE(lane.laneHeight(), height);
    }

    // The user's choice stands across new samples and a new order; the only signal hidden shows
    // the first again; an asset without signals has no lane.
    void visibleSignalsAreReconciled()
    {
        Fixture f;
        f.signalList = {makeSignal("a", "A"), makeSignal("b", "B"), makeSignal("c", "C")};
        TemporalSignalAnalysisLaneState lane;
        lane.setScope(&f.scope);
        lane.setAssetId(QStringLiteral("A"));
        QTRY_COMPARE(lane.content(), TemporalSignalAnalysisLaneState::Content::Ready);
        lane.toggleSignal(QStringLiteral("c"));
        lane.toggleSignal(QStringLiteral("a"));
        QCOMPARE(ids(lane.rows()), QStringList{"c*"});

        // Reordered: c stays the one shown, rows keep the engine's order.
        lane.toggleSignal(QStringLiteral("b"));
        f.reportSignals({makeSignal("c", "C"), makeSignal("b", "B"), makeSignal("a", "A")});
        QTRY_COMPARE(ids(lane.entries()), (QStringList{"c*", "b*", "a"}));

        // c and b gone: the first one shows.
        f.reportSignals({makeSignal("d", "D"), makeSignal("a", "A")});
        QTRY_COMPARE(ids(lane.entries()), (QStringList{"d*", "a"}));
        lane.toggleSignal(QStringLiteral("d"));
        QCOMPARE(ids(lane.rows()), QStringList{"d*"});

        f.reportSignals({});
        QTRY_COMPARE(lane.content(), TemporalSignalAnalysisLaneState::Content::NoSignals);
        QVERIFY(!lane.present());
        QCOMPARE(lane.laneHeight(), 0.0);
    }

    void curvePoints()
    {
        const TimelineGeometry geometry(10 * kSecond, 200);
        // One sample: a dot at mid-height (52 high: 38 usable below 7 free pixels).
        const auto one = AnalysisLaneLayout::curvePoints({{"s", 5 * kSecond, 3.0}}, geometry, 52);
        QCOMPARE(one, (QList<QPointF>{QPointF(100, 26)}));
        // Flat: a horizontal line at mid-height.
        QList<TemporalSignalSample> flat;
        for (int i = 0; i <= 10; ++i)
            flat.append({"s", i * kSecond, 0.25});
        for (const QPointF &p : AnalysisLaneLayout::curvePoints(flat, geometry, 52))
            QCOMPARE(p.y(), 26.0);
        // The extremes touch the free margins: larger values higher.
        const auto ramp = AnalysisLaneLayout::curvePoints({{"s", 0, 1.0}, {"s", 10 * kSecond, 5.0}}, geometry, 52);
        QCOMPARE(ramp, (QList<QPointF>{QPointF(0, 45), QPointF(200, 7)}));
        // No area: nothing.
        QVERIFY(AnalysisLaneLayout::curvePoints(flat, TimelineGeometry(kSecond, 0), 52).isEmpty());
        // 10,000 samples stay about two a pixel.
        QVERIFY(AnalysisLaneLayout::curvePoints(wave("s", 10000, 10 * kSecond), geometry, 52).size() <= 402);
    }

    // Before the player reports a duration the window ends at 1 µs; the duration reads the full
    // window, and a playhead move reads nothing.
    void samplesReloadWhenTheDurationArrives()
    {
        Fixture f;
        f.signalList = {makeSignal("s1", "Loudness")};
        TemporalSignalAnalysisLaneState lane;
        lane.setScope(&f.scope);
        lane.setAvailableWidth(884);
        lane.setAssetId(QStringLiteral("A"));
        TemporalSignalRowState row;
        QObject::connect(&lane, &TemporalSignalAnalysisLaneState::durationUsChanged, &row, [&] { row.setDurationUs(lane.durationUs()); });
        row.setScope(&f.scope);
        row.setDurationUs(lane.durationUs());
        row.setSignalId(QStringLiteral("s1"));
        QTRY_COMPARE(row.content(), TemporalSignalRowState::Content::Ready);
        QCOMPARE(f.windows.last().endUs, 1);
        QCOMPARE(f.windows.last().maxSamples, 10000u);
        lane.setPlayerTimes(120 * kSecond, 0);
        QTRY_COMPARE(f.windows.last().endUs, 120 * kSecond);
        const auto reads = f.windows.size();
        lane.setPlayerTimes(120 * kSecond, 30 * kSecond);
        QCOMPARE(lane.playheadX(), 200.0);
        QCOMPARE(f.windows.size(), reads);
    }

    // The lane under the dock in a window: three signals, two shown; a playhead move redraws no
    // curve, a new width redraws each once. The dock's failed creation shows on the window's bar.
    void drawn()
    {
        Fixture f;
        f.signalList = {makeSignal("s1", "Loudness"), makeSignal("s2", "Motion energy"), makeSignal("flat", "Single reading")};
        OffscreenStage stage;
        QVERIFY(stage.open(QSize(900, 420)));
        QQuickItem *view = stage.place("import Quonta.SemanticMedia\nSemanticTimelineWithAnalysis { width: 900; height: 196 + analysisHeight }");
        QVERIFY(view);
        view->setProperty("scope", QVariant::fromValue(&f.scope));
        view->setProperty("dialogs", QVariant::fromValue(&f.dialogs));
        view->setProperty("assetId", QStringLiteral("A"));
        auto *lane = view->property("analysis").value<TemporalSignalAnalysisLaneState *>();
        QVERIFY(lane);
        QTRY_COMPARE(lane->content(), TemporalSignalAnalysisLaneState::Content::Ready);
        // Both follow the one detail player in the program; here each is told its times.
        auto *dock = view->property("timeline").value<SemanticTimelineDockState *>();
        QVERIFY(dock);
        dock->setPlayerTimes(120 * kSecond, 20 * kSecond);
        lane->setPlayerTimes(120 * kSecond, 20 * kSecond);
        lane->toggleSignal(QStringLiteral("flat"));
        QTRY_COMPARE(view->property("analysisHeight").toDouble(), 136.0);

        QTRY_COMPARE(visibleItems(view, QStringLiteral("analysisCurve")).size(), 2);
        const QList<QQuickItem *> curves = visibleItems(view, QStringLiteral("analysisCurve"));
        QTRY_VERIFY(!qobject_cast<TemporalSignalCurve *>(curves[0])->points().isEmpty());
        QCOMPARE(qobject_cast<TemporalSignalCurve *>(curves[1])->points().size(), 1);
        stage.shoot(QStringLiteral("timeline-analysis-lane"));
        // The menu of visible signals: each signal, the shown ones checked.
        QObject *menu = view->findChild<QObject *>(QStringLiteral("analysisSignalsMenu"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_COMPARE(visibleItems(stage.window()->contentItem(), QStringLiteral("analysisSignalEntry")).size(), 3);
        stage.shoot(QStringLiteral("timeline-analysis-menu"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        QList<int> builds;
        for (QQuickItem *c : curves)
            builds << qobject_cast<TemporalSignalCurve *>(c)->buildCount();
        lane->setPlayerTimes(120 * kSecond, 80 * kSecond);
        for (int i = 0; i < curves.size(); ++i)
            QCOMPARE(qobject_cast<TemporalSignalCurve *>(curves[i])->buildCount(), builds[i]);
        view->setWidth(700);
        for (int i = 0; i < curves.size(); ++i)
            QTRY_COMPARE(qobject_cast<TemporalSignalCurve *>(curves[i])->buildCount(), builds[i] + 1);

        QSignalSpy toasts(stage.ui().snackBar(), &QuontaSnackBar::shown);
        dock->createPointAtPlayhead();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Could not create Event: Engine said no"));
    }
};

QTEST_MAIN(TimelineAnalysisTest)
#include "timeline_analysis_test.moc"
