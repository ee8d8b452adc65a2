/*
 * Prepares signal curves for a row of limited width. Samples are thinned by position in the list,
 * which must already be in time order, and each bucket keeps its extremes so that narrow peaks
 * survive. The value range is computed separately from the samples it is given, and normalize then
 * scales single values by it.
 */
#include "temporal_signal_timeline.h"

#include <QSet>

#include <algorithm>
#include <cmath>

double temporalSignalSampleX(const TimelineGeometry &geometry, const TemporalSignalSample &sample)
{
    return geometry.microsecondsToX(sample.timeUs);
}

QList<TemporalSignalSample> decimateTemporalSignalSamples(const QList<TemporalSignalSample> &samples, double width)
{
    const qsizetype n = samples.size();
    if (n <= 1)
        return samples;
    // Two samples for each pixel, and never fewer than the two end points.
    const qint64 budget = std::max<qint64>(2, qint64(std::floor(width * 2)));
    if (n <= budget)
        return samples;
    const qint64 interior = n - 2;
    // The end points are kept apart, and each bucket may use two of the remaining places. 100
    // samples at width 3 give a budget of 6 and 2 buckets; the cap at the interior count leaves no
    // bucket empty.
    const qint64 buckets = std::min<qint64>((budget - 2) / 2, interior);
    if (buckets <= 0)
        return {samples.first(), samples.last()};
    // Buckets follow each other in time, so their kept samples come out in time order.
    QList<TemporalSignalSample> out;
    out.reserve(2 + 2 * buckets);
    out.append(samples.first());
    for (qint64 b = 0; b < buckets; ++b) {
        const qint64 lo = interior * b / buckets;
        const qint64 hi = interior * (b + 1) / buckets;
        if (hi <= lo)
            continue;
        // lo and hi count interior samples, which start at index 1, so a bucket covers lo + 1 to
        // hi. In the example these are 1 to 49 and 50 to 98, with 0 and 99 as the end points.
        qsizetype minAt = lo + 1;
        qsizetype maxAt = lo + 1;
        double minValue = samples[minAt].value;
        double maxValue = minValue;
        for (qsizetype i = lo + 2; i <= hi; ++i) {
            const double v = samples[i].value;
            if (v < minValue) {
                minValue = v;
                minAt = i;
            }
            if (v > maxValue) {
                maxValue = v;
                maxAt = i;
            }
        }
        // The earlier of the two goes first to keep time order; a flat bucket adds just one
        // sample.
        out.append(samples[std::min(minAt, maxAt)]);
        if (minAt != maxAt)
            out.append(samples[std::max(minAt, maxAt)]);
    }
    out.append(samples.last());
    return out;
}

// Keeps the caller's order while dropping unknown and repeated ids. With signals a and b, the list
// b, x, b becomes b. If nothing is left, the first signal is shown, so the result is empty only
// when there are no signals.
QList<QString> reconcileVisibleTemporalSignalIds(const QList<TemporalSignal> &signalList, const QList<QString> &visibleIds)
{
    if (signalList.isEmpty())
        return {};
    QSet<QString> known;
    for (const auto &s : signalList)
        known.insert(s.id);
    QList<QString> out;
    QSet<QString> seen;
    for (const QString &id : visibleIds) {
        if (known.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    if (out.isEmpty())
        out.append(signalList.first().id);
    return out;
}

QString temporalSignalDisplayLabel(const TemporalSignal &signal)
{
    const QString label = signal.label.value_or(QString()).trimmed();
    return label.isEmpty() ? signal.kind : label;
}

std::optional<VisibleSignalRange> VisibleSignalRange::fromSamples(const QList<TemporalSignalSample> &samples)
{
    if (samples.isEmpty())
        return std::nullopt;
    VisibleSignalRange range{samples.first().value, samples.first().value};
    for (const auto &s : samples) {
        // A comparison with a value that is not a number is false, so it never replaces a bound.
        if (s.value < range.minValue)
            range.minValue = s.value;
        if (s.value > range.maxValue)
            range.maxValue = s.value;
    }
    return range;
}

double VisibleSignalRange::normalize(double value) const
{
    // A flat range would divide by zero. Otherwise, in a range of 2 to 10, the value 4 gives 0.25
    // and 12 is held at 1.
    if (minValue == maxValue)
        return 0.5;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0, 1.0);
}
