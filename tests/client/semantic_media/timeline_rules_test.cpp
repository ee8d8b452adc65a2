// The time line's texts, clamps, drags, requests and signal decimation, by tables of their cases.
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "features/semantic_media/timeline/temporal_landmark_mutation.h"
#include "features/semantic_media/timeline/temporal_signal_timeline.h"

#include <QTest>

#include <limits>

namespace {

// Checks the time line's pure functions, which need neither an engine nor a window: inputs go in,
// and the returned values are compared with results worked out by hand. They cover parsing and
// printing of seconds, mapping between pixels and microseconds, building requests, and thinning
// signal samples for a given width. The samples built here take their index as time, so timesOf on
// a reduced list tells exactly which samples were kept.
QList<TemporalSignalSample> samplesOf(const QList<double> &values)
{
    QList<TemporalSignalSample> out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(TemporalSignalSample{QStringLiteral("s"), qint64(i), values[i]});
    return out;
}

QList<qint64> timesOf(const QList<TemporalSignalSample> &samples)
{
    QList<qint64> out;
    for (const auto &s : samples)
        out.append(s.timeUs);
    return out;
}

// Without a label, the display text has to come from the kind.
TemporalSignal signal(const QString &id, const QString &kind = QStringLiteral("loudness"),
                      std::optional<QString> label = std::nullopt)
{
    TemporalSignal s;
    s.id = id;
    s.kind = kind;
    s.label = std::move(label);
    return s;
}

} // namespace

class TimelineRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Text is accepted when the whole of it, less outer spaces, is a finite number of seconds that
    // is not negative and fits 64 bits in microseconds. 0.0000025 s is 2.5 us and rounds to 3,
    // while 1e20 s would be 1e26 us, far above the limit of about 9.2e18. "-0" passes as 0, and
    // "3s" fails because of what follows the number.
    void secondsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("spaces") << QStringLiteral(" 1.5 ") << qint64(1'500'000);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        QTest::newRow("two") << QStringLiteral("  2 ") << qint64(2'000'000);
        QTest::newRow("exponent") << QStringLiteral("1e3") << qint64(1'000'000'000);
        QTest::newRow("half away from zero") << QStringLiteral("0.0000025") << qint64(3);
        QTest::newRow("minus zero") << QStringLiteral("-0") << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-0.1") << qint64(-1);
        QTest::newRow("decimal comma") << QStringLiteral("1,5") << qint64(-1);
        QTest::newRow("word") << QStringLiteral("soon") << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("infinity") << QStringLiteral("inf") << qint64(-1);
        QTest::newRow("not a number") << QStringLiteral("nan") << qint64(-1);
        QTest::newRow("trailing text") << QStringLiteral("3s") << qint64(-1);
        QTest::newRow("past 64 bits") << QStringLiteral("1e20") << qint64(-1);
    }
    void secondsTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // The table writes -1 for "no value", which can't clash with a real result because
        // negative times are refused.
        QCOMPARE(secondsTextToMicroseconds(text), expected < 0 ? std::nullopt : std::optional<qint64>(expected));
    }

    // Rounds to milliseconds: 1'234'567 us gives 1.235, and 999 us gives 0.001 instead of 0.000.
    // Negative times are printed here, though the parser above refuses them.
    void microsecondTexts()
    {
        const QList<std::pair<qint64, QString>> cases = {
            {1'234'567, "1.235"}, {0, "0.000"}, {5'000'000, "5.000"}, {999, "0.001"}, {-1'500'000, "-1.500"}};
        for (const auto &[us, text] : cases)
            QCOMPARE(microsecondsToSecondsText(us), text);
    }

    void clampsAndDrags()
    {
        // A duration of 0 means that it is unknown: the playhead is still held at 0 from below,
        // but has no upper bound until a duration is given.
        QCOMPARE(clampPlayheadMicroseconds(-5, 0), 0);
        QCOMPARE(clampPlayheadMicroseconds(7'000'000, 0), 7'000'000);
        QCOMPARE(clampPlayheadMicroseconds(7'000'000, 5'000'000), 5'000'000);

        const TimelineGeometry g(1'000'000, 300);
        // 100 / 300 of a second is 333'333.3 us and 200 / 300 is 666'666.7 us, so the result is
        // rounded to the nearest. Positions outside the track give its ends.
        QCOMPARE(g.xToMicroseconds(100), 333'333);
        QCOMPARE(g.xToMicroseconds(200), 666'667);
        QCOMPARE(g.xToMicroseconds(400), 1'000'000);
        QCOMPARE(g.xToMicroseconds(-3), 0);
        QCOMPARE(g.microsecondsToX(2'000'000), 300.0);
        QCOMPARE(g.microsecondsToX(-1), 0.0);
        // A track that has no width yet must give 0 and not divide by it.
        QCOMPARE(TimelineGeometry(1'000'000, 0).microsecondsToX(500'000), 0.0);

        // Right to left gives what left to right gives; the bound never exceeds the duration.
        QCOMPARE(normalizeIntervalDrag(g, 5'000'000, 200, 100), (TimelineIntervalDraft{333'333, 666'667}));
        QCOMPARE(normalizeIntervalDrag(g, 5'000'000, 100, 200), (TimelineIntervalDraft{333'333, 666'667}));
        // Two limits apply in turn: x 400 lies past the track and becomes 1'000'000, then the
        // duration cuts that to 500'000.
        QCOMPARE(normalizeIntervalDrag(g, 500'000, 100, 400), (TimelineIntervalDraft{333'333, 500'000}));
        // A negative duration leaves no room at all, so both ends fall to 0.
        QCOMPARE(normalizeIntervalDrag(g, -1, 100, 200), (TimelineIntervalDraft{0, 0}));

        // With a duration of 0 just the axis limits the landmark, here to 1'000'000; a known
        // duration of 200'000 is the tighter bound in the next line.
        QCOMPARE(landmarkTimestampFromX(g, 0, 400), 1'000'000);
        QCOMPARE(landmarkTimestampFromX(g, 200'000, 400), 200'000);
    }

    void requests()
    {
        const auto bundle = buildManualEventBundle(QStringLiteral("a"), TemporalExtent::interval(1, 2), QStringLiteral(" Goal "));
        QCOMPARE(bundle.event.kind, QStringLiteral("event"));
        QCOMPARE(bundle.event.label, QStringLiteral("Goal"));
        QVERIFY(bundle.event.authority == SemanticAuthority::manual);
        QCOMPARE(bundle.event.provenance, userProvenance());
        QVERIFY(bundle.landmarks.isEmpty() && !bundle.trailingOption && !bundle.event.confidence);

        TemporalEvent event;
        event.id = QStringLiteral("e");
        event.kind = QStringLiteral("cut");
        event.confidence = 0.4;
        event.authority = SemanticAuthority::confirmed;
        // A blank label on an event becomes an empty string, whereas on a landmark it becomes no
        // value, as checked below. Kind, confidence and authority are taken over from the stored
        // event, so changing its extent doesn't reset them.
        const auto update = buildEventUpdate(event, TemporalExtent::point(5), QStringLiteral("  "));
        QCOMPARE(update.label, QString());
        QCOMPARE(update.kind, QStringLiteral("cut"));
        QCOMPARE(update.confidence, 0.4);
        QVERIFY(update.authority == SemanticAuthority::confirmed);

        const auto landmark = buildManualLandmark(QStringLiteral("e"), QStringLiteral("   "), QStringLiteral("  marker "), 3, 9);
        QCOMPARE(landmark.label, std::nullopt);
        QCOMPARE(landmark.role, QStringLiteral("marker"));
        QCOMPARE(landmark.sortOrder, 3);

        TemporalLandmark stored;
        stored.id = QStringLiteral("l");
        stored.sortOrder = 4;
        // The sort order comes from the stored landmark, so moving one in time doesn't change its
        // place in the order.
        const auto moved = buildLandmarkUpdate(QStringLiteral(" Peak "), stored, QStringLiteral("r"), 12);
        QCOMPARE(moved.label, QStringLiteral("Peak"));
        QCOMPARE(moved.sortOrder, 4);
        QCOMPARE(moved.timestampUs, 12);

        TemporalEventAggregate aggregate{event, {stored}};
        TemporalLandmark other = stored.withId(QStringLiteral("x"));
        // An unknown id changes nothing; in particular, the landmark isn't appended.
        QCOMPARE(replaceLandmarkInAggregate(aggregate, other).landmarks, aggregate.landmarks);
        QCOMPARE(replaceLandmarkInAggregate(aggregate, stored.withRole(QStringLiteral("new"))).landmarks.first().role,
                 QStringLiteral("new"));
        QVERIFY(removeLandmarkFromAggregate(aggregate, QStringLiteral("l")).landmarks.isEmpty());
        QVERIFY(!isPreferredSyncLandmark(event, stored));
        QVERIFY(isPreferredSyncLandmark(event.withPreferredSyncLandmarkId(QStringLiteral("l")), stored));
    }

    // The result holds at most two samples per pixel of width. The first and last are always kept,
    // and the rest are split into buckets that give their minimum and maximum in time order. In
    // the last case the values at 1 to 4 are 3, 1, 3, 1, which keeps 1 and 2; those at 5 to 8 are
    // 0, 9, 0, 9, which keeps 5 and 6.
    void decimation()
    {
        QList<double> values;
        for (int i = 0; i < 1000; ++i)
            values << double((i * 37) % 101);
        const auto reduced = decimateTemporalSignalSamples(samplesOf(values), 10);
        QVERIFY(reduced.size() <= 20);
        QCOMPARE(reduced.first().timeUs, 0);
        QCOMPARE(reduced.last().timeUs, 999);
        const QList<qint64> times = timesOf(reduced);
        // A bucket's maximum may come before its minimum, so adding them in a fixed order would
        // break this.
        QVERIFY(std::is_sorted(times.begin(), times.end()));

        const auto hundredFifty = samplesOf(QList<double>(150, 1.0));
        // 150 samples are within the limit of 2 * 100, so they come back untouched even though
        // their values are equal.
        QCOMPARE(decimateTemporalSignalSamples(hundredFifty, 100).size(), 150);
        // Below two pixels there is no room for buckets, and just the two ends remain.
        QCOMPARE(timesOf(decimateTemporalSignalSamples(hundredFifty, 0.4)), (QList<qint64>{0, 149}));
        QCOMPARE(timesOf(decimateTemporalSignalSamples(samplesOf({1, 2, 3}), 1)), (QList<qint64>{0, 2}));
        // Flat buckets give their first sample once each: width 3 makes 2 buckets of 4.
        QCOMPARE(timesOf(decimateTemporalSignalSamples(samplesOf(QList<double>(10, 5.0)), 3)), (QList<qint64>{0, 1, 5, 9}));
        // Ties keep the earliest minimum and maximum.
        QCOMPARE(timesOf(decimateTemporalSignalSamples(samplesOf({0, 3, 1, 3, 1, 0, 9, 0, 9, 0}), 3)),
                 (QList<qint64>{0, 1, 2, 5, 6, 9}));
    }

    void rangesAndSignals()
    {
        QVERIFY(!VisibleSignalRange::fromSamples({}));
        // NaN is skipped; taken into the comparisons, it could spoil both bounds.
        const auto range = *VisibleSignalRange::fromSamples(samplesOf({2, std::numeric_limits<double>::quiet_NaN(), 6}));
        QCOMPARE(range, (VisibleSignalRange{2, 6}));
        // (4 - 2) / (6 - 2) is 0.5. The value 10 lies above the range and is held at 1.
        QCOMPARE(range.normalize(4), 0.5);
        QCOMPARE(range.normalize(10), 1.0);
        // A flat signal has a span of 0, so it is placed in the middle instead of being divided by
        // it.
        QCOMPARE((VisibleSignalRange{3, 3}).normalize(100), 0.5);

        const QList<TemporalSignal> signalList = {signal("a"), signal("b")};
        // Unknown ids are dropped and repeated ones appear once. If nothing is left, the first
        // signal is shown, so the result is empty just when there are no signals.
        QCOMPARE(reconcileVisibleTemporalSignalIds(signalList, {"b", "x", "b"}), QList<QString>{"b"});
        QCOMPARE(reconcileVisibleTemporalSignalIds(signalList, {"x"}), QList<QString>{"a"});
        QCOMPARE(reconcileVisibleTemporalSignalIds(signalList, {}), QList<QString>{"a"});
        QVERIFY(reconcileVisibleTemporalSignalIds({}, {"a"}).isEmpty());
        QCOMPARE(temporalSignalDisplayLabel(signal("a", "loudness", QStringLiteral("  "))), QStringLiteral("loudness"));
        QCOMPARE(temporalSignalDisplayLabel(signal("a", "loudness", QStringLiteral(" Voice "))), QStringLiteral("Voice"));
        QCOMPARE(temporalSignalSampleX(TimelineGeometry(100, 50), TemporalSignalSample{"a", 50, 0}), 25.0);
    }
};

// A QCoreApplication is enough, since nothing here touches a window.
QTEST_GUILESS_MAIN(TimelineRulesTest)
#include "timeline_rules_test.moc"
