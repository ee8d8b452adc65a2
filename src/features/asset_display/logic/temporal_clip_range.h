// A clip: a time range of a source video or audio file saved as an asset of its own, played
// inside its source. A range whose start is not before its end counts as no range anywhere.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct TemporalClipRange {
    qint64 startUs = 0;
    qint64 endUs = 0;
    QString label;

    bool isValid() const { return startUs < endUs; }
    bool operator==(const TemporalClipRange &) const = default;

    // The badge: "label - m:ss-m:ss", or the range alone when the trimmed label is empty;
    // minutes are not split into hours.
    QString badgeText() const;
    // Where a position report sends the player: back to the start when it lies more than
    // 250 ms before the start, or at or after the end; none while it plays inside the range.
    std::optional<double> seekFor(double positionSeconds) const;
};

// Minutes (not padded, not split into hours), ":" and two-digit seconds: 65 s is "1:05".
QString clipTimeText(qint64 microseconds);
