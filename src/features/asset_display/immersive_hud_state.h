// The detail viewer's heads-up bar: its sizes for the window's width, and the steps of its
// media controls, each a rule of logic/hud_rules.h. The volume it sets is also stored as the
// library's global volume, which every player follows.
#pragma once

#include "hud_rules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
class MpvPlayer;

// The generated meta-object code needs the full types behind the property and the invokable
// arguments, while the header itself manages with forward declarations.
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("mpv_player.h")

class ImmersiveHudState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope MEMBER m_scope NOTIFY scopeChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY contentWidthChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY narrowChanged)
    Q_PROPERTY(double gap READ gap NOTIFY gapChanged)
    Q_PROPERTY(int iconSize READ iconSize NOTIFY iconSizeChanged)

public:
    using QObject::QObject;
    double windowWidth() const { return m_width; }
    void setWindowWidth(double width);
    // This and the next four values come from one HudMetrics, replaced as a whole by
    // setWindowWidth(), so they always belong to the same width.
    double contentWidth() const { return m_metrics.contentWidth; }
    bool compact() const { return m_metrics.compact; }
    bool narrow() const { return m_metrics.narrow; }
    double gap() const { return m_metrics.gap; }
    int iconSize() const { return m_metrics.iconSize; }

    Q_INVOKABLE QString formatTime(double seconds) const { return formatMediaTime(seconds); }
    Q_INVOKABLE QString speedText(double speed) const { return speedLabel(speed); }
    // A count below 1 is shown as unknown: page 3 gives "3 / ?".
    Q_INVOKABLE QString pageText(int current, int count) const { return pdfPageText(current, count); }
    Q_INVOKABLE double filmstripOffsetFor(int index, double visibleWidth, double maxExtent) const
    {
        return filmstripOffset(index, visibleWidth, maxExtent);
    }
    // The player's steps; each does nothing without a player.
    Q_INVOKABLE void cycleSpeed(MpvPlayer *player) const;
    Q_INVOKABLE void toggleLoop(MpvPlayer *player) const;
    // Negative seconds step backwards from the player's current position.
    Q_INVOKABLE void seekBy(MpvPlayer *player, double seconds) const;
    // Fractions outside 0 to 1 count as the nearer end, so 1.5 seeks to the full duration.
    Q_INVOKABLE void seekToFraction(MpvPlayer *player, double fraction) const;
    Q_INVOKABLE void setVolume(MpvPlayer *player, double volume) const;
    // Starts from the volume the caller passes, not the player's own; a delta of 120 units moves
    // it by 12. Going through setVolume() also stores the result.
    Q_INVOKABLE void wheelVolume(MpvPlayer *player, double volume, double angleDeltaY) const
    {
        setVolume(player, volumeAfterWheel(volume, angleDeltaY));
    }
    // Any volume above 0 goes to 0, and 0 goes to 100; the level before muting is not remembered.
    Q_INVOKABLE void tapVolumeIcon(MpvPlayer *player, double volume) const { setVolume(player, volumeAfterIconTap(volume)); }

signals:
    void scopeChanged();
    void windowWidthChanged();
    void contentWidthChanged();
    void compactChanged();
    void narrowChanged();
    void gapChanged();
    void iconSizeChanged();

private:
    // Guarded because the scope may be destroyed first; setVolume() then skips the settings.
    QPointer<AppScope> m_scope;
    double m_width = 0;
    // Starts as the metrics for width 0: 320 wide, compact, narrow, gap 4, icons 18. A first width
    // of 1000 therefore changes all five.
    HudMetrics m_metrics = hudMetricsFor(0);
};
