// The libmpv preset shared by players embedded in views, and the reset of the track choice.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <utility>

class HoverPlayer;
class MpvPlayer;

class EmbeddedVideoPlaybackOptions {
public:
    // "hwdec" ("auto-copy" with hardware decoding, else "no"), "hwdec-extra-frames" 16,
    // "vd-lavc-dr" no, "sws-allow-zimg" yes, "keep-open" yes, "keep-open-pause" no, in order.
    static QList<std::pair<QString, QString>> preset(bool enableHardwareDecoding);
    // Writes the preset one property after another; a failed write ends it and reaches the caller.
    static QCoro::Task<void> apply(MpvPlayer *player, bool enableHardwareDecoding = false);
    // Video track, then audio track, back to libmpv's automatic choice. Called after opening.
    static QCoro::Task<void> restoreDefaultTracks(MpvPlayer *player);
    static QCoro::Task<void> restoreDefaultTracks(HoverPlayer &player);
};
